// The entry point of the report monitor's component library (libzephra_report.so): programs
// that create "ZEPReport.ReportMonitor" without linking it load the library on the first
// creation and call this once. The class registration is the loading program's to write.

#include "common/component_registry.h"
#include "report/report_monitor.h"

extern "C" __attribute__((visibility("default"))) void zephra_register_components() {
  zephra::report::RegisterReportComponent(false);
}
