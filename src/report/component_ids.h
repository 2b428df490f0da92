#pragma once
// How the report monitor is created by programs that do not link it: its ProgID, its class
// identifier, and the component library in the program folder that serves it (named without
// the platform's suffix), which is loaded the first time the ProgID is created.

namespace zephra::report {

inline constexpr const char* kReportProgId = "ZEPReport.ReportMonitor";
inline constexpr const char* kReportClassId = "{4D2B9F17-6A3E-4C58-B1D0-7E9A3C5F2B84}";
inline constexpr const char* kReportServer = "libzephra_report";

}  // namespace zephra::report
