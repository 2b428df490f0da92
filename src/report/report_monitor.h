#pragma once
// The report monitor component "ZEPReport.ReportMonitor": the text report of the running part
// program, one line per measured axis in fixed-pitch columns, shown in frmMain and printed. It
// follows the same contract with the shell's context manager as the live monitor.

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>

#include "common/dispatch.h"
#include "common/event_def.h"
#include "report/component_ids.h"
#include "report/windows/frm_main.h"

namespace zephra::report {


inline constexpr const char* kReportLayoutKey = "USER_ZEP\\Layout\\ZEPReport";

namespace member {
inline constexpr common::DispId LoadDefaultLanguage = 1;
inline constexpr common::DispId Initialize = 2;
inline constexpr common::DispId Terminate = 3;
inline constexpr common::DispId FormClosing = 4;
inline constexpr common::DispId HideDisplay = 5;
inline constexpr common::DispId ProcessEvent = 6;
inline constexpr common::DispId ProcessMessage = 7;
}  // namespace member

class ReportMonitor : public common::DispatchObject<ReportMonitor> {
 public:
  ReportMonitor();
  ~ReportMonitor() override;
  static const common::DispatchTable<ReportMonitor>& Table();
  std::string TypeName() const override { return "ReportMonitor"; }

  void LoadDefaultLanguage();
  bool Initialize(std::shared_ptr<common::Dispatch> part, std::shared_ptr<common::Dispatch> context,
                  const std::string& monitorKey);
  void Terminate();
  void FormClosing(int16_t& left, int16_t& top, int16_t& width, int16_t& height);
  void HideDisplay(bool saveVisible);
  void ProcessEvent(int16_t, const common::Variant&) {}
  void ProcessMessage(int16_t event, const common::Variant& data);

  // The host's events.
  void OnStartExecution();
  void OnObjectExecuted2(common::Dispatch& command);

  FrmMain* Window() const { return window_; }
  bool VisibleFlag() const { return visible_; }
  const std::string& MonitorKey() const { return key_; }

 private:
  void Show();
  void Disconnect();

  std::shared_ptr<common::Dispatch> part_;
  std::shared_ptr<common::Dispatch> context_;
  int partCookie_ = 0;
  std::string key_;
  int16_t left_ = 0, top_ = 6165, width_ = 3900, height_ = 2835;
  bool visible_ = false;
  QPointer<FrmMain> window_;
};

void RegisterReportComponent(bool writeClassHive = true);

}  // namespace zephra::report
