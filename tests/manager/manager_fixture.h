#pragma once
// The manager's window tests: a fresh data home, English messages, scripted prompts, the host
// stand-in and the picture library registered, and helpers that act on modal dialogs as they
// open and save what a window shows as PNG for a person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "common/component_registry.h"
#include "common/program.h"
#include "common/prompts.h"
#include "common/reg_entry.h"
#include "common/default_settings.h"
#include "common/string_res.h"
#include "graphics/graphics_components.h"
#include "hostsim/host_application.h"
#include "hostsim/host_registration.h"
#include "manager/manager_app.h"
#include "manager/settings/zep_registry.h"
#include "manager/windows/form_main.h"
#include "support/temp_home.h"

namespace zephra::testing {

// Runs fn on the next modal dialog of type T once it is shown (it is shown modally by code the
// test calls right after). Fails the test when none comes within ten seconds.
template <class T>
void WhenShown(std::function<void(T&)> fn) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(15);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, fn] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
      timer->stop();
      timer->deleteLater();
      fn(*dialog);
      return;
    }
    if (clock->elapsed() > 10000) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "the dialog " << T::staticMetaObject.className() << " did not open";
    }
  });
  timer->start();
}

template <class W = QWidget>
W* Child(QWidget& parent, const char* name) {
  W* w = parent.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

inline void Click(QWidget& parent, const char* name) {
  auto* b = Child<QPushButton>(parent, name);
  if (b) QTest::mouseClick(b, Qt::LeftButton);
}

inline void Type(QWidget& parent, const char* name, const QString& text) {
  auto* box = Child<QLineEdit>(parent, name);
  if (!box) return;
  box->setFocus();
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, text);
}

// Where the tests leave their screenshots: build/tests/manager/.
inline std::string ShotPath(const std::string& name) {
  const std::string dir = std::string(ZEPHRA_SHOT_DIR);
  std::filesystem::create_directories(dir);
  return dir + "/" + name + ".png";
}

inline void SaveShot(QWidget& window, const std::string& name) {
  window.grab().save(QString::fromStdString(ShotPath(name)));
}

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    common::SetCurrentProgram(common::ProgramKind::Manager);
    common::SetLanguage(common::kLanguageEnglish);
    prompts_ = std::make_shared<common::ScriptedPrompts>();
    old_ = common::SetPrompts(prompts_);
    hostsim::RegisterHost();
    graphics::RegisterGraphicsComponents();
    manager::RegisterManagerProgramComponents();
    manager::ResetManager();
    manager::ZEPRegistry::Instance() = manager::ZEPRegistry();
  }
  void TearDown() override {
    if (manager::FormMain* w = manager::Manager().main) {
      prompts_->AnswerButton(common::answer::No);
      w->close();
      delete w;
    }
    manager::ShutDown();
    manager::ResetManager();
    QApplication::processEvents();
    common::SetPrompts(old_);
  }

  // Starts the manager as the program does, without the one-instance socket.
  manager::FormMain& Start() {
    EXPECT_TRUE(manager::StartManager());
    manager::FormMain* w = manager::Manager().main;
    EXPECT_NE(w, nullptr);
    return *w;
  }

  common::ScriptedPrompts& Prompts() { return *prompts_; }
  std::string Home(const std::string& name = "") const { return name.empty() ? home.Path() : home.File(name); }
  static std::string UserValue(const std::string& name) {
    common::RegEntry reg;
    reg.OpenKey(common::kUserKey);
    return reg.GetString(name);
  }
  // The texts of the prompts shown so far, one a line.
  std::string PromptTexts() const {
    std::string out;
    for (const auto& r : prompts_->Records()) out += r.title + ": " + r.text + "\n";
    return out;
  }

  TempHome home;

 private:
  std::shared_ptr<common::ScriptedPrompts> prompts_;
  std::shared_ptr<common::Prompts> old_;
};

}  // namespace zephra::testing
