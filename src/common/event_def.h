#pragma once
// Codes shared by every monitor and the shell's context manager. Messages go from the context to
// a monitor (`ProcessMessage(iEvent, vData)`); events go from a monitor to the context
// (`MonitorEventPost(lEvent, vEvent)`, vEvent an array indexed from 0). Plain constants, so both
// sides include this without linking each other.

#include <cstdint>

namespace zephra::common::events {

// Messages, context to monitor.
inline constexpr int16_t MsgReload = 0;        // only the status monitor reacts
inline constexpr int16_t MsgShow = 1;
inline constexpr int16_t MsgHide = 2;
inline constexpr int16_t MsgToggle = 3;
inline constexpr int16_t MsgHideShowMenu = 4;  // the context manager's own: hide a monitor, show the menu
inline constexpr int16_t MsgSetSlideShow = 255;  // [0] = slide-show path for the next run, or empty

// Events, monitor to context.
inline constexpr int16_t EventPartStatus = 2;     // [0] = status sub-code below
inline constexpr int16_t EventMonitorWindow = 8;  // [0] = window sub-code below, [1] = key or ProgID
inline constexpr int16_t EventMonitorError = 9;   // [0] = error number, [1] = source, [2] = text

// Sub-codes of EventPartStatus posted by the live monitor at the end of a run.
inline constexpr int32_t PartGood = 9;
inline constexpr int32_t PartCaution = 10;
inline constexpr int32_t PartReject = 11;

// Sub-codes of EventMonitorWindow.
inline constexpr int32_t WindowShown = 2;       // [1] = the monitor key
inline constexpr int32_t WindowHidden = 3;      // [1] = the monitor key
inline constexpr int32_t ShowShellRequest = 4;  // [1] = "ZEPMonitor.Monitor" (live), the key (status)

// The monitors' ProgIDs and the keys the shell creates them with.
inline constexpr const char* kLiveMonitorProgId = "ZEPMonitor.Monitor";
inline constexpr const char* kReportMonitorProgId = "ZEPReport.ReportMonitor";
inline constexpr const char* kLiveMonitorKey = "ShowMonitor0";
inline constexpr const char* kReportMonitorKey = "ShowMonitor2";

}  // namespace zephra::common::events
