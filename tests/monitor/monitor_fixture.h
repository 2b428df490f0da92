#pragma once
// The shell's side of the monitors for window tests: a host stand-in of its own, a context that
// records what the monitors post, small part programs and slide shows written on the fly.

#include <QApplication>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "common/component_registry.h"
#include "common/default_settings.h"
#include "common/event_def.h"
#include "common/host_startup.h"
#include "common/reg_entry.h"
#include "document/icon_format.h"
#include "graphics/graphics_components.h"
#include "hostsim/host_fixture.h"
#include "monitor/monitor.h"
#include "report/report_monitor.h"
#include "support/scripted_prompts.h"

namespace zephra::testing {

namespace ev = common::events;

// Records MonitorEventPost as "CODE A B ..." and counts AgentAbort and PostMonitorMessage.
class RecordingContext : public common::DispatchObject<RecordingContext> {
 public:
  static const common::DispatchTable<RecordingContext>& Table() {
    static const common::DispatchTable<RecordingContext> table = [] {
      common::DispatchTable<RecordingContext> t;
      t.Method(1, "MonitorEventPost", [](RecordingContext& c, Args& a) {
        std::string line = std::to_string(common::Arg(a, 0).ToInt());
        if (common::Arg(a, 1).IsArray()) {
          for (const Variant& v : common::Arg(a, 1).ToArray()) line += " " + v.ToString();
        }
        c.events.push_back(line);
        return Variant();
      });
      t.Method(2, "AgentAbort", [](RecordingContext& c, Args&) {
        ++c.aborts;
        return Variant();
      });
      t.Method(3, "PostMonitorMessage", [](RecordingContext& c, Args& a) {
        c.messages.push_back(common::Arg(a, 0).ToString() + " " + common::Arg(a, 1).ToString());
        return Variant();
      });
      return t;
    }();
    return table;
  }
  std::string TypeName() const override { return "RecordingContext"; }
  size_t Count(const std::string& line) const {
    size_t n = 0;
    for (const auto& e : events) n += e == line;
    return n;
  }
  std::vector<std::string> events;
  std::vector<std::string> messages;
  int aborts = 0;
};

// A single dimension ID with the measured value; the icon FEAT has a value on axis D.
inline std::string Dim(const std::string& id, double measured, double tol = 0.1) {
  return "\tBLOCK Dimension\n\t\tTYPE=1100\n\t\tID=" + id + "\n\t\tAXIS=D\n\t\tNOMINAL=10\n\t\tPLUSTOL=" +
         std::to_string(tol) + "\n\t\tMINUSTOL=" + std::to_string(tol) + "\n\t\tMEASURED=" + std::to_string(measured) +
         "\n\tEND\n";
}

inline std::string ProgramText(const std::string& body) {
  return "BLOCK PartProgram\n\tPARTNAME=PART-1\n\tREVISION=A\n\tSERIAL=7\n" + body + "END\n";
}

// One icon of one value (axis D) for a feature, at a place in thousandths.
inline std::string IconText(const std::string& feature, int left, int top) {
  return "\t\tBLOCK Icon\n\t\t\tFEATURENAME=" + feature + "\n\t\t\tDIMENSIONTYPE=9\n\t\t\tLEFT=" + std::to_string(left) +
         "\n\t\t\tTOP=" + std::to_string(top) +
         "\n\t\t\tDISPLAYDIGITS=3\n\t\t\tBLOCK Value\n\t\t\t\tTYPE=DA\n\t\t\t\tAXISLETTER=D\n\t\t\t\tSYMBOL=1\n"
         "\t\t\t\tCOLUMN=4\n\t\t\t\tPERCENTAGE=0.8\n\t\t\t\tFORMAT=3\n\t\t\tEND\n\t\tEND\n";
}

// A show with one slide per feature list entry (each slide one icon per feature named).
inline std::string ShowText(const std::string& name, const std::vector<std::vector<std::string>>& slides) {
  std::string s = "BLOCK SlideShow\n\tNAME=" + name + "\n";
  int n = 0;
  for (const auto& features : slides) {
    s += "\tBLOCK Slide\n\t\tNAME=Slide " + std::to_string(++n) + "\n\t\tENABLED=True\n";
    int left = 50;
    for (const auto& f : features) {
      s += IconText(f, left, 100);
      left += 300;
    }
    s += "\tEND\n";
  }
  return s + "END\n";
}

class MonitorTest : public ScriptedPromptsTest {
 protected:
  void SetUp() override {
    ScriptedPromptsTest::SetUp();
    graphics::RegisterGraphicsComponents(false);
    document::RegisterIconFormatComponent(common::ProgramKind::Monitor, false);
    monitor::RegisterMonitorComponent(false);
    report::RegisterReportComponent(false);
    hostsim::RegisterHost();
    common::EnsureHostStartupOptions(h::kOfflineMachine);
    host = common::CreateObject(h::kProgId);
    host->PutByName("ExecutionDelay", Variant(0));
    programs = host->Get(h::app::PartPrograms).ToObject();
    context = std::make_shared<RecordingContext>();
    // A window large enough to read in the pictures the tests leave.
    Set("USER_ZEP\\Layout\\ZEPMonitor", "Position", "0|0|12000|8400");
  }
  void TearDown() override {
    for (auto& m : monitors) {
      try {
        m->CallByName("Terminate");
      } catch (const common::AutomationError&) {
      }
    }
    monitors.clear();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    try {
      host->Call(h::app::Quit);
    } catch (const common::AutomationError&) {
    }
    ScriptedPromptsTest::TearDown();
  }

  void Set(const std::string& key, const std::string& name, const std::string& value) {
    common::RegEntry reg;
    reg.CreateKey(key);
    reg.OpenKey(key);
    reg.SetString(name, value);
  }
  std::string Get(const std::string& key, const std::string& name) {
    common::RegEntry reg;
    if (!reg.TestKey(key)) return "<no key>";
    reg.OpenKey(key);
    return reg.GetString(name);
  }
  // A history folder as the default history.
  std::string UseHistoryFolder(const std::string& name = "hist") {
    const std::string dir = home.Path() + "/" + name;
    std::filesystem::create_directories(dir);
    Set(common::kUserKey, "HistoryDirectory", dir);
    return dir;
  }

  std::shared_ptr<Dispatch> OpenProgram(const std::string& body, const std::string& name = "p.prg") {
    program = programs->Call(h::programs::Open, {Variant(home.Write(name, ProgramText(body))), Variant("OFFLINE")})
                  .ToObject();
    return program;
  }

  std::shared_ptr<monitor::Monitor> CreateLive(const std::string& key = ev::kLiveMonitorKey) {
    auto d = common::CreateObject(ev::kLiveMonitorProgId);
    monitors.push_back(d);
    EXPECT_TRUE(d->CallByName("Initialize", {Variant(program), Variant(context), Variant(key)}).ToBool());
    return std::dynamic_pointer_cast<monitor::Monitor>(d);
  }

  // One run of the program with the show (empty for none); answers prompts with button 1.
  void Run(const std::shared_ptr<Dispatch>& live, const std::string& show) {
    live->CallByName("ProcessMessage", {Variant(ev::MsgSetSlideShow), Variant(std::vector<Variant>{Variant(show)})});
    bool ended = false;
    auto sink = std::make_shared<common::FunctionSink>([&](Dispatch&, common::DispId id, Args&) {
      if (id == h::part_event::OnEndExecution) ended = true;
    });
    const int cookie = program->Connect(sink);
    ASSERT_TRUE(program->Call(h::part::Execute).ToBool());
    ASSERT_TRUE(RunUntil([&] { return ended; }));
    program->Disconnect(cookie);
    QApplication::processEvents();
  }

  monitor::CommonMonitor& Controller(const std::shared_ptr<monitor::Monitor>& m) { return *m->Controller(); }
  monitor::MonitorForm& Window(const std::shared_ptr<monitor::Monitor>& m) { return *m->Controller()->Window(); }

  TempHome home;
  std::shared_ptr<Dispatch> host;
  std::shared_ptr<Dispatch> programs;
  std::shared_ptr<Dispatch> program;
  std::shared_ptr<RecordingContext> context;
  std::vector<std::shared_ptr<Dispatch>> monitors;
};

// Where window tests leave their pictures for a person to look at.
inline std::string ScreenshotPath(const std::string& name) {
  const std::string dir = ZEPHRA_SCREENSHOT_DIR;
  std::filesystem::create_directories(dir);
  return dir + "/" + name;
}

}  // namespace zephra::testing
