#pragma once
// The editor's window tests: a temporary data home, English texts, scripted prompts, the host
// stand-in and a fresh main window per test; helpers to answer modal dialogs and to write part
// programs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <string>

#include "common/component_registry.h"
#include "common/host_interface.h"
#include "common/paths.h"
#include "common/program.h"
#include "editor/czep_editor.h"
#include "editor/editor_support.h"
#include "editor/form_main.h"
#include "graphics/graphics_components.h"
#include "hostsim/host_registration.h"
#include "support/scripted_prompts.h"
#include "support/temp_home.h"

namespace zephra::testing {

class EditorTest : public ScriptedPromptsTest {
 protected:
  void SetUp() override {
    home_ = std::make_unique<TempHome>();
    ScriptedPromptsTest::SetUp();
    common::SetCurrentProgram(common::ProgramKind::Editor);
    graphics::RegisterGraphicsComponents(false);
    hostsim::RegisterHost();
    editor::RegisterEditorComponents(false);
    editor::ResetEditorProcessState();
    host_ = common::CreateObject(common::host::kProgId);
    host_->PutByName("ExecutionDelay", common::Variant(int32_t{0}));
    editor::SetHostApplication(host_, host_->Get(common::host::app::PartPrograms).ToObject());
    form_ = std::make_unique<editor::FormMain>();
    form_->show();
  }
  void TearDown() override {
    form_.reset();
    QApplication::processEvents();
    try {
      host_->Call(common::host::app::Quit);
    } catch (...) {
    }
    host_.reset();
    editor::ResetEditorProcessState();
    ScriptedPromptsTest::TearDown();
    home_.reset();
  }

  editor::FormMain& Form() { return *form_; }
  const TempHome& Home() const { return *home_; }

  // Runs f on the modal dialog that the next call opens.
  static void WhenModal(std::function<void(QWidget*)> f) {
    QTimer::singleShot(0, [f] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w) {
        // The dialog is not up yet: try again.
        WhenModal(f);
        return;
      }
      f(w);
    });
  }

  // A text show with one slide at path, opened in the window.
  std::string OpenNewShow(const std::string& name = "show.zep") {
    const std::string path = Home().File(name);
    Form().SetWorkingFile(path);
    Form().OpenSlideShow();
    return path;
  }

  void Trigger(const char* action) {
    auto* a = Form().findChild<QAction*>(action);
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
  }

 private:
  std::unique_ptr<TempHome> home_;
  std::shared_ptr<common::Dispatch> host_;
  std::unique_ptr<editor::FormMain> form_;
};

// One Dimension block of a part program.
inline std::string Dim(int type, const std::string& id = "", const std::string& axis = "", double nominal = 10,
                       double measured = 10.01) {
  std::string b = "\tBLOCK Dimension\r\n\t\tTYPE=" + std::to_string(type) + "\r\n";
  if (!id.empty()) b += "\t\tID=" + id + "\r\n";
  if (!axis.empty()) b += "\t\tAXIS=" + axis + "\r\n";
  if (type != 1000 && type != 1001 && type != 1200 && type != 1201) {
    b += "\t\tNOMINAL=" + std::to_string(nominal) + "\r\n\t\tPLUSTOL=0.05\r\n\t\tMINUSTOL=0.05\r\n";
    b += "\t\tMEASURED=" + std::to_string(measured) + "\r\n";
  }
  return b + "\tEND\r\n";
}

inline std::string Program(const std::string& body) {
  return "BLOCK PartProgram\r\n\tPARTNAME=TEST\r\n" + body + "END\r\n";
}

}  // namespace zephra::testing
