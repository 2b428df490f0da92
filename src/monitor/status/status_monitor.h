#pragma once
// The status monitor component "ZEPMonitor.StatusMonitor": a small window that shows whether a
// part program runs, its name, start and elapsed time, with Abort and Clear Errors. Its context
// is an outside component richer than the shell's context manager: it names the machine, the
// user and the language, offers a shared-data connection, sends part-status events
// (ProcessEvent) and takes machine commands.

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/dispatch.h"
#include "monitor/status/frm_status_monitor.h"

namespace zephra::monitor {


inline constexpr const char* kStatusMonitorProgId = "ZEPMonitor.StatusMonitor";
inline constexpr const char* kStatusMonitorClassId = "{4D9A6E21-8B3C-4F70-9E15-C2A7D0B3F851}";
inline constexpr const char* kSharedDataProgId = "MlbCoreData.MlbCoreData";
// Below the context's user key.
inline constexpr const char* kStatusLayoutSubkey = "\\Layout\\VRDStatusMonitor";
// The machine command that clears the machine's errors.
inline constexpr const char* kClearErrorsCommand = "%&C";

namespace status_msg {
inline constexpr int32_t Help = 30008;
inline constexpr int32_t MachineRunning = 30038;
inline constexpr int32_t Caption = 30091;
inline constexpr int32_t PromptStart = 30092;
inline constexpr int32_t PromptName = 30093;
inline constexpr int32_t PromptElapsed = 30094;
inline constexpr int32_t Abort = 30095;
inline constexpr int32_t ClearErrors = 30096;
inline constexpr int32_t MachineIdle = 30097;
inline constexpr int32_t MachineReady = 30113;
inline constexpr int32_t PromptLastStart = 30136;
inline constexpr int32_t PromptLastElapsed = 30137;
inline constexpr int32_t PromptCMM = 30138;
inline constexpr int32_t PromptLastName = 30139;
}  // namespace status_msg

inline constexpr int32_t kHelpTopicStatusMonitor = 31008;

// Dispatch numbers of _StatusMonitor, in the interface's order.
namespace status_member {
inline constexpr common::DispId Initialize = 1;
inline constexpr common::DispId ShowShell = 2;
inline constexpr common::DispId SaveVisibleFlag = 3;
inline constexpr common::DispId FormClosing = 4;
inline constexpr common::DispId HideDisplay = 5;
inline constexpr common::DispId Context = 6;
inline constexpr common::DispId ProcessEvent = 7;
inline constexpr common::DispId ProcessMessage = 8;
inline constexpr common::DispId Terminate = 9;
inline constexpr common::DispId ClearErrors = 10;
inline constexpr common::DispId AbortPart = 11;
}  // namespace status_member

class StatusMonitor : public common::DispatchObject<StatusMonitor> {
 public:
  StatusMonitor();
  ~StatusMonitor() override;
  StatusMonitor(const StatusMonitor&) = delete;
  StatusMonitor& operator=(const StatusMonitor&) = delete;
  static const common::DispatchTable<StatusMonitor>& Table();
  std::string TypeName() const override { return "StatusMonitor"; }

  // The component interface.
  bool Initialize(const std::string& monitorInfVal, std::shared_ptr<common::Dispatch> context);
  void ShowShell();
  void SaveVisibleFlag(bool visible);
  void FormClosing(int16_t left, int16_t top, int16_t width, int16_t height);
  void HideDisplay(bool saveVisible);
  std::shared_ptr<common::Dispatch> Context() const { return context_; }
  void ProcessEvent(int16_t event, const common::Variant& data);
  void ProcessMessage(int16_t event, const common::Variant& data);
  void Terminate();
  void ClearErrors();
  void AbortPart();

  // State, for the tool and tests.
  FrmStatusMonitor* Window() const { return window_; }
  bool VisibleFlag() const { return visible_; }
  const std::string& DisplayName() const { return displayName_; }
  const std::string& MachineKey() const { return machineKey_; }
  const std::string& LayoutKey() const { return layoutKey_; }
  int16_t Left() const { return left_; }
  int16_t Top() const { return top_; }

 private:
  void ShowWindow();
  void CreateWindow();
  std::string ReadDisplayName() const;
  void WriteLayout(const std::string& name, const std::string& value) const;
  void Post(int16_t event, std::vector<common::Variant> data);

  std::shared_ptr<common::Dispatch> context_;
  std::shared_ptr<common::Dispatch> sharedData_;
  std::string key_;
  std::string machineKey_;
  std::string displayName_;
  std::string layoutKey_;
  int16_t left_ = 0;
  int16_t top_ = 6165;
  bool visible_ = false;
  QPointer<FrmStatusMonitor> window_;
};

// Registers "ZEPMonitor.StatusMonitor" with the component registry (and the class hive).
void RegisterStatusMonitorComponent(bool writeClassHive = true);

}  // namespace zephra::monitor
