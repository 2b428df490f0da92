/*
 * Registers the monitor server's components in one call: monitor, status monitor, property
 * components and icon format, passing the same class-hive flag to each.
 */
#include "monitor_server.h"

#include "common/program.h"
#include "document/icon_format.h"
#include "monitor/monitor.h"
#include "monitor/properties/property_page.h"
#include "monitor/status/status_monitor.h"

namespace zephra::monitor {

void RegisterMonitorServer(bool writeClassHive) {
  RegisterMonitorComponent(writeClassHive);
  RegisterStatusMonitorComponent(writeClassHive);
  RegisterPropertyComponents(writeClassHive);
  document::RegisterIconFormatComponent(common::ProgramKind::Monitor, writeClassHive);
}

}  // namespace zephra::monitor
