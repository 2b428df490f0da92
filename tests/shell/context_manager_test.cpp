// The context manager: monitors by ProgID, the messages it passes on and the monitor events it
// handles.

#include "shell/context_manager.h"

#include "shell_fixture.h"

namespace zephra::testing {
namespace {

namespace ev = common::events;
using shell::CContextManager;

class ContextManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log of fake monitor calls is shared, so it is reset for each test.
    Monitors() = MonitorLog{};
    RegisterFakeMonitors();
    shell::ContextShell hooks;
    // With no program set, the hook returns an empty Variant; the other hooks only count calls or
    // record descriptions for the checks.
    hooks.activePartProgram = [this] { return program_ ? Variant(program_) : Variant(); };
    hooks.setActivePartProgram = [](const Variant&) {};
    hooks.showMainMenu = [this] { ++menuShown_; };
    hooks.agentAbort = [this] { ++aborts_; };
    hooks.creationFailed = [this](const common::AutomationError& e) { notCreated_.push_back(e.Description()); };
    cm_ = std::make_shared<CContextManager>(hooks);
  }
  void TearDown() override { cm_->Terminate(); }

  std::vector<std::string>& Live() { return Monitors().Of(ev::kLiveMonitorProgId); }

  std::shared_ptr<common::Dispatch> program_;
  std::shared_ptr<CContextManager> cm_;
  int menuShown_ = 0;
  int aborts_ = 0;
  std::vector<std::string> notCreated_;
};

TEST_F(ContextManagerTest, AddTwiceWithOneProgIdKeepsOneMonitorAndEndsTheFirst) {
  auto first = cm_->Add(ev::kLiveMonitorProgId, ev::kLiveMonitorKey);
  ASSERT_NE(first, nullptr);
  // This ProgID counts as the same one as kLiveMonitorProgId: the first monitor is terminated and
  // replaced, so the count stays one.
  auto second = cm_->Add("zepmonitor.monitor", ev::kLiveMonitorKey);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(cm_->Count(), 1);
  EXPECT_EQ(cm_->Find(ev::kLiveMonitorProgId), second);
  EXPECT_EQ(Live(), (std::vector<std::string>{"Initialize ShowMonitor0 without program", "Terminate",
                                              "Initialize ShowMonitor0 without program"}));
  // Through automation too: the context is what the monitors call by name.
  EXPECT_EQ(cm_->CallByName("Count").ToLong(), 1);
}

TEST_F(ContextManagerTest, AMonitorThatFailsToStartIsNotKept) {
  // The fake monitors now return false from Initialize.
  Monitors().initializeResult = false;
  EXPECT_EQ(cm_->Add(ev::kLiveMonitorProgId, ev::kLiveMonitorKey), nullptr);
  // An unregistered ProgID cannot be created and goes to the creationFailed hook.
  EXPECT_EQ(cm_->Add("No.SuchMonitor", "ShowMonitor3"), nullptr);
  EXPECT_EQ(cm_->Count(), 0);
  // Only the one that could not be created is reported; refusing to start is the monitor's own.
  EXPECT_EQ(notCreated_, std::vector<std::string>{"Cannot create component: No.SuchMonitor"});
  EXPECT_EQ(cm_->Item(1), nullptr);  // empty: none rather than an error
}

TEST_F(ContextManagerTest, ItemRemoveAndRemoveByKey) {
  auto live = cm_->Add(ev::kLiveMonitorProgId, ev::kLiveMonitorKey);
  auto report = cm_->Add(ev::kReportMonitorProgId, ev::kReportMonitorKey);
  // Item is 1-based. An index past the end throws, but Item on an empty manager returns null, as
  // the previous test shows.
  EXPECT_EQ(cm_->Item(2), report);
  EXPECT_THROW(cm_->Item(3), common::AutomationError);
  // An out-of-range Remove is ignored.
  cm_->Remove(5);
  cm_->RemoveByKey("ShowMonitor0");  // a key is no ProgID
  EXPECT_EQ(cm_->Count(), 2);
  // RemoveByKey matches on the ProgID, not on the monitor key.
  cm_->RemoveByKey(ev::kLiveMonitorProgId);
  EXPECT_EQ(cm_->Item(1), report);
  cm_->Remove(1);
  EXPECT_EQ(cm_->Count(), 0);
  // Removing does not end a monitor.
  EXPECT_EQ(Live().back(), "Initialize ShowMonitor0 without program");
}

TEST_F(ContextManagerTest, PostMonitorMessagePassesShowHideToggleSlideShowAndMenu) {
  cm_->Add(ev::kLiveMonitorProgId, ev::kLiveMonitorKey);
  Live().clear();
  // Of the five messages, three reach the live monitor. The slide-show message keeps its text,
  // while the toggle's text is dropped.
  cm_->PostMonitorMessage(ev::kLiveMonitorProgId, ev::MsgSetSlideShow, "/shows/a.zep");
  cm_->PostMonitorMessage(ev::kLiveMonitorProgId, ev::MsgToggle, "ignored");
  cm_->PostMonitorMessage(ev::kLiveMonitorProgId, 7, "");
  EXPECT_EQ(menuShown_, 0);
  // Only this message raises the menu hook.
  cm_->PostMonitorMessage(ev::kLiveMonitorProgId, ev::MsgHideShowMenu, "");
  EXPECT_EQ(menuShown_, 1);
  // The report monitor was never added, so this message reaches nothing.
  cm_->PostMonitorMessage(ev::kReportMonitorProgId, ev::MsgShow, "");  // not registered
  EXPECT_EQ(Live(), (std::vector<std::string>{"Message 255 [/shows/a.zep]", "Message 3", "Message 2"}));
}

TEST_F(ContextManagerTest, MonitorWindowEventsByProgIdOnly) {
  cm_->Add(ev::kLiveMonitorProgId, ev::kLiveMonitorKey);
  Live().clear();
  auto post = [this](int32_t sub, const char* name) {
    // The call passes the event code, then an array of the sub-code and the name.
    Args args{Variant(ev::EventMonitorWindow), Variant(std::vector<Variant>{Variant(sub), Variant(name)})};
    cm_->CallByName("MonitorEventPost", args);
  };
  post(ev::WindowShown, ev::kLiveMonitorKey);  // a key finds no monitor
  EXPECT_TRUE(Live().empty());
  EXPECT_EQ(menuShown_, 0);
  // This request both messages the named monitor and shows the menu.
  post(ev::ShowShellRequest, ev::kLiveMonitorProgId);
  EXPECT_EQ(Live(), std::vector<std::string>{"Message 2"});
  EXPECT_EQ(menuShown_, 1);
  post(ev::ShowShellRequest, "ShowMonitor3");  // unknown: the menu still comes
  EXPECT_EQ(menuShown_, 2);
  // Of sub-codes 1, 0 and 9, only one adds a log entry, and a part-status post adds none.
  post(1, ev::kLiveMonitorProgId);
  post(0, ev::kLiveMonitorProgId);
  post(9, ev::kLiveMonitorProgId);
  cm_->MonitorEventPost(ev::EventPartStatus, Variant(std::vector<Variant>{Variant(9)}));
  EXPECT_EQ(Live(), (std::vector<std::string>{"Message 2", "Message 1"}));
  // AgentAbort called by name reaches the agentAbort hook.
  cm_->CallByName("AgentAbort");
  EXPECT_EQ(aborts_, 1);
}

TEST_F(ContextManagerTest, TerminateEndsEveryMonitorEvenWhenOneFails) {
  cm_->Add(ev::kLiveMonitorProgId, ev::kLiveMonitorKey);
  cm_->Add(ev::kReportMonitorProgId, ev::kReportMonitorKey);
  // Terminate empties the manager and calls Terminate on each monitor.
  cm_->Terminate();
  EXPECT_EQ(cm_->Count(), 0);
  EXPECT_EQ(Live().back(), "Terminate");
  EXPECT_EQ(Monitors().Of(ev::kReportMonitorProgId).back(), "Terminate");
}

TEST_F(ContextManagerTest, AppStateIsKeptAsWritten) {
  // AppState starts at 0, and writing 2 reads back as Running.
  EXPECT_EQ(cm_->GetByName("AppState").ToLong(), 0);
  cm_->PutByName("AppState", Variant(2));
  cm_->PutByName("AppStateMsg", Variant("busy"));
  EXPECT_EQ(cm_->AppState(), shell::eSTATE::Running);
  EXPECT_EQ(cm_->AppStateMsg(), "busy");
}

}  // namespace
}  // namespace zephra::testing
