// The entry point of the monitor component library (libzephra_monitor.so): programs that create
// the monitor server's components by ProgID without linking it load the library on the first
// creation and call this once. The class registrations are the loading program's to write.

#include "common/component_registry.h"
#include "monitor/monitor_server.h"

extern "C" __attribute__((visibility("default"))) void zephra_register_components() {
  zephra::monitor::RegisterMonitorServer(false);
}
