#pragma once
// The live slide-show monitor component "ZEPMonitor.Monitor": created by the shell's context
// manager with the host's part program, a context object and a monitor key; it sinks the part
// program's and the host application's events, keeps its settings (placement, visibility,
// colours, averaging) and reports to the context through MonitorEventPost. Its window is the
// controller CommonMonitor.

#include <cstdint>
#include <memory>
#include <string>

#include "common/dispatch.h"
#include "common/event_def.h"
#include "monitor/component_ids.h"
#include "monitor/common_monitor.h"

namespace zephra::monitor {

inline constexpr const char* kLayoutKey = "USER_ZEP\\Layout\\ZEPMonitor";

// Dispatch numbers of the component interface, in its order.
namespace member {
inline constexpr common::DispId Context = 1;
inline constexpr common::DispId Initialize = 2;
inline constexpr common::DispId ShowShell = 3;
inline constexpr common::DispId SaveVisibleFlag = 4;
inline constexpr common::DispId CancelPartProg = 5;
inline constexpr common::DispId FormClosing = 6;
inline constexpr common::DispId HideDisplay = 7;
inline constexpr common::DispId ProcessMessage = 8;
inline constexpr common::DispId Terminate = 9;
inline constexpr common::DispId SetQuarvexActive = 10;
inline constexpr common::DispId SignalError = 11;
}  // namespace member

class Monitor : public common::DispatchObject<Monitor>, public MonitorOwner {
 public:
  Monitor();
  ~Monitor() override;
  static const common::DispatchTable<Monitor>& Table();
  std::string TypeName() const override { return "Monitor"; }

  // The component interface.
  std::shared_ptr<common::Dispatch> Context() const override { return context_; }
  bool Initialize(std::shared_ptr<common::Dispatch> part, std::shared_ptr<common::Dispatch> context,
                  const std::string& monitorKey);
  void ShowShell() override;
  void SaveVisibleFlag(bool save);
  void CancelPartProg() override;
  void FormClosing(int16_t& left, int16_t& top, int16_t& width, int16_t& height) override;
  void HideDisplay(bool saveVisible) override;
  void ProcessMessage(int16_t event, const common::Variant& data);
  void Terminate();
  bool SetQuarvexActive() override;
  void SignalError(int32_t number, const std::string& source, const std::string& text) override;

  // The host's events.
  void OnStartExecution();
  void OnEndExecution(int32_t terminationType);
  void OnObjectExecuted2(common::Dispatch& command, int32_t arm);
  void OnOpenRemotePanelDialog2(int32_t dialogId, int32_t hwnd);

  // MonitorOwner.
  bool HasHostApplication() const override;
  void PostPartStatus(int32_t subCode) override;

  // State, for the tool and tests.
  CommonMonitor* Controller() const { return controller_.get(); }
  bool Running() const { return controller_ && controller_->Live().Running(); }
  bool VisibleFlag() const { return visible_; }
  const std::string& MonitorKey() const { return key_; }
  int32_t LastDialogWindow() const { return lastDialog_; }
  int32_t PanelWindow() const { return panel_; }
  int16_t Left() const { return left_; }
  int16_t Top() const { return top_; }
  int16_t Width() const { return width_; }
  int16_t Height() const { return height_; }

 private:
  void ShowWindow();
  void Post(int16_t event, std::vector<common::Variant> data);
  bool RaiseWindow(int32_t handle);
  void Disconnect();

  std::shared_ptr<common::Dispatch> part_;
  std::shared_ptr<common::Dispatch> appEvents_;
  std::shared_ptr<common::Dispatch> context_;
  int partCookie_ = 0;
  int appCookie_ = 0;
  std::string key_;
  std::string displayName_;
  int16_t left_ = 0, top_ = 6165, width_ = 3900, height_ = 2835;
  bool visible_ = false;
  int32_t lastDialog_ = 0;
  int32_t panel_ = 0;
  std::shared_ptr<CommonMonitor> controller_;
};

// Registers "ZEPMonitor.Monitor" with the component registry (and the class hive).
void RegisterMonitorComponent(bool writeClassHive = true);

}  // namespace zephra::monitor
