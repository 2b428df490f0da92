#pragma once
// The shell's main window: a borderless, maximised touch screen showing the entries of the
// current menu as picture buttons, a tool bar with Exit, the monitor buttons, Back, the scroll
// buttons and Help, and a status bar with a stop light telling whether the host answers. It
// starts a part program in the host when a part entry is pressed and hides its buttons while
// the program runs.

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/dispatch.h"
#include "common/gui/screen_res.h"
#include "shell/windows/menu_button.h"

class QLabel;
class QFrame;
class QPushButton;
class QStatusBar;
class QTimer;

namespace zephra::shell {

class Menu;
class MenuNode;
class MenuItem;
class SvgPicture;

// Shortens a menu path from the left until `fits` accepts it: each step drops the leading
// folder and puts "...\" in front; "..." when that would not be shorter.
std::string ShortenTitle(std::string title, const std::function<bool(const std::string&)>& fits);
// The title of a menu: the captions of its parents and its own, joined by "\".
std::string MenuTitle(const MenuNode& menu);

class FormMainMenu : public QWidget {
  Q_OBJECT

 public:
  enum class Light { Yellow, Green, Red };

  explicit FormMainMenu(QWidget* parent = nullptr);
  ~FormMainMenu() override;

  // Loads the menu file (writing the default one where there is none) and shows the window.
  // False after an error, which has been shown.
  bool Initialize();
  // A monitor asked to abort the run.
  void AgentAbort();
  // Brings the window forward (a monitor asked for the menu, a second start of the shell).
  void ShowMainMenu();
  // Unloads the window: the one way it closes besides the close box, which is refused.
  void Unload();

  // Commands, as the buttons call them.
  void PressButton(int index);
  void ExitCommand();
  void MonitorCommand(int index);
  void BackCommand();
  void ScrollLeft();
  void ScrollRight();
  void HelpCommand();

  // What the window shows and holds (tests, the demo).
  Light StopLight() const { return light_; }
  bool Running() const { return running_; }
  bool Starting() const { return starting_; }
  MenuNode* CurrentMenu() const { return current_; }
  Menu* RootMenu() const { return root_.get(); }
  const MenuButtonCollection& Buttons() const { return buttons_; }
  int FirstVisible() const { return firstVisible_; }
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  QString StatusText() const;
  int32_t ExitCode() const { return exitCode_; }
  void ShowMenu(MenuNode& menu);
  // Lays the grid out again for a grid area of the given size in twips (tests pick a screen).
  void SetGridArea(int widthTwips, int heightTwips);
  // Runs the connection check of Timer1 at once.
  void CheckHost();
  int TwipsPerPixelUsed() const { return tpp_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadWindow();
  void SetupMonitorButtons();
  void LayoutButtons();
  void LayoutToolBar();
  void PlaceStopLight();
  void SetStopLight(Light light);
  void SetStatus(const std::string& text);
  void ShowButtons();
  void ShowCurrentOrRootMenu();
  void StartPart(MenuItem& entry);
  void ConnectHostEvents();
  void DisconnectHostEvents();
  void OnHostEvent(common::DispId event, common::Args& args);
  void OnStatusMessage(const std::string& text);
  void OnRemotePanelDialog(common::Args& args);
  void HostLost();
  void BringHostToFront();
  void SendToBack();
  void RaiseHostWindow(int32_t hwnd, bool topmost);
  int Px(double twips) const;

  // Window state.
  std::unique_ptr<Menu> root_;
  std::string rootDirectory_;
  std::string menuFile_;
  MenuNode* current_ = nullptr;
  MenuButtonCollection buttons_;
  common::gui::ScreenRes metrics_;
  int32_t tpp_ = 15;
  int cellWidth_ = 0, cellHeight_ = 0;
  int buttonLeft_ = 300, buttonTop_ = 100;
  int gridTop_ = 0, gridHeight_ = 0, gridWidth_ = 0;
  int rows_ = 0, columns_ = 0;
  int firstVisible_ = 1;
  bool running_ = false;
  bool starting_ = false;  // a press is being handled: a second one starts nothing
  bool reshowButtons_ = true;
  std::string programPath_, slideShow_;
  int32_t exitCode_ = 0;
  std::shared_ptr<common::Dispatch> readout_;
  bool readoutShown_ = false;
  int32_t hostDialog_ = 0;
  int32_t panelDialog_ = 0;
  std::array<int32_t, 5> panelButtons_{};
  Light light_ = Light::Yellow;
  bool checking_ = false;
  bool allowClose_ = false;
  bool hostLost_ = false;
  bool painted_ = false;

  // Host event connection.
  std::shared_ptr<common::Dispatch> hostEvents_;
  int hostCookie_ = 0;

  // Controls.
  SvgPicture* imgLogo_ = nullptr;
  QLabel* lblLogo_ = nullptr;
  QLabel* lblTitle_ = nullptr;
  QFrame* lines_[4] = {};
  QLabel* lblAgentStatus_ = nullptr;
  QWidget* picToolBar_ = nullptr;
  QPushButton* cmdExit_ = nullptr;
  QPushButton* cmdMonitor_[4] = {};
  QPushButton* cmdPrevMenu_ = nullptr;
  QPushButton* cmdScrollLeft_ = nullptr;
  QPushButton* cmdScrollRight_ = nullptr;
  QPushButton* cmdHelp_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QLabel* statusPanel1_ = nullptr;
  QWidget* statusPanel2_ = nullptr;
  SvgPicture* imgStopLight_ = nullptr;
  QTimer* timer1_ = nullptr;
  QTimer* timer2_ = nullptr;
  QTimer* timer3_ = nullptr;
};

// A picture of the suite's image folder drawn scaled into the widget.
class SvgPicture : public QWidget {
  Q_OBJECT
 public:
  explicit SvgPicture(QWidget* parent = nullptr);
  ~SvgPicture() override;
  // name: a file of images/shell without ".svg" ("logo", "stop-green").
  void SetPicture(const QString& name);
  QString Picture() const { return name_; }
  QSize NaturalSize() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The path of a picture of the shell's image folder.
QString ShellImagePath(const QString& name);
// A marker ("Arrow", "Back", "Part") rendered at the given height in pixels.
QPixmap ShellMarker(const QString& name, int heightPixels);

}  // namespace zephra::shell
