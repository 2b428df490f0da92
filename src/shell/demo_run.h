#pragma once
// zephra-shell --demo: walks the operator's road through one part run in the real windows,
// without an operator. It presses the first part entry of the menu (going into submenus on the
// way), confirms the start dialog, follows the run in the live and report monitors to its end
// and leaves through Exit (typing the access code when one is set), saving a screenshot of
// every step. At the end it prints the report, the history line of the run and the paths of
// the screenshots.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "common/dispatch.h"

class QTimer;
class QWidget;

namespace zephra::shell {

class MenuItem;

class DemoRun : public QObject {
  Q_OBJECT

 public:
  // dir: where the screenshots go; empty for demo/ in the data home.
  explicit DemoRun(std::string dir);
  ~DemoRun() override;
  // Starts walking once the shell is up.
  void Begin();
  // After the event loop ended: prints what the walk found; 0 when it went all the way.
  int Finish();

  const QStringList& Screenshots() const { return shots_; }
  const std::string& Failure() const { return failure_; }

 private:
  // Waits (polling the event loop) until ready() or the time is up; then calls next, or fails.
  void WaitFor(const char* what, int timeoutMs, std::function<bool()> ready, std::function<void()> next);
  void Fail(const std::string& why);
  void Shot(const QString& name);
  void ShowMenuStep();
  void PressNext();
  void ConfirmStart();
  void FollowRun();
  void AfterRun();
  void LeaveThroughExit();
  void CollectReport();
  void CollectHistory();
  // The operator's answer to the host's prompts during the run: its default button.
  void WatchHostPrompts();

  std::string dir_;
  QStringList shots_;
  int step_ = 0;
  std::string failure_;
  std::string report_;
  std::string historyLine_;
  std::string historyDir_;
  MenuItem* entry_ = nullptr;
  bool sawRunning_ = false;
  bool exited_ = false;
  bool monitorsUp_ = false;
  int hostCookie_ = 0;
  std::shared_ptr<common::Dispatch> hostEvents_;
  int promptsAnswered_ = 0;
};

// Every visible top-level window drawn where it stands, the way a screen shows them.
QImage GrabScreen();
// Presses a picture button of the main menu the way a finger does: down and up in its middle.
void PressCell(QWidget* cell);

}  // namespace zephra::shell
