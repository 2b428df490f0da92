#pragma once
// The two variants of the live slide-show window: frmZEPMonitor (maximized, borderless, for the
// shop-floor screen) and frmMonitor (a sizable window). Both hold the same controls under the
// same object names and forward every event to their controller, CommonMonitor.

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/view/slide_view.h"

class QFrame;

namespace zephra::monitor {

class CommonMonitor;

// A panel that paints, resizes and clicks through callbacks.
class Panel : public QWidget {
  Q_OBJECT
 public:
  explicit Panel(QWidget* parent, const char* name);
  std::function<void(QPainter&)> onPaint;
  std::function<void()> onResize;
  std::function<void()> onClick;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
};

// A label that reports clicks.
class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  ClickLabel(QWidget* parent, const char* name);
  std::function<void()> onClick;

 protected:
  void mousePressEvent(QMouseEvent*) override;
};

class MonitorForm : public QWidget, public document::SlideViewOwner {
  Q_OBJECT
 public:
  explicit MonitorForm(bool fullScreen);
  ~MonitorForm() override;

  void Connect(CommonMonitor* controller);
  bool IsConnected() const { return controller_ != nullptr; }
  void Disconnect() { controller_ = nullptr; }
  bool FullScreen() const { return fullScreen_; }

  // SlideViewOwner: icon windows picIconView_N, the first free index from 1 (0 is the hidden
  // template); none when all 1000 are taken.
  QWidget* CreateIcon() override;
  void SignalIcon(document::IconView&) override {}
  // Nothing is edited in a locked view.
  void SignalFileChanged() override {}

  // Unloads the window: FormUnload, then the controller is released and the window deleted.
  void Unload();

  // The toolbar buttons by key ("Previous", "Next", ...), in the order of the toolbar.
  QPushButton* Button(const std::string& key) const;
  const std::vector<std::pair<std::string, QPushButton*>>& Buttons() const { return buttons_; }

  Panel* picMain = nullptr;
  Panel* picTitle = nullptr;
  ClickLabel* lblShowTitle = nullptr;
  ClickLabel* lblTimeStamp = nullptr;
  ClickLabel* lblStatus = nullptr;
  ClickLabel* lblNumber = nullptr;
  Panel* picActive = nullptr;
  ClickLabel* lblActiveTitle = nullptr;
  ClickLabel* lblActiveStatus = nullptr;
  document::SlideHost* picSlideView = nullptr;
  QWidget* picIconView0 = nullptr;
  Panel* picToolbar = nullptr;
  QFrame* line1[2] = {nullptr, nullptr};
  QLabel* picPrint = nullptr;
  QPushButton *cmdPrevious = nullptr, *cmdNext = nullptr, *cmdJump = nullptr, *cmdPrint = nullptr,
              *cmdHistory = nullptr, *cmdAverage = nullptr, *cmdMenu = nullptr, *cmdPrompt = nullptr,
              *cmdReport = nullptr, *cmdRealTimeStats = nullptr, *cmdStatus = nullptr, *cmdHelp = nullptr;

 protected:
  void showEvent(QShowEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void closeEvent(QCloseEvent*) override;

 private:
  QPushButton* AddButton(const char* name, const char* key);

  CommonMonitor* controller_ = nullptr;
  bool fullScreen_;
  bool loadedOnce_ = false;
  bool unloading_ = false;
  std::map<int, QPointer<QWidget>> icons_;
  std::vector<std::pair<std::string, QPushButton*>> buttons_;
};

}  // namespace zephra::monitor
