#pragma once
// The monitor server's two configuration components for other programs:
// "ZEPMonitor.PropertyPage" (EditProperties: the live monitor's colours, full-screen mode and
// printing, for the manager) and "ZEPMonitor.EditPIF" (EditPIF: the slide-show entry of a part
// information file, for outside programs).

#include <QPointer>
#include <memory>
#include <string>

#include "common/dispatch.h"
#include "monitor/properties/frm_properties.h"

namespace zephra::monitor {


inline constexpr const char* kPropertyPageProgId = "ZEPMonitor.PropertyPage";
inline constexpr const char* kPropertyPageClassId = "{A3C5E7F9-1B2D-4E6F-8A0C-3D5F7B9E1C24}";
inline constexpr const char* kEditPifProgId = "ZEPMonitor.EditPIF";
inline constexpr const char* kEditPifClassId = "{B4D6F8A0-2C3E-4F70-9B1D-4E6A8C0F2D35}";

class PropertyPage : public common::DispatchObject<PropertyPage> {
 public:
  static const common::DispatchTable<PropertyPage>& Table();
  std::string TypeName() const override { return "PropertyPage"; }

  // Shows the page for the monitor key without waiting for it; errors are ignored.
  void EditProperties(const std::string& monitorKey, int32_t language);
  // The page last shown, while it is open.
  FrmProperties* Window() const { return window_; }

 private:
  QPointer<FrmProperties> window_;
};

class EditPIF : public common::DispatchObject<EditPIF> {
 public:
  static const common::DispatchTable<EditPIF>& Table();
  std::string TypeName() const override { return "EditPIF"; }

  // Opens the slide-show setup for the file modally. dir is kept and not used.
  void Edit(const std::string& dir, const std::string& pif, int32_t language);
  const std::string& Directory() const { return dir_; }

 private:
  std::string dir_;
};

// Registers both components with the component registry (and the class hive).
void RegisterPropertyComponents(bool writeClassHive = true);

}  // namespace zephra::monitor
