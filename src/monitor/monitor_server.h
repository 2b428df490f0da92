#pragma once
// The whole component server ZEPMonitor in one call: every public class it serves, registered
// with the component registry (and the class hive) under the server's name and the class name.

namespace zephra::monitor {

// "ZEPMonitor.Monitor", "ZEPMonitor.StatusMonitor", "ZEPMonitor.PropertyPage",
// "ZEPMonitor.EditPIF" and "ZEPMonitor.CIconFormat".
void RegisterMonitorServer(bool writeClassHive = true);

}  // namespace zephra::monitor
