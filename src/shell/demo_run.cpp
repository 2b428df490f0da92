/*
 * Drives the shell through one scripted run without an operator, saving a screenshot at each step
 * and printing a summary at the end. Each step waits for a condition through WaitFor, which polls
 * every 50 ms against a timeout, and then chains the next step. The steps are: the menu with a
 * green light, a walk down the menu to a part entry, the start dialog, the run to its end, the
 * report monitor, the menu again, and leaving through Exit. When an exit code is set, Exit types
 * that code on the keypad. Host dialogs raised meanwhile are answered by WatchHostPrompts. A
 * failure keeps its first reason, shuts the shell down and leaves the event loop with 1; Finish
 * then turns what was collected into the exit status.
 */
#include "shell/demo_run.h"

#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <iostream>

#include "common/event_def.h"
#include "common/host_interface.h"
#include "common/paths.h"
#include "common/reg_entry.h"
#include "document/history.h"
#include "shell/menu/menu.h"
#include "shell/shell_app.h"
#include "shell/windows/form_keypad.h"
#include "shell/windows/form_main_menu.h"
#include "shell/windows/form_start_part.h"

namespace zephra::shell {

namespace {

// Three minutes for the run itself.
constexpr int kRunTimeoutMs = 180000;

FormMainMenu* MainMenu() { return Shell().mainMenu; }

template <class T>
T* Visible() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // The first visible top-level window of type T, in topLevelWidgets order.
    if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
  }
  return nullptr;
}

// A part entry of the menu or below it: the path of buttons to press, first to last.
bool FindPartEntry(MenuNode& menu, std::vector<MenuItem*>& path) {
  // A part entry directly on this level wins; only then does the second loop search deeper,
  // depth-first. The path starts with the item on the menu shown now.
  for (int i = 1; i <= menu.SubMenus().Count(); ++i) {
    MenuItem& item = menu.SubMenus().Item(i);
    if (item.IsPartEntry()) {
      path.push_back(&item);
      return true;
    }
  }
  for (int i = 1; i <= menu.SubMenus().Count(); ++i) {
    MenuItem& item = menu.SubMenus().Item(i);
    path.push_back(&item);
    // A branch without a part entry is taken off the path again.
    if (!item.IsPartEntry() && FindPartEntry(item, path)) return true;
    path.pop_back();
  }
  return false;
}

}  // namespace

QImage GrabScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the picture is 1024x768.
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  QImage image(area.size(), QImage::Format_RGB32);
  // A plain background fills what no window covers.
  image.fill(QColor(58, 110, 165));
  QPainter p(&image);
  // The menu lies below everything else; dialogs that are modal come last, on top.
  std::vector<QWidget*> windows;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && !w->isMinimized()) windows.push_back(w);
  }
  // Rank 0 is the menu, 1 plain windows, 2 modal windows or dialogs; stable_sort keeps the
  // topLevelWidgets order within a rank, and later windows paint over earlier ones.
  std::stable_sort(windows.begin(), windows.end(), [](QWidget* a, QWidget* b) {
    auto rank = [](QWidget* w) {
      if (qobject_cast<FormMainMenu*>(w)) return 0;
      if (w->isModal() || qobject_cast<QDialog*>(w)) return 2;
      return 1;
    };
    return rank(a) < rank(b);
  });
  for (QWidget* w : windows) {
    const QPixmap pixmap = w->grab();
    const QPoint at = w->geometry().topLeft() - area.topLeft();
    // A thin frame shows where one window ends and the next begins.
    if (!qobject_cast<FormMainMenu*>(w)) {
      // The frame reaches 2 px beyond the sides and 24 px above for the title, in logical size: a
      // 400x300 window at (100,100) gets a dark box at (98,76), 404x326.
      p.fillRect(QRect(at - QPoint(2, 24), pixmap.size() / pixmap.devicePixelRatio() + QSize(4, 26)), QColor(40, 40, 40));
      p.setPen(Qt::white);
      p.drawText(QRect(at - QPoint(-6, 24), QSize(pixmap.width(), 24)), Qt::AlignVCenter | Qt::AlignLeft,
                 w->windowTitle());
    }
    p.drawPixmap(at, pixmap);
  }
  return image;
}

void PressCell(QWidget* cell) {
  // A press and release at the cell's centre, sent synchronously, so the cell acts as under a
  // click; the release carries no buttons held.
  const QPointF at(cell->width() / 2.0, cell->height() / 2.0);
  const QPointF global = cell->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(cell, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(cell, &release);
}

DemoRun::DemoRun(std::string dir) : dir_(std::move(dir)) {
  // Without a directory, screenshots go to "demo" under the data home.
  if (dir_.empty()) dir_ = common::JoinPath(common::DataHome(), "demo");
}

DemoRun::~DemoRun() {
  if (hostEvents_ && hostCookie_) hostEvents_->Disconnect(hostCookie_);
}

void DemoRun::WatchHostPrompts() {
  namespace h = common::host;
  // Without a host, prompts are not answered.
  if (!Shell().host) return;
  try {
    hostEvents_ = Shell().host->Get(h::app::EventSource).ToObject();
  } catch (const std::exception&) {
    return;
  }
  // The QPointer lets callbacks that arrive after this object is gone return at once.
  QPointer<DemoRun> self(this);
  hostCookie_ = hostEvents_->Connect(std::make_shared<common::FunctionSink>(
      [self](common::Dispatch&, common::DispId event, common::Args& args) {
        if (!self || event != h::app_event::OnOpenRemotePanelDialog2) return;
        const int32_t number = common::Arg(args, 1).ToLong();
        const int32_t window = common::Arg(args, 2).ToLong();
        // The execution panel and prompts without a window are left alone.
        if (number == h::dialog::ExecutionPanel || window == 0) return;
        // The host's buttons: the default one (index 9) when set, else the first.
        int32_t button = common::Arg(args, 9).IsNumeric() ? common::Arg(args, 9).ToLong() : 0;
        // A numeric 0 at index 9 also falls back to the argument at index 4.
        if (button == 0) button = common::Arg(args, 4).ToLong();
        // The 700 ms let the dialog draw before it is shot and pressed.
        QTimer::singleShot(700, self, [self, window, button] {
          if (!self || !Shell().host) return;
          // Only the first prompt gets a screenshot.
          if (self->promptsAnswered_++ == 0) self->Shot("host-prompt");
          try {
            Shell().host->CallByName(h::app::PressDialogButton, {common::Variant(window), common::Variant(button)});
          } catch (const std::exception&) {
          }
        });
      }));
}

void DemoRun::Fail(const std::string& why) {
  // The first reason is kept; later calls still shoot and shut down again.
  if (failure_.empty()) failure_ = why;
  Shot("failed");
  // Leave without the operator: the shell shuts down as at Exit.
  ShutDown();
  QCoreApplication::exit(1);
}

void DemoRun::Shot(const QString& name) {
  QDir().mkpath(QString::fromStdString(dir_));
  // Names are the step, zero-padded to two digits, then the name: the third shot of "menu" is
  // "03-menu.png". The step counts up even when saving fails.
  const QString path = QDir(QString::fromStdString(dir_)).absoluteFilePath(QStringLiteral("%1-%2.png").arg(++step_, 2, 10, QLatin1Char('0')).arg(name));
  if (GrabScreen().save(path)) shots_ << path;
}

void DemoRun::WaitFor(const char* what, int timeoutMs, std::function<bool()> ready, std::function<void()> next) {
  auto* timer = new QTimer(this);
  // The count is shared by every tick and adds intervals, not wall time: a 10000 ms timeout is 200
  // ticks.
  auto waited = std::make_shared<int>(0);
  const std::string label = what;
  connect(timer, &QTimer::timeout, this, [=, this] {
    // Once any step has failed, pending waits stop without running their next step.
    if (!failure_.empty()) {
      timer->deleteLater();
      timer->stop();
      return;
    }
    if (ready()) {
      timer->stop();
      timer->deleteLater();
      next();
      return;
    }
    *waited += timer->interval();
    if (*waited >= timeoutMs) {
      timer->stop();
      timer->deleteLater();
      Fail("timed out waiting for " + label);
    }
  });
  timer->start(50);
}

void DemoRun::Begin() {
  WatchHostPrompts();
  // The host's stop light turns green at the first connection check.
  WaitFor("the menu", 10000,
          [] { return MainMenu() && MainMenu()->isVisible() && MainMenu()->StopLight() == FormMainMenu::Light::Green; },
          [this] { ShowMenuStep(); });
}

void DemoRun::ShowMenuStep() {
  Shot("menu");
  PressNext();
}

void DemoRun::PressNext() {
  FormMainMenu* menu = MainMenu();
  // Fail returns void, so its call can stand as the return value.
  if (!menu || !menu->CurrentMenu()) return Fail("the menu is gone");
  std::vector<MenuItem*> path;
  if (!FindPartEntry(*menu->CurrentMenu(), path)) return Fail("the menu has no part entry");
  MenuItem* next = path.front();
  MenuButton* button = nullptr;
  for (int j = 1; j <= menu->Buttons().Count(); ++j) {
    // When several buttons carry the item, the last one is used.
    if (menu->Buttons().Item(j).Item() == next) button = &menu->Buttons().Item(j);
  }
  if (!button) return Fail("no button for " + next->Caption());
  // Scroll until the entry's button is on show.
  while (!button->Visible() && menu->FirstVisible() + menu->Rows() * menu->Columns() <= menu->Buttons().Count()) {
    menu->ScrollRight();
  }
  if (next->IsPartEntry()) {
    entry_ = next;
    historyDir_ = next->HistoryDir();
    // The start dialog is modal: it is answered from the event loop it runs.
    WaitFor("the start dialog", 10000, [] { return Visible<FormStartPart>() != nullptr; }, [this] { ConfirmStart(); });
    QTimer::singleShot(0, this, [cell = button->Cell()] { PressCell(cell); });
    return;
  }
  // A submenu: press it, then after 200 ms shoot it and search again from the menu now current.
  PressCell(button->Cell());
  QTimer::singleShot(200, this, [this] {
    Shot("submenu");
    PressNext();
  });
}

void DemoRun::ConfirmStart() {
  // The 300 ms let the dialog draw before its shot.
  QTimer::singleShot(300, this, [this] {
    Shot("start-dialog");
    FormStartPart* dialog = Visible<FormStartPart>();
    if (!dialog) return Fail("the start dialog went away");
    dialog->findChild<QPushButton*>("cmdStart")->click();
    WaitFor("the run to start", 20000, [] { return MainMenu() && MainMenu()->Running(); }, [this] { FollowRun(); });
  });
}

void DemoRun::FollowRun() {
  sawRunning_ = true;
  // Finish counts the run as followed only when both monitors were registered at its start.
  monitorsUp_ = Shell().context && Shell().context->Find(common::events::kLiveMonitorProgId) &&
                Shell().context->Find(common::events::kReportMonitorProgId);
  // A moment in, the first results are on the slides.
  QTimer::singleShot(2500, this, [this] {
    if (!failure_.empty()) return;
    Shot("run-in-progress");
    WaitFor("the end of the run", kRunTimeoutMs, [] { return MainMenu() && !MainMenu()->Running(); },
            [this] { QTimer::singleShot(800, this, [this] { AfterRun(); }); });
  });
}

void DemoRun::AfterRun() {
  Shot("run-ended");
  // The report text is taken before any window is shown or hidden.
  CollectReport();
  // The report monitor on show, above the others.
  if (Shell().context && Shell().context->Find(common::events::kReportMonitorProgId)) {
    try {
      Shell().context->PostMonitorMessage(common::events::kReportMonitorProgId, common::events::MsgShow, "");
    } catch (const std::exception&) {
    }
    QTimer::singleShot(500, this, [this] {
      Shot("report");
      // The live monitor asks for the menu, as its Menu command does.
      if (Shell().context) {
        // The same event a monitor posts: ShowShellRequest with the live monitor's ProgID hides
        // that monitor and shows the menu.
        Shell().context->MonitorEventPost(common::events::EventMonitorWindow,
                                          common::Variant(std::vector<common::Variant>{
                                              common::Variant(common::events::ShowShellRequest),
                                              common::Variant(common::events::kLiveMonitorProgId)}));
      }
      QTimer::singleShot(500, this, [this] {
        Shot("menu-back");
        LeaveThroughExit();
      });
    });
    return;
  }
  Shot("menu-back");
  LeaveThroughExit();
}

void DemoRun::LeaveThroughExit() {
  // History is read before the shell is left.
  CollectHistory();
  FormMainMenu* menu = MainMenu();
  if (!menu) return Fail("the menu is gone before Exit");
  const int32_t code = menu->ExitCode();
  if (code != 0) {
    // A non-zero code brings up the keypad once Exit runs; the wait is set before ExitCommand,
    // which is deferred below.
    WaitFor("the keypad", 10000, [] { return Visible<FormKeypad>() != nullptr; }, [this, code] {
      FormKeypad* keypad = Visible<FormKeypad>();
      static const char* const names[10] = {"cmdZero", "cmdOne", "cmdTwo", "cmdThree", "cmdFour",
                                            "cmdFive", "cmdSix", "cmdSeven", "cmdEight", "cmdNine"};
      // Digits are clicked in order, with the minus as cmdSign: -12 gives cmdSign, cmdOne, cmdTwo.
      for (char c : std::to_string(code)) {
        if (c == '-') {
          keypad->findChild<QPushButton*>("cmdSign")->click();
        } else {
          keypad->findChild<QPushButton*>(names[c - '0'])->click();
        }
      }
      Shot("exit-code");
      // Finish counts the walk complete only with exited_ set.
      exited_ = true;
      keypad->findChild<QPushButton*>("cmdEnter")->click();
    });
  } else {
    exited_ = true;
  }
  // Deferred with the menu as context, so it does not run if the menu is gone first.
  QTimer::singleShot(0, menu, [menu] { menu->ExitCommand(); });
}

void DemoRun::CollectReport() {
  // The report monitor's text, as its window shows it: a list of lines, or a text.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<FormMainMenu*>(w)) continue;
    for (auto* list : w->findChildren<QListWidget*>()) {
      std::string text;
      for (int i = 0; i < list->count(); ++i) text += list->item(i)->text().toStdString() + "\n";
      if (list->count() > 0) report_ = text;
    }
    if (!report_.empty()) return;
    for (auto* edit : w->findChildren<QPlainTextEdit*>()) {
      if (!edit->toPlainText().isEmpty()) report_ = edit->toPlainText().toStdString();
    }
    if (!report_.empty()) return;
    for (auto* edit : w->findChildren<QTextEdit*>()) {
      if (!edit->toPlainText().isEmpty()) report_ = edit->toPlainText().toStdString();
    }
    if (!report_.empty()) return;
  }
}

void DemoRun::CollectHistory() {
  std::string dir = historyDir_;
  // Without a directory from the part entry, the registry's HistoryDirectory is used; any error
  // leaves it empty.
  if (dir.empty()) {
    try {
      common::RegEntry reg;
      reg.OpenKey("USER_ZEP");
      dir = reg.GetString("HistoryDirectory");
    } catch (const std::exception&) {
    }
  }
  if (dir.empty()) return;
  document::ZEPHistory history;
  int16_t max = 0;
  // The message callback ignores everything; a failed Initialize leaves no history line.
  if (!history.Initialize([](int32_t, const std::string&, const std::string&) {}, dir, "", max)) return;
  if (history.HistoryLogs().Count() == 0) return;
  // The log at position 1 is the one reported.
  const auto& newest = history.HistoryLogs().Item(1);
  historyDir_ = dir;
  historyLine_ = "run " + std::to_string(newest->ID()) + "  " + newest->Name() + "  " + newest->Status() +
                 "  tolerance " + std::to_string(newest->TOLERANCE()) + "  " + newest->Filename();
}

int DemoRun::Finish() {
  // The summary is printed before any check, so it shows even on failure.
  std::cout << "Report:\n" << (report_.empty() ? std::string("(no report was shown)\n") : report_ + "\n");
  std::cout << "History of the run (" << historyDir_ << "):\n"
            << (historyLine_.empty() ? std::string("(no run was logged)") : historyLine_) << "\n";
  std::cout << "Screenshots:\n";
  for (const QString& s : shots_) std::cout << "  " << s.toStdString() << "\n";
  // The first check that fails decides: a failure, an unfinished walk, missing monitors, then a
  // missing report or history line.
  if (!failure_.empty()) {
    std::cerr << "zephra-shell --demo: " << failure_ << "\n";
    return 1;
  }
  if (!sawRunning_ || !exited_) {
    std::cerr << "zephra-shell --demo: the walk did not reach its end\n";
    return 1;
  }
  // The road is only whole when the monitors followed the run: a report shown and the run
  // logged in its history.
  if (!monitorsUp_) {
    std::cerr << "zephra-shell --demo: no monitor could be created (\"" << common::events::kLiveMonitorProgId
              << "\", \"" << common::events::kReportMonitorProgId << "\"); the run was not followed\n";
    return 1;
  }
  if (report_.empty() || historyLine_.empty()) {
    std::cerr << "zephra-shell --demo: the run left " << (report_.empty() ? "no report" : "no history line") << "\n";
    return 1;
  }
  return 0;
}

}  // namespace zephra::shell
