// The machine's error state and abort in the host, and the stand-ins of the status monitor's
// outside context and shared-data component.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "common/component_registry.h"
#include "hostsim/monitor_context.h"
#include "host_fixture.h"

namespace zephra::testing {
namespace {

// The erroring status comes before an ordinary status, so the tests can show that the later status
// keeps the machine error. All three tests in this file run this program.
const char* const kFaulty =
    "BLOCK PartProgram\n\tPARTNAME=FAULTY\n"
    "\tBLOCK Status\n\t\tTEXT=Probe crashed\n\t\tERROR=1\n\tEND\n"
    "\tBLOCK Status\n\t\tTEXT=Probe T1 selected\n\tEND\n"
    "\tBLOCK Command\n\t\tTYPE=1\n\tEND\n"
    "END\n";

class MachineTest : public HostTest {};

// Before any error the label shows message 34036. The run sets MachineError to the erroring status
// text. PostCommand with "%&X" returns false and keeps the error, while "%&C" clears it and the
// label shows message 34036 again.
TEST_F(MachineTest, AnErrorMessageSetsTheMachineErrorUntilClearCommand) {
  host->Put(h::app::Visible, Variant(true));
  QLabel* label = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "frmHost" && w->isVisible()) label = w->findChild<QLabel*>("lblError");
  }
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text().toStdString(), common::GetMessage(34036));

  auto program = OpenText(kFaulty);
  EventLog log;
  log.Attach(host, program);
  RunToEnd(program, log);
  EXPECT_EQ(host->GetByName("MachineError").ToString(), "Probe crashed");  // a later status keeps it
  // Lets the host window's label catch up with the machine error.
  Spin(5);
  EXPECT_EQ(label->text().toStdString(), "Machine error: Probe crashed");
  // Saves a picture of the host window in the working directory.
  label->window()->grab().save("host_machine_error.png");  // for a person to look at

  EXPECT_FALSE(host->CallByName("PostCommand", {Variant("%&X")}).ToBool());
  EXPECT_EQ(host->GetByName("MachineError").ToString(), "Probe crashed");
  EXPECT_TRUE(host->CallByName("PostCommand", {Variant("%&C")}).ToBool());
  EXPECT_EQ(host->GetByName("MachineError").ToString(), "");
  Spin(5);
  EXPECT_EQ(label->text().toStdString(), common::GetMessage(34036));
  host->Put(h::app::Visible, Variant(false));
}

// AbortRun returns false while no run is under way. Called from the first part.Executed2 event it
// returns true, no further Executed2 event follows, and the log ends with "part.End 1".
TEST_F(MachineTest, AbortRunEndsTheRunUnderWayOnly) {
  EXPECT_FALSE(host->CallByName("AbortRun").ToBool());
  auto program = OpenText(kFaulty);
  EventLog log;
  log.Attach(host, program);
  log.onEvent = [&](const std::string& line, Args&) {
    if (line.rfind("part.Executed2", 0) == 0 && log.Count("part.Executed2") == 1) {
      EXPECT_TRUE(host->CallByName("AbortRun").ToBool());
    }
  };
  RunToEnd(program, log);
  EXPECT_EQ(log.Count("part.Executed2"), 1);
  EXPECT_EQ(log.Lines().back(), "part.End 1");
}

// A monitor that records the events it is given.
class RecordingMonitor : public common::DispatchObject<RecordingMonitor> {
 public:
  // The table is built once, on first use. Initialize registers event 2 through the context passed
  // as its second argument, unless registers is false, and returns accepts. ProcessEvent records
  // the event number followed by its array values, separated by spaces.
  static const common::DispatchTable<RecordingMonitor>& Table() {
    static const common::DispatchTable<RecordingMonitor> t = [] {
      common::DispatchTable<RecordingMonitor> t;
      t.Method(1, "Initialize", [](RecordingMonitor& m, Args& a) {
        auto context = common::Arg(a, 1).ToObject();
        if (m.registers) {
          context->CallByName("MonitorRegisterEvents", {common::Arg(a, 0), Variant(std::vector<Variant>{Variant(2)})});
        }
        return Variant(m.accepts);
      });
      t.Method(2, "ProcessEvent", [](RecordingMonitor& m, Args& a) {
        std::string line = common::Arg(a, 0).ToString();
        for (const Variant& v : common::Arg(a, 1).ToArray()) line += " " + v.ToString();
        m.events.push_back(line);
        return Variant();
      });
      t.Method(3, "Terminate", [](RecordingMonitor& m, Args&) {
        ++m.terminated;
        return Variant();
      });
      return t;
    }();
    return t;
  }
  std::string TypeName() const override { return "RecordingMonitor"; }
  // registers and accepts steer Initialize; terminated and events record what the context did with
  // the monitor.
  bool registers = true;
  bool accepts = true;
  int terminated = 0;
  std::vector<std::string> events;
};

// Three monitors are registered as components under test ids, and each factory returns the same
// object so its records can be read afterwards. The refusing monitor fails StartMonitor, and no
// monitor is found for key3 afterwards. The events of both runs build up in registered->events,
// which are never cleared. Each run adds a pair that starts with "2 0"; the second event ends in 1
// after the full run and in 2 after the aborted one.
TEST_F(MachineTest, TheContextTurnsRunsIntoPartStatusEventsForRegisteredMonitors) {
  auto registered = std::make_shared<RecordingMonitor>();
  auto silent = std::make_shared<RecordingMonitor>();
  silent->registers = false;
  auto refusing = std::make_shared<RecordingMonitor>();
  refusing->accepts = false;
  auto& registry = common::ComponentRegistry::Instance();
  for (auto& [id, object] : {std::pair<const char*, std::shared_ptr<RecordingMonitor>>{"Test.Registered", registered},
                             {"Test.Silent", silent}, {"Test.Refusing", refusing}}) {
    registry.Register({id, "", "", true}, [o = object] { return o; }, false);
  }
  hostsim::RegisterMonitorContext(false);
  auto context = std::make_shared<hostsim::MonitorContext>();
  context->machineKey = "CMM7";
  // The context is given its host before any monitor starts.
  context->SetHost(host);
  EXPECT_TRUE(context->StartMonitor("Test.Registered", "Key1"));
  EXPECT_TRUE(context->StartMonitor("Test.Silent", "Key2"));
  EXPECT_FALSE(context->StartMonitor("Test.Refusing", "Key3"));
  EXPECT_EQ(context->Monitor("key3"), nullptr);

  auto program = OpenText(kFaulty, "faulty.prg");
  EventLog log;
  log.Attach(host, program);
  RunToEnd(program, log);
  log.Clear();
  // In the second run, AgentAbort is called on every part.Executed2 event, yet AbortCount ends at
  // 1.
  log.onEvent = [&](const std::string& line, Args&) {
    if (line.rfind("part.Executed2", 0) == 0) context->CallByName("AgentAbort");
  };
  RunToEnd(program, log);
  EXPECT_EQ(registered->events,
            (std::vector<std::string>{"2 0 CMM7 FAULTY", "2 1 CMM7 FAULTY", "2 0 CMM7 FAULTY", "2 2 CMM7 FAULTY"}));
  EXPECT_TRUE(silent->events.empty());
  EXPECT_EQ(context->AbortCount(), 1);

  // The shared data accepts a live context of this process only.
  auto data = common::CreateObject(hostsim::kCoreDataProgId);
  // The shared data accepts this process's id with the live context's handle. Another id is
  // refused, and so is the same handle once the context is closed.
  const Variant pid(hostsim::CurrentProcessId());
  EXPECT_TRUE(data->CallByName("Initialize", {pid, context->GetByName("CommonDataHandle")}).ToBool());
  EXPECT_FALSE(data->CallByName("Initialize", {Variant(hostsim::CurrentProcessId() + 1),
                                               context->GetByName("CommonDataHandle")}).ToBool());
  const Variant handle = context->GetByName("CommonDataHandle");
  // Close calls Terminate on the registered monitor once; afterwards reading the context's
  // properties throws.
  context->Close();
  EXPECT_EQ(registered->terminated, 1);
  EXPECT_FALSE(data->CallByName("Initialize", {pid, handle}).ToBool());
  EXPECT_THROW(context->GetByName("MachineKey"), common::AutomationError);
  // Removes the test ids so that no later test can create these monitors.
  for (const char* id : {"Test.Registered", "Test.Silent", "Test.Refusing"}) registry.Unregister(id);
}

}  // namespace
}  // namespace zephra::testing
