#pragma once
// The shell's registry of monitors and, at the same time, the context object every monitor
// receives: monitors call back into it to have other monitors shown, to report their windows
// and to abort the run.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/dispatch.h"

namespace zephra::shell {

// The application state of the shell (public type of the shell).
enum class eSTATE : int32_t { Starting = 0, Login = 1, Running = 2, Dead = 3 };

// What the context manager needs from the shell around it.
struct ContextShell {
  // The active part program handed to each new monitor; the monitor may replace it.
  std::function<common::Variant()> activePartProgram;
  std::function<void(const common::Variant&)> setActivePartProgram;
  std::function<void()> showMainMenu;
  std::function<void()> agentAbort;
  // A monitor that could not be created at all (error 429: no such component, or its library
  // missing or broken), so the operator learns why a run goes without it.
  std::function<void(const common::AutomationError&)> creationFailed;
};

class CContextManager : public common::DispatchObject<CContextManager> {
 public:
  // Dispatch numbers, in the order of the interface.
  enum : common::DispId {
    kAppState = 1, kAppStateMsg, kCount, kAdd, kAgentAbort, kFind, kItem, kMonitorEventPost,
    kPostMonitorMessage, kRemove, kRemoveByKey, kTerminate
  };

  explicit CContextManager(ContextShell shell = {}) : shell_(std::move(shell)) {}
  std::string TypeName() const override { return "CContextManager"; }
  static const common::DispatchTable<CContextManager>& Table();

  eSTATE AppState() const { return appState_; }
  void SetAppState(eSTATE state) { appState_ = state; }
  const std::string& AppStateMsg() const { return appStateMsg_; }
  void SetAppStateMsg(std::string text) { appStateMsg_ = std::move(text); }
  int32_t Count() const { return static_cast<int32_t>(monitors_.size()); }

  // Creates a monitor by ProgID, initialises it with the active part program, this context and
  // the monitor key, and registers it under the ProgID (replacing and terminating one already
  // there). None when it cannot be created or does not initialise.
  std::shared_ptr<common::Dispatch> Add(const std::string& progId, const std::string& monitorKey);
  void AgentAbort();
  std::shared_ptr<common::Dispatch> Find(const std::string& key) const;
  // None when empty; error 9 for a position outside 1..Count otherwise.
  std::shared_ptr<common::Dispatch> Item(int16_t position) const;
  void MonitorEventPost(int32_t event, const common::Variant& data);
  void PostMonitorMessage(const std::string& progId, int16_t message, const std::string& text);
  void Remove(int16_t position);
  void RemoveByKey(const std::string& key);
  // Terminates and removes every monitor; failures are ignored.
  void Terminate();

  // The ProgIDs registered, in order (tests, the demo).
  std::vector<std::string> Keys() const;

 private:
  size_t IndexOf(const std::string& key) const;  // monitors_.size() when absent

  ContextShell shell_;
  eSTATE appState_ = eSTATE::Starting;
  std::string appStateMsg_;
  std::vector<std::pair<std::string, std::shared_ptr<common::Dispatch>>> monitors_;
};

}  // namespace zephra::shell
