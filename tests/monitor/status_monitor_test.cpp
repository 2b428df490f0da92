// The status monitor on its real window, created and fed by the stand-in of its outside context.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

#include "common/component_registry.h"
#include "common/event_def.h"
#include "common/gui/screen_res.h"
#include "common/host_interface.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "hostsim/host_application.h"
#include "hostsim/host_registration.h"
#include "hostsim/monitor_context.h"
#include "monitor/status/frm_status_monitor.h"
#include "monitor/status/status_monitor.h"
#include "support/scripted_prompts.h"
#include "support/temp_home.h"

namespace zephra::monitor {
namespace {

using common::Variant;
namespace h = common::host;

const char* const kKey = "USER_ZEP\\ShowMonitor1";
const char* const kLayout = "USER_ZEP\\Users\\Tester\\Layout\\VRDStatusMonitor";

// Returns the marker "<no key>" when the key itself is absent, so a test can tell a missing key
// from a value that is present but empty.
std::string Setting(const std::string& key, const std::string& name) {
  common::RegEntry reg;
  if (!reg.TestKey(key)) return "<no key>";
  reg.OpenKey(key);
  return reg.GetString(name);
}

// The key is created before it is opened, so a value can be written even when nothing exists yet
// in the temporary home.
void Store(const std::string& key, const std::string& name, const std::string& value) {
  common::RegEntry reg;
  reg.CreateKey(key);
  reg.OpenKey(key);
  reg.SetString(name, value);
}

// A part-status payload is a three-element array: the code first, then "OFFLINE", then the part
// name. The tests vary only the code and the name.
Variant Status(int32_t code, const std::string& name = "BRACKET-7") {
  return Variant(std::vector<Variant>{Variant(code), Variant("OFFLINE"), Variant(name)});
}

std::string Text(QLabel* l) { return l->text().toStdString(); }

class StatusMonitorTest : public testing::ScriptedPromptsTest {
 protected:
  // The component and the context are registered before the context is made, so StartMonitor can
  // create the monitor by its ProgID. kLayout begins with the userKey set here.
  void SetUp() override {
    ScriptedPromptsTest::SetUp();
    RegisterStatusMonitorComponent();
    hostsim::RegisterMonitorContext();
    context_ = std::make_shared<hostsim::MonitorContext>();
    context_->userKey = "USER_ZEP\\Users\\Tester";
    context_->language = common::kLanguageEnglish;
  }
  // The context is closed first, and a host is quit only if a test created one. Posted deferred
  // deletes are then flushed so that windows scheduled for deletion are gone before the base
  // fixture tears down.
  void TearDown() override {
    context_->Close();
    if (host_) host_->Call(h::app::Quit);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ScriptedPromptsTest::TearDown();
  }

  // The cast yields null if the context holds no StatusMonitor under kKey; callers assert on the
  // result themselves.
  std::shared_ptr<StatusMonitor> Start() {
    EXPECT_TRUE(context_->StartMonitor(kStatusMonitorProgId, kKey));
    return std::dynamic_pointer_cast<StatusMonitor>(context_->Monitor(kKey));
  }
  // The posts since the last call, as "EVENT DATA...".
  std::vector<std::string> Posts() {
    std::vector<std::string> out;
    const auto& posts = context_->Posts();
    // Reading starts at seen_, so each call returns only what was posted since the previous call,
    // and calling it while discarding the result resets it. For example, code 8 with data [2,
    // kKey] becomes "8 2 USER_ZEP\ShowMonitor1".
    for (size_t i = seen_; i < posts.size(); ++i) {
      std::string line = std::to_string(posts[i].first);
      for (const Variant& v : posts[i].second.ToArray()) line += " " + v.ToString();
      out.push_back(line);
    }
    seen_ = posts.size();
    return out;
  }

  // As the first member it is constructed before the context and destroyed after it, so the
  // temporary home outlives TearDown.
  testing::TempHome home_;
  std::shared_ptr<hostsim::MonitorContext> context_;
  std::shared_ptr<common::Dispatch> host_;
  // Index of the first post that Posts has not yet returned.
  size_t seen_ = 0;
};

TEST_F(StatusMonitorTest, InitializeShowsTheNamedWindowAndRegistersForPartStatus) {
  // A Name of "@" followed by a message number makes the window title that message's text, as the
  // title check below expects.
  Store(kKey, "Name", "@30145");
  auto monitor = Start();
  ASSERT_TRUE(monitor && monitor->Window());
  FrmStatusMonitor* w = monitor->Window();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle().toStdString(), common::GetMessage(30145));
  // Showing the window during Initialize produces exactly one post.
  EXPECT_EQ(Posts(), std::vector<std::string>{std::string("8 2 ") + kKey});
  // The context records which event codes each monitor registered for; only part status is
  // expected.
  const auto codes = context_->CallByName("RegisteredEvents", {Variant(kKey)}).ToArray();
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].ToLong(), common::events::EventPartStatus);
  EXPECT_EQ(monitor->LayoutKey(), kLayout);
  EXPECT_NE(Setting(kLayout, "Visible"), "<no key>");  // created at Initialize
  EXPECT_EQ(Text(w->lblCMM), common::GetMessage(status_msg::MachineIdle));
  EXPECT_EQ(w->cmdClear->text().toStdString(), common::GetMessage(status_msg::ClearErrors));
  // The monitor keeps the very context pointer it was started with.
  EXPECT_EQ(monitor->Context(), context_);
}

TEST_F(StatusMonitorTest, PlacementAndVisibilityComeFromTheLayoutKey) {
  struct Case {
    const char* position;
    const char* visible;
    int16_t left, top;
    bool shown;
  };
  // An empty Visible still shows the window. "100" gives only the left, so the top falls back to
  // 6165. An empty Position gives left 0 and the same top, and there Visible "0" keeps the window
  // hidden.
  for (const Case& c : {Case{"100", "", 100, 6165, true}, Case{"100|200", "1", 100, 200, true},
                        Case{"", "0", 0, 6165, false}}) {
    SCOPED_TRACE(c.position);
    Store(kLayout, "Position", c.position);
    Store(kLayout, "Visible", c.visible);
    auto monitor = Start();
    ASSERT_TRUE(monitor && monitor->Window());
    EXPECT_EQ(monitor->Left(), c.left);
    EXPECT_EQ(monitor->Top(), c.top);
    // Left and Top stay in twips; the window's pixel position is their conversion.
    EXPECT_EQ(monitor->Window()->pos(),
              QPoint(common::gui::TwipsToPixels(c.left), common::gui::TwipsToPixels(c.top)));
    EXPECT_EQ(monitor->Window()->isVisible(), c.shown);
    // A hidden start posts nothing and a shown start posts once.
    EXPECT_EQ(Posts().size(), c.shown ? 1u : 0u);
    // Terminating and flushing deferred deletes removes this case's monitor and window before the
    // next Start. The following Posts() call discards whatever terminating posted.
    context_->TerminateMonitors();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Posts();
  }
}

TEST_F(StatusMonitorTest, PartStatusEventsStartAndEndTheDisplay) {
  // Each end code runs the whole sequence on a fresh monitor.
  for (int32_t endCode : {1, 2}) {
    SCOPED_TRACE(endCode);
    auto monitor = Start();
    FrmStatusMonitor* w = monitor->Window();
    // Code 0 starts the display, and each label gets its text with one trailing space.
    monitor->ProcessEvent(common::events::EventPartStatus, Status(0));
    EXPECT_TRUE(w->Running());
    EXPECT_EQ(Text(w->lblName), "BRACKET-7 ");
    EXPECT_EQ(Text(w->lblElapsed), " 00:00:00");
    EXPECT_EQ(Text(w->lblCMM), common::GetMessage(status_msg::MachineRunning) + " ");
    EXPECT_EQ(Text(w->lblPromptName), common::GetMessage(status_msg::PromptName));
    EXPECT_TRUE(w->cmdAbort->isEnabled() && w->cmdClear->isEnabled());
    // Only the trailing space of the start text is checked; the text is kept so it can be compared
    // after the end.
    const std::string start = Text(w->lblStart);
    EXPECT_EQ(start.back(), ' ');

    // The live monitor's result codes and unknown codes change nothing.
    for (int32_t other : {9, 10, 11, 3}) {
      // A different name is sent so that any change to lblName would show.
      monitor->ProcessEvent(common::events::EventPartStatus, Status(other, "OTHER"));
      EXPECT_TRUE(w->Running());
      EXPECT_EQ(Text(w->lblName), "BRACKET-7 ");
      EXPECT_EQ(Text(w->lblCMM), common::GetMessage(status_msg::MachineRunning) + " ");
    }
    // Other events are not status events.
    monitor->ProcessEvent(common::events::EventMonitorWindow, Status(1));
    EXPECT_TRUE(w->Running());

    monitor->ProcessEvent(common::events::EventPartStatus, Status(endCode));
    EXPECT_FALSE(w->Running());
    EXPECT_EQ(Text(w->lblCMM), common::GetMessage(status_msg::MachineReady) + " ");
    EXPECT_EQ(Text(w->lblPromptName), common::GetMessage(status_msg::PromptLastName));
    EXPECT_EQ(Text(w->lblPromptStart), common::GetMessage(status_msg::PromptLastStart));
    EXPECT_EQ(Text(w->lblPromptElapsed), common::GetMessage(status_msg::PromptLastElapsed));
    EXPECT_EQ(Text(w->lblName), "BRACKET-7 ");  // the last texts stay
    EXPECT_EQ(Text(w->lblStart), start);
    EXPECT_FALSE(w->cmdAbort->isEnabled() || w->cmdClear->isEnabled());
    context_->TerminateMonitors();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(StatusMonitorTest, AStatusEventWhileTheWindowIsClosedOpensIt) {
  auto monitor = Start();
  // The move is in pixels, and Unload saves twips at 15 per pixel: 30 and 40 become 450 and 600.
  monitor->Window()->move(30, 40);
  monitor->Window()->Unload();
  EXPECT_EQ(monitor->Window(), nullptr);
  EXPECT_EQ(Setting(kLayout, "Position"), "450|600");  // pixels of 15 twips
  // Visible is set to "0" so that only the reopening can write "1".
  Store(kLayout, "Visible", "0");
  Posts();

  // Without a window, a start status creates one, placed from the saved 450|600 (back to 30,40
  // pixels), and shows it even though Visible was "0".
  monitor->ProcessEvent(common::events::EventPartStatus, Status(0, "SHAFT"));
  ASSERT_NE(monitor->Window(), nullptr);
  EXPECT_TRUE(monitor->Window()->isVisible());
  EXPECT_EQ(monitor->Window()->pos(), QPoint(30, 40));
  EXPECT_EQ(Text(monitor->Window()->lblName), "SHAFT ");
  EXPECT_EQ(Posts(), std::vector<std::string>{std::string("8 2 ") + kKey});
  EXPECT_EQ(Setting(kLayout, "Visible"), "1");
}

TEST(StatusElapsedTest, ShowsDaysOnlyWhenThereAreAny) {
  // The days field and its space appear only from 86400 seconds on. For example, 90061 is one day
  // plus 3661 seconds, which is 1:01:01, and hours are not zero-padded here.
  const std::pair<int64_t, const char*> cases[] = {
      {0, " 0:00:00"}, {65, " 0:01:05"}, {86399, " 23:59:59"}, {86401, " 1 0:00:01"}, {90061, " 1 1:01:01"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatElapsed(seconds), text) << seconds;
}

TEST_F(StatusMonitorTest, TheTimerShowsTheTimeSinceTheStart) {
  auto monitor = Start();
  FrmStatusMonitor* w = monitor->Window();
  // The one-second timer already runs after Start, before any part status arrives.
  EXPECT_TRUE(w->Timer1->isActive());
  EXPECT_EQ(w->Timer1->interval(), 1000);
  monitor->ProcessEvent(common::events::EventPartStatus, Status(0));
  const auto now = std::chrono::system_clock::now();
  // SetStartTime and Tick take explicit times so the test need not wait; a start 86401 seconds ago
  // gives the one-day text.
  w->SetStartTime(now - std::chrono::seconds(86401));
  w->Tick(now);
  EXPECT_EQ(Text(w->lblElapsed), " 1 0:00:01");
  // After the end code, the tick five seconds later leaves the elapsed text as it was.
  monitor->ProcessEvent(common::events::EventPartStatus, Status(1));
  w->Tick(now + std::chrono::seconds(5));
  EXPECT_EQ(Text(w->lblElapsed), " 1 0:00:01");  // stopped at the end
}

TEST_F(StatusMonitorTest, MessagesClosingAndTerminate) {
  auto monitor = Start();
  FrmStatusMonitor* w = monitor->Window();
  Posts();
  // The operator's close hides without saving.
  w->close();
  EXPECT_FALSE(w->isVisible());
  // A close keeps the window object; only Unload or Terminate drop it.
  EXPECT_EQ(monitor->Window(), w);
  EXPECT_EQ(Posts(), std::vector<std::string>{std::string("8 3 ") + kKey});
  // The close leaves Visible untouched, still empty here.
  EXPECT_EQ(Setting(kLayout, "Visible"), "");

  // Toggle shows a hidden window and hides a shown one. Unlike the operator's close, a hide by
  // message saves Visible as "0".
  monitor->ProcessMessage(common::events::MsgToggle, Variant());
  EXPECT_TRUE(w->isVisible());
  monitor->ProcessMessage(common::events::MsgToggle, Variant());
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(Setting(kLayout, "Visible"), "0");
  monitor->ProcessMessage(common::events::MsgShow, Variant());
  // Each show or hide by message posts once, in order.
  EXPECT_EQ(Posts(), (std::vector<std::string>{std::string("8 2 ") + kKey, std::string("8 3 ") + kKey,
                                               std::string("8 2 ") + kKey}));
  Store(kKey, "Name", "Cell 4");
  // MsgReload rereads Name from kKey into DisplayName.
  monitor->ProcessMessage(common::events::MsgReload, Variant());
  EXPECT_EQ(monitor->DisplayName(), "Cell 4");
  // ShowShell posts one event of its own.
  monitor->ShowShell();
  EXPECT_EQ(Posts(), std::vector<std::string>{std::string("8 4 ") + kKey});

  // Terminate saves visibility and position, drops the window and the context, and posts once.
  monitor->Terminate();
  EXPECT_EQ(monitor->Window(), nullptr);
  EXPECT_EQ(monitor->Context(), nullptr);
  EXPECT_EQ(Setting(kLayout, "Visible"), "1");  // it was visible when the monitor ended
  // The window never moved, so the saved position is left 0 and top 6165.
  EXPECT_EQ(Setting(kLayout, "Position"), "0|6165");
  EXPECT_EQ(Posts(), std::vector<std::string>{std::string("8 3 ") + kKey});
  // Without a window nothing more happens.
  monitor->HideDisplay(true);
  EXPECT_TRUE(Posts().empty());
}

// A live context whose shared-data handle the shared-data component does not know.
class ForeignContext : public common::DispatchObject<ForeignContext> {
 public:
  // A function-local static built once by the lambda holds the table, so all instances share it;
  // it maps three dispatch ids to fixed property values.
  static const common::DispatchTable<ForeignContext>& Table() {
    static const common::DispatchTable<ForeignContext> t = [] {
      common::DispatchTable<ForeignContext> t;
      t.Property(1, "MachineKey", [](ForeignContext&, common::Args&) { return Variant("CMM1"); });
      // A handle of -1, with the current process id as its process, is what StatusMonitor must
      // refuse without a prompt.
      t.Property(2, "CommonDataHandle", [](ForeignContext&, common::Args&) { return Variant(int32_t{-1}); });
      t.Property(3, "CommonDataProcess",
                 [](ForeignContext&, common::Args&) { return Variant(hostsim::CurrentProcessId()); });
      return t;
    }();
    return t;
  }
  std::string TypeName() const override { return "ForeignContext"; }
};

TEST_F(StatusMonitorTest, InitializeFailsQuietlyOnARefusedConnectionAndLoudlyOnErrors) {
  StatusMonitor refused;
  // The refusal returns false without any prompt and leaves no window.
  EXPECT_FALSE(refused.Initialize(kKey, std::make_shared<ForeignContext>()));
  EXPECT_TRUE(Prompts().Records().empty());
  EXPECT_EQ(refused.Window(), nullptr);

  // A context closed before Initialize makes it fail loudly: exactly one OK-only standard message,
  // message 34038.
  auto closed = std::make_shared<hostsim::MonitorContext>();
  closed->Close();
  StatusMonitor failing;
  EXPECT_FALSE(failing.Initialize(kKey, closed));
  ASSERT_EQ(Prompts().Records().size(), 1u);
  EXPECT_EQ(Prompts().Records()[0].kind, common::PromptKind::StandardMessage);
  EXPECT_EQ(Prompts().Records()[0].text, common::GetMessage(34038));
  EXPECT_EQ(Prompts().Records()[0].options, common::mb::OK);
}

TEST_F(StatusMonitorTest, AbortAndClearErrorsReachTheHostThroughTheContext) {
  testing::TempDir dir;
  // The Status block with ERROR=1 sets MachineError on the host. A second dimension follows the
  // first so that an abort after the first executed object shows in the executed count.
  const std::string prg = dir.Write("err.prg",
                                    "BLOCK PartProgram\r\n PARTNAME=ERR-1\r\n"
                                    " BLOCK Status\r\n  TEXT=Probe crashed\r\n  ERROR=1\r\n END\r\n"
                                    " BLOCK Dimension\r\n  TYPE=1100\r\n  ID=D1\r\n  NOMINAL=1\r\n  MEASURED=1\r\n END\r\n"
                                    " BLOCK Dimension\r\n  TYPE=1100\r\n  ID=D2\r\n  NOMINAL=1\r\n  MEASURED=1\r\n END\r\n"
                                    "END\r\n");
  hostsim::RegisterHost();
  host_ = common::CreateObject(h::kProgId);
  host_->PutByName("ExecutionDelay", Variant(0));
  auto program = host_->Get(h::app::PartPrograms).ToObject()->Call(h::programs::Open, {Variant(prg), Variant("OFFLINE")}).ToObject();
  // The host is attached before Start, so the monitor's Abort and Clear reach it through the
  // context.
  context_->SetHost(host_);
  auto monitor = Start();
  FrmStatusMonitor* w = monitor->Window();

  QEventLoop loop;
  int executed = 0;
  int32_t termination = -1;
  std::string errorBeforeClear, errorAfterClear;
  // On the first executed object, the sink checks the running display, reads MachineError around a
  // Clear click, then clicks Abort. On the end of execution it records the termination code and
  // stops the loop.
  auto sink = std::make_shared<common::FunctionSink>([&](common::Dispatch&, common::DispId event, common::Args& a) {
    if (event == h::part_event::OnObjectExecuted2 && ++executed == 1) {
      EXPECT_TRUE(w->Running());
      EXPECT_EQ(Text(w->lblName), "ERR-1 ");
      errorBeforeClear = host_->GetByName("MachineError").ToString();
      w->cmdClear->click();
      errorAfterClear = host_->GetByName("MachineError").ToString();
      w->cmdAbort->click();
    } else if (event == h::part_event::OnEndExecution) {
      termination = common::Arg(a, 0).ToLong();
      loop.quit();
    }
  });
  program->Connect(sink);
  ASSERT_TRUE(program->Call(h::part::Execute).ToBool());
  // The single shot quits the loop after ten seconds if the end event never comes, so a hang fails
  // the checks instead of blocking.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();

  EXPECT_EQ(errorBeforeClear, "Probe crashed");
  EXPECT_EQ(errorAfterClear, "");
  // Clear arrives at the context as one command string, while Abort is only counted.
  EXPECT_EQ(context_->Commands(), std::vector<std::string>{"%&C"});
  EXPECT_EQ(context_->AbortCount(), 1);
  EXPECT_EQ(termination, h::termination::Aborted);
  EXPECT_EQ(executed, 1);  // nothing ran after the abort
  EXPECT_FALSE(w->Running());
  EXPECT_EQ(Text(w->lblCMM), common::GetMessage(status_msg::MachineReady) + " ");
}

}  // namespace
}  // namespace zephra::monitor
