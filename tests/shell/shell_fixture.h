#pragma once
// A shell of its own for each test: a temporary data home with a menu folder, the host
// stand-in, fake monitors registered under the monitors' ProgIDs, scripted prompts, and helpers
// that answer the shell's modal dialogs from the event loop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/component_registry.h"
#include "common/event_def.h"
#include "common/host_interface.h"
#include "common/paths.h"
#include "common/program.h"
#include "common/prompts.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "hostsim/host_registration.h"
#include "shell/menu/menu.h"
#include "shell/shell_app.h"
#include "shell/windows/form_main_menu.h"
#include "support/temp_home.h"

namespace zephra::testing {

using common::Args;
using common::Variant;

// What the fake monitors were told, in order: "Initialize ShowMonitor0", "Message 255 path",
// "Terminate".
struct MonitorLog {
  std::map<std::string, std::vector<std::string>> calls;  // by ProgID
  std::map<std::string, int> created;
  bool initializeResult = true;
  std::vector<std::string>& Of(const std::string& progId) { return calls[progId]; }
};
inline MonitorLog& Monitors() {
  static MonitorLog log;
  return log;
}

// A monitor that follows the contract and records what it is told; it lets go of its context
// when terminated, as a monitor does.
class FakeMonitor : public common::DispatchObject<FakeMonitor> {
 public:
  explicit FakeMonitor(std::string progId) : progId_(std::move(progId)) {}
  std::string TypeName() const override { return "FakeMonitor"; }
  static const common::DispatchTable<FakeMonitor>& Table() {
    static const auto table = [] {
      common::DispatchTable<FakeMonitor> t;
      t.Method(1, "Initialize", [](FakeMonitor& m, Args& a) {
        m.context_ = common::Arg(a, 1).IsObject() ? common::Arg(a, 1).ToObject() : nullptr;
        Monitors().Of(m.progId_).push_back("Initialize " + common::Arg(a, 2).ToString() +
                                           (common::Arg(a, 0).IsObject() ? " with program" : " without program"));
        return Variant(Monitors().initializeResult);
      });
      t.Method(2, "ProcessMessage", [](FakeMonitor& m, Args& a) {
        std::string line = "Message " + std::to_string(common::Arg(a, 0).ToLong());
        const Variant& data = common::Arg(a, 1);
        if (data.IsArray()) line += " [" + data.ToArray().at(0).ToString() + "]";
        Monitors().Of(m.progId_).push_back(line);
        return Variant();
      });
      t.Method(3, "Terminate", [](FakeMonitor& m, Args&) {
        Monitors().Of(m.progId_).push_back("Terminate");
        m.context_.reset();
        return Variant();
      });
      return t;
    }();
    return table;
  }

 private:
  std::string progId_;
  std::shared_ptr<common::Dispatch> context_;
};

inline void RegisterFakeMonitors() {
  for (const char* id : {common::events::kLiveMonitorProgId, common::events::kReportMonitorProgId}) {
    common::ComponentInfo info{id, "{00000000-0000-0000-0000-00000000000" + std::string(id[3] == 'M' ? "1" : "2") + "}", "fake", true};
    const std::string progId = id;
    common::ComponentRegistry::Instance().Register(info, [progId] {
      ++Monitors().created[progId];
      return std::make_shared<FakeMonitor>(progId);
    }, false);
  }
}

inline bool RunUntil(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Calls answer with the first visible top-level window of type T, from the event loop (the
// window is usually modal); gives up after a while.
template <class T>
void WhenShown(std::function<void(T*)> answer) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, answer] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
        timer->stop();
        timer->deleteLater();
        answer(t);
        return;
      }
    }
    if (++*tries > 400) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

inline void Click(QWidget* parent, const char* name) {
  auto* b = parent->findChild<QPushButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  b->click();
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    common::SetCurrentProgram(common::ProgramKind::Shell);
    common::SetLanguage(common::kLanguageEnglish);
    prompts_ = std::make_shared<common::ScriptedPrompts>();
    old_ = common::SetPrompts(prompts_);
    Monitors() = MonitorLog{};
    hostsim::RegisterHost();
    RegisterFakeMonitors();
    menuDir_ = common::JoinPath(home_.Path(), "Menu");
    common::MakeDirectories(menuDir_);
    common::RegEntry reg;
    reg.CreateKey("USER_ZEP");
    reg.OpenKey("USER_ZEP");
    reg.SetString("VRDRoot", menuDir_);
    reg.SetString("VRDMachine", "offline");
    // The same two programs serve every test: a short one and a second one.
    programA_ = home_.Write("parts/a.prg", Program("PART-A"));
    programB_ = home_.Write("parts/b.prg", Program("PART-B"));
  }
  void TearDown() override {
    shell::ShutDown();
    RunUntil([] { return false; }, 50);
    shell::ResetShell();
    QApplication::processEvents();
    common::SetPrompts(old_);
  }

  static std::string Program(const std::string& name) {
    return "BLOCK PartProgram\r\n\tPARTNAME=" + name +
           "\r\n\tSEED=1\r\n\tBLOCK Dimension\r\n\t\tTYPE=1100\r\n\t\tID=D1\r\n\t\tAXIS=D\r\n\t\tNOMINAL=10\r\n"
           "\t\tPLUSTOL=0.1\r\n\t\tMINUSTOL=0.1\r\n\tEND\r\nEND\r\n";
  }

  // A menu file with the given entries: "part:Caption:path" or "menu:Caption" (children follow
  // in the menu's block when given as "menu:Caption:child1,child2"); keep it simple: flat lists.
  void WriteMenu(const std::vector<std::pair<std::string, std::string>>& entries,
                 const std::vector<std::pair<std::string, std::string>>& subEntries = {}) {
    std::string text = "BLOCK MENU\r\n\tCAPTION=Main Menu\r\n\tGRAPHIC=\r\n";
    bool subDone = false;
    for (const auto& [caption, program] : entries) {
      text += "\tBLOCK SUBMENU\r\n\t\tCAPTION=" + caption + "\r\n";
      if (program == "MENU") {
        text += "\t\tMENUTYPE=MENU\r\n";
        if (!subDone) {
          for (const auto& [c, p] : subEntries) {
            text += "\t\tBLOCK SUBMENU\r\n\t\t\tCAPTION=" + c + "\r\n\t\t\tMENUTYPE=PART PROGRAM\r\n\t\t\tPROGRAMID=" + p +
                    "\r\n\t\tEND\r\n";
          }
          subDone = true;
        }
      } else {
        text += "\t\tMENUTYPE=PART PROGRAM\r\n\t\tPROGRAMID=" + program + "\r\n\t\tSLIDESHOW=/shows/" + caption + ".zep\r\n";
      }
      text += "\tEND\r\n";
    }
    text += "END\r\n";
    home_.Write("Menu/menu.cfg", text);
  }

  void SetSetting(const std::string& name, const std::string& value) {
    common::RegEntry reg;
    reg.OpenKey("USER_ZEP");
    reg.SetString(name, value);
  }

  shell::FormMainMenu* Start() {
    EXPECT_TRUE(shell::StartShell());
    shell::FormMainMenu* menu = shell::Shell().mainMenu;
    if (!menu) return nullptr;
    QApplication::processEvents();
    // The first connection check turns the light green and enables the buttons.
    menu->CheckHost();
    // Runs are quick in tests.
    shell::Shell().host->PutByName("ExecutionDelay", Variant(5));
    return menu;
  }

  static shell::MenuCell* Cell(shell::FormMainMenu* menu, int index) {
    return menu->findChild<shell::MenuCell*>(QStringLiteral("picButton_%1").arg(index));
  }

  common::ScriptedPrompts& Prompts() { return *prompts_; }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& r : prompts_->Records()) out.push_back(r.text);
    return out;
  }

  TempHome home_;
  std::string menuDir_;
  std::string programA_, programB_;
  std::shared_ptr<common::ScriptedPrompts> prompts_;
  std::shared_ptr<common::Prompts> old_;
};

}  // namespace zephra::testing
