#pragma once
// How the live monitor is created by programs that do not link it: its ProgID, its class
// identifier, and the component library in the program folder that serves it (named without
// the platform's suffix), which is loaded the first time the ProgID is created.

namespace zephra::monitor {

inline constexpr const char* kMonitorProgId = "ZEPMonitor.Monitor";
inline constexpr const char* kMonitorClassId = "{8C7E2A41-3B5D-4F1A-9E62-0D4C1B7A5E30}";
inline constexpr const char* kMonitorServer = "libzephra_monitor";

}  // namespace zephra::monitor
