#pragma once
// Stand-ins for the two outside components a status monitor works with: the monitor context
// ("HostSim.MonitorContext"), which creates monitors, tells them about the host's runs and takes
// their posts and machine commands, and the shared-data component "MlbCoreData.MlbCoreData",
// which accepts a connection only from a context that is alive in this process.
//
// The context is connected to the simulated host: the start and the end of every run of the
// host become part-status events (EventPartStatus) for the monitors that registered for them;
// AgentAbort aborts the host's run; CommandPostPriority hands the command to the host's machine
// ("%&C" clears its error state).

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/dispatch.h"

namespace zephra::hostsim {

inline constexpr const char* kMonitorContextProgId = "HostSim.MonitorContext";
inline constexpr const char* kMonitorContextClassId = "{2E7B4C19-6A3D-4F85-B0C2-9D1E5A7F3B64}";
inline constexpr const char* kCoreDataProgId = "MlbCoreData.MlbCoreData";
inline constexpr const char* kCoreDataClassId = "{7F3A1D62-C84E-4B09-A5E7-1B6C2D9E0F47}";

// Sub-codes of the part-status events the context sends to monitors (element 0).
namespace part_status {
inline constexpr int32_t Started = 0;    // [1] machine key, [2] part program name
inline constexpr int32_t Completed = 1;  // the run ended by itself
inline constexpr int32_t Aborted = 2;    // the run was aborted
}  // namespace part_status

namespace context_member {
inline constexpr common::DispId MachineKey = 1;
inline constexpr common::DispId CommonDataHandle = 2;
inline constexpr common::DispId CommonDataProcess = 3;
inline constexpr common::DispId Language = 4;
inline constexpr common::DispId UserKey = 5;
inline constexpr common::DispId MonitorRegisterEvents = 6;
inline constexpr common::DispId MonitorEventPost = 7;
inline constexpr common::DispId CommandPostPriority = 8;
inline constexpr common::DispId AgentAbort = 9;
// The stand-in's own, for the program that drives it.
inline constexpr common::DispId Host = 100;             // put: the host application to follow
inline constexpr common::DispId StartMonitor = 101;     // (ProgID, monitor key) -> Boolean
inline constexpr common::DispId SendMessage = 102;      // (monitor key, message code, data)
inline constexpr common::DispId TerminateMonitors = 103;
inline constexpr common::DispId Close = 104;            // ends the context: shared data refuses it
inline constexpr common::DispId RegisteredEvents = 105; // (monitor key) -> array of event codes
}  // namespace context_member

// Events the context fires to its own sinks.
namespace context_event {
inline constexpr common::DispId EventPosted = 1;     // (event code, data array) from MonitorEventPost
inline constexpr common::DispId CommandPosted = 2;   // (command text, accepted Boolean)
inline constexpr common::DispId AbortRequested = 3;  // (run aborted Boolean)
}  // namespace context_event

class MonitorContext : public common::DispatchObject<MonitorContext> {
 public:
  MonitorContext();
  ~MonitorContext() override;
  MonitorContext(const MonitorContext&) = delete;
  MonitorContext& operator=(const MonitorContext&) = delete;
  static const common::DispatchTable<MonitorContext>& Table();
  std::string TypeName() const override { return "MonitorContext"; }
  common::Variant Invoke(common::DispId id, common::InvokeKind kind, common::Args& args) override;

  void SetHost(std::shared_ptr<common::Dispatch> host);
  bool StartMonitor(const std::string& progId, const std::string& key);
  void SendMessage(const std::string& key, int16_t code, const common::Variant& data);
  void TerminateMonitors();
  void Close();

  int32_t Handle() const { return handle_; }
  bool Closed() const { return closed_; }
  std::string machineKey = "OFFLINE";
  std::string userKey;
  int32_t language = 0;  // 0: the host's language (1033 without a host)

  // What the monitors posted, oldest first: (event code, data).
  const std::vector<std::pair<int16_t, common::Variant>>& Posts() const { return posts_; }
  const std::vector<std::string>& Commands() const { return commands_; }
  int AbortCount() const { return aborts_; }
  std::shared_ptr<common::Dispatch> Monitor(const std::string& key) const;

  // The host's run events, turned into part-status events.
  void OnHostEvent(common::DispId event, common::Args& args);

 private:
  void RegisterEvents(const std::string& key, const common::Variant& codes);
  void Post(int16_t event, const common::Variant& data);
  bool CommandPost(const std::string& command);
  void Abort();
  int32_t LanguageId() const;
  void Disconnect();

  int32_t handle_;
  bool closed_ = false;
  std::shared_ptr<common::Dispatch> host_;
  std::shared_ptr<common::Dispatch> hostEvents_;
  int hostCookie_ = 0;
  std::map<std::string, std::shared_ptr<common::Dispatch>> monitors_;  // by upper-cased key
  std::map<std::string, std::set<int16_t>> registered_;                // by upper-cased key
  std::vector<std::pair<int16_t, common::Variant>> posts_;
  std::vector<std::string> commands_;
  int aborts_ = 0;
};

// The shared-data connection: Initialize(process, handle) is true for a context alive in this
// process with that handle.
class CoreData : public common::DispatchObject<CoreData> {
 public:
  static const common::DispatchTable<CoreData>& Table();
  std::string TypeName() const override { return "MlbCoreData"; }
  bool Initialize(int32_t process, int32_t handle);
  bool Connected() const { return connected_; }

 private:
  bool connected_ = false;
};

// The process id the context reports as CommonDataProcess.
int32_t CurrentProcessId();

// Registers "HostSim.MonitorContext" and "MlbCoreData.MlbCoreData" (and their class
// registrations).
void RegisterMonitorContext(bool writeClassHive = true);

}  // namespace zephra::hostsim
