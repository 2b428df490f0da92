#pragma once
// "VRDEditor.CZEPEditor": the editor's automation entry. Initialize takes the host application;
// Display shows the editor for a part program and a slide-show file.

#include <memory>
#include <string>

#include "common/dispatch.h"

namespace zephra::editor {

class FormMain;

class CZEPEditor : public common::DispatchObject<CZEPEditor> {
 public:
  static constexpr const char* kProgId = "VRDEditor.CZEPEditor";
  static constexpr const char* kClassId = "{6A2F4C11-93D8-4B7E-9E25-0C7B5D3A81F4}";
  static constexpr common::DispId kInitialize = 1;
  static constexpr common::DispId kDisplay = 2;
  static const common::DispatchTable<CZEPEditor>& Table();
  std::string TypeName() const override { return "CZEPEditor"; }

  CZEPEditor();
  ~CZEPEditor() override;
  bool Initialize(std::shared_ptr<common::Dispatch> oQVXApp);
  void Display(const std::string& PPName, const std::string& WorkingFile);
  bool Initialized() const { return initialized_; }
  // The editor window this object owns.
  FormMain* Window() const { return form_; }

 private:
  FormMain* form_ = nullptr;
  bool initialized_ = false;
};

// Registers the editor's components ("VRDEditor.CZEPEditor" and "VRDEditor.CIconFormat"). Every
// object created shares the one editor window of the process.
void RegisterEditorComponents(bool writeClassHive = true);
// Takes the host's language for the editor's messages and help (English when the host cannot
// say).
void ApplyHostLanguage(const std::shared_ptr<common::Dispatch>& host);

}  // namespace zephra::editor
