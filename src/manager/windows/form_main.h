#pragma once
// The manager's main window: the operator menu as a tree (submenus and part entries, renamed in
// place, added, edited, deleted and reordered), saved to the menu file; the settings dialogs;
// and a light in the status bar telling whether the host still answers.

#include <QMainWindow>
#include <memory>
#include <string>

#include "common/dispatch.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace zephra::shell {
class Menu;
class MenuNode;
class MenuItem;
}  // namespace zephra::shell

namespace zephra::manager {

// Roles of the tree's items: the node's key (the menu's or entry's ID) and its image.
inline constexpr int kKeyRole = Qt::UserRole;
inline constexpr int kImageRole = Qt::UserRole + 1;

class FormMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit FormMain(QWidget* parent = nullptr);
  ~FormMain() override;

  // The window's load steps: fonts, help context, captions, Open, the light and the host watch.
  void LoadWindow();

  // The commands, as the menu calls them.
  void FileOpen();
  void FileClose();
  // False when the menu could not be written; the tree stays marked unsaved.
  bool FileSave();
  void FileExit();
  void MenuAddPart();
  void MenuAddSubmenu();
  void MenuEdit();
  void MenuRemove();
  void MenuUp();
  void MenuDown();
  void SettingsAccess();
  void SettingsOptions();
  void SettingsEditProp();
  void HelpContents();
  // One run of the host watch (Timer1).
  void CheckHost();

  // What the window holds and shows (tests look at it).
  shell::Menu* CurrentMenu() const { return menu_.get(); }
  bool Modified() const { return modified_; }
  QTreeWidget* Tree() const { return tvMain_; }
  QString StatusText() const;
  QString Light() const { return light_; }
  QTreeWidgetItem* NodeByKey(const std::string& key) const;
  QTimer* HostTimer() const { return timer1_; }
  void RefreshStates();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void AddEntry(bool part);
  void Move(bool up);
  void RebuildTree();
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const shell::MenuItem& item, int index = -1);
  void SetImage(QTreeWidgetItem* node, const QString& image);
  void OnItemChanged(QTreeWidgetItem* item, int column);
  void OnDoubleClick(QTreeWidgetItem* item);
  shell::MenuNode* SelectedNode() const;
  bool SaveMenu();
  void SetStatus(const std::string& text);
  void SetLight(const QString& light);
  // Closes the window as the program's own unload: no shut-down sequence from closing.
  void Unload();

  std::unique_ptr<shell::Menu> menu_;
  bool modified_ = false;
  bool building_ = false;
  bool ownUnload_ = false;
  bool watching_ = false;
  QString light_;
  std::shared_ptr<common::Dispatch> propertyPage_;

  QTreeWidget* tvMain_ = nullptr;
  QLabel* statusPanel1_ = nullptr;
  QLabel* imgStopLight_ = nullptr;
  QTimer* timer1_ = nullptr;
  QMenu* mnuFile_ = nullptr;
  QMenu* mnuMenu_ = nullptr;
  QMenu* mnuSettings_ = nullptr;
  QMenu* mnuHelp_ = nullptr;
  QAction* mnuFileOpen_ = nullptr;
  QAction* mnuFileClose_ = nullptr;
  QAction* mnuFileSave_ = nullptr;
  QAction* mnuFileExit_ = nullptr;
  QAction* mnuMenuAddPart_ = nullptr;
  QAction* mnuMenuAddSubmenu_ = nullptr;
  QAction* mnuMenuEdit_ = nullptr;
  QAction* mnuMenuRemove_ = nullptr;
  QAction* mnuMenuUp_ = nullptr;
  QAction* mnuMenuDown_ = nullptr;
  QAction* mnuSettingsAccess_ = nullptr;
  QAction* mnuSettingsOptions_ = nullptr;
  QAction* mnuSettingsEditProp_ = nullptr;
  QAction* mnuHelpContents_ = nullptr;
};

// A picture of the manager's image folder ("folder", "part", "unknown", "stop-green", ...)
// drawn at the given size in pixels.
QPixmap ManagerPicture(const QString& name, int size);

}  // namespace zephra::manager
