/*
 * Serves CContextManager to dispatch callers through a table of named, numbered properties and
 * methods, and keeps monitors as an ordered list of (ProgID, object) pairs. Key lookups are
 * case-insensitive linear scans through IndexOf, while Item and Remove take positions starting at
 * 1. Add creates the object by ProgID, passes this same manager to the object's Initialize, and
 * registers it only when Initialize returns true. Monitors call back into the manager to show or
 * hide one another and to ask for the main menu. Those requests reach the shell only through the
 * ContextShell callbacks, each checked for emptiness before it is called.
 */
#include "shell/context_manager.h"

#include "common/automation_error.h"
#include "common/component_registry.h"
#include "common/event_def.h"
#include "common/text.h"

namespace zephra::shell {

using common::Args;
using common::Variant;
namespace ev = common::events;

const common::DispatchTable<CContextManager>& CContextManager::Table() {
  // The table is built once, on the first call, by the static's initialiser.
  static const auto table = [] {
    common::DispatchTable<CContextManager> t;
    // The long is cast to eSTATE as given.
    t.Property(kAppState, "AppState",
               [](CContextManager& s, Args&) { return Variant(static_cast<int32_t>(s.AppState())); },
               [](CContextManager& s, Args&, const Variant& v) { s.SetAppState(static_cast<eSTATE>(v.ToLong())); });
    t.Property(kAppStateMsg, "AppStateMsg", [](CContextManager& s, Args&) { return Variant(s.AppStateMsg()); },
               [](CContextManager& s, Args&, const Variant& v) { s.SetAppStateMsg(v.ToString()); });
    t.Property(kCount, "Count", [](CContextManager& s, Args&) { return Variant(s.Count()); });
    t.Method(kAdd, "Add", [](CContextManager& s, Args& a) {
      auto m = s.Add(common::Arg(a, 0).ToString(), common::Arg(a, 1).ToString());
      // A monitor that could not be added comes back as an empty Variant.
      return m ? Variant(m) : Variant();
    });
    t.Method(kAgentAbort, "AgentAbort", [](CContextManager& s, Args&) {
      s.AgentAbort();
      return Variant();
    });
    t.Method(kFind, "Find", [](CContextManager& s, Args& a) {
      auto m = s.Find(common::Arg(a, 0).ToString());
      return m ? Variant(m) : Variant();
    });
    t.Method(kItem, "Item", [](CContextManager& s, Args& a) {
      auto m = s.Item(common::Arg(a, 0).ToInt());
      return m ? Variant(m) : Variant();
    });
    t.Method(kMonitorEventPost, "MonitorEventPost", [](CContextManager& s, Args& a) {
      s.MonitorEventPost(common::Arg(a, 0).ToLong(), common::Arg(a, 1));
      return Variant();
    });
    t.Method(kPostMonitorMessage, "PostMonitorMessage", [](CContextManager& s, Args& a) {
      // The third argument is optional; missing or empty becomes an empty string.
      const Variant& text = common::Arg(a, 2);
      s.PostMonitorMessage(common::Arg(a, 0).ToString(), common::Arg(a, 1).ToInt(),
                           text.IsMissing() || text.IsEmpty() ? std::string() : text.ToString());
      return Variant();
    });
    t.Method(kRemove, "Remove", [](CContextManager& s, Args& a) {
      s.Remove(common::Arg(a, 0).ToInt());
      return Variant();
    });
    t.Method(kRemoveByKey, "RemoveByKey", [](CContextManager& s, Args& a) {
      s.RemoveByKey(common::Arg(a, 0).ToString());
      return Variant();
    });
    t.Method(kTerminate, "Terminate", [](CContextManager& s, Args&) {
      s.Terminate();
      return Variant();
    });
    return t;
  }();
  return table;
}

size_t CContextManager::IndexOf(const std::string& key) const {
  // Keys of the collection compare without regard to letter case, like ProgIDs.
  const std::string upper = common::ToUpperAscii(key);
  for (size_t i = 0; i < monitors_.size(); ++i) {
    if (common::ToUpperAscii(monitors_[i].first) == upper) return i;
  }
  return monitors_.size();
}

std::shared_ptr<common::Dispatch> CContextManager::Add(const std::string& progId, const std::string& monitorKey) {
  // An existing monitor under the same ProgID is taken out before its Terminate is called, and
  // stays gone even if the new one then fails.
  if (const size_t i = IndexOf(progId); i < monitors_.size()) {
    auto old = monitors_[i].second;
    monitors_.erase(monitors_.begin() + static_cast<std::ptrdiff_t>(i));
    try {
      old->CallByName("Terminate");
    } catch (const std::exception&) {
      // The old monitor's end is its own affair; the new one comes anyway.
    }
  }
  std::shared_ptr<common::Dispatch> monitor;
  try {
    // Only AutomationError is reported through creationFailed and turned into a null result; other
    // exceptions leave Add.
    monitor = common::CreateObject(progId);
  } catch (const common::AutomationError& e) {
    if (shell_.creationFailed) shell_.creationFailed(e);
    return nullptr;
  }
  if (!monitor) return nullptr;
  // Initialize receives the part program (empty without a callback), this manager as a Dispatch
  // and the key. shared_from_this needs the manager to be owned by a shared_ptr.
  Args args{shell_.activePartProgram ? shell_.activePartProgram() : Variant(),
            Variant(std::static_pointer_cast<common::Dispatch>(shared_from_this())), Variant(monitorKey)};
  bool ok = false;
  try {
    ok = monitor->CallByName("Initialize", args).ToBool();
  } catch (const common::AutomationError&) {
    ok = false;
  }
  // The monitor may hand back another part program through its by-reference argument.
  if (shell_.setActivePartProgram) shell_.setActivePartProgram(args[0]);
  if (!ok) return nullptr;
  // The entry is keyed by ProgID, not by monitorKey, so Find and PostMonitorMessage take the
  // ProgID.
  monitors_.emplace_back(progId, monitor);
  return monitor;
}

void CContextManager::AgentAbort() {
  if (shell_.agentAbort) shell_.agentAbort();
}

std::shared_ptr<common::Dispatch> CContextManager::Find(const std::string& key) const {
  const size_t i = IndexOf(key);
  return i < monitors_.size() ? monitors_[i].second : nullptr;
}

std::shared_ptr<common::Dispatch> CContextManager::Item(int16_t position) const {
  // An empty collection gives null before any range check; otherwise positions run 1..Count.
  if (monitors_.empty()) return nullptr;
  if (position < 1 || position > Count()) common::RaisePlatformError(common::err::SubscriptOutOfRange, "CContextManager");
  return monitors_[static_cast<size_t>(position - 1)].second;
}

void CContextManager::PostMonitorMessage(const std::string& progId, int16_t message, const std::string& text) {
  auto monitor = Find(progId);
  if (!monitor) return;
  switch (message) {
    // HideShowMenu hides the monitor and then shows the shell's main menu.
    case ev::MsgHideShowMenu:
      monitor->CallByName("ProcessMessage", {Variant(ev::MsgHide), Variant()});
      if (shell_.showMainMenu) shell_.showMainMenu();
      break;
    case ev::MsgSetSlideShow:
      // The text travels as a one-element array in the message's data.
      monitor->CallByName("ProcessMessage", {Variant(ev::MsgSetSlideShow), Variant(std::vector<Variant>{Variant(text)})});
      break;
    case ev::MsgShow:
    case ev::MsgHide:
    case ev::MsgToggle:
      monitor->CallByName("ProcessMessage", {Variant(message), Variant()});
      break;
    // Unknown messages are ignored, as is an unregistered ProgID at the Find above.
    default:
      break;
  }
}

void CContextManager::MonitorEventPost(int32_t event, const common::Variant& data) {
  // The data must be an array holding at least the sub-message and the monitor's ProgID.
  if (event != ev::EventMonitorWindow || !data.IsArray()) return;
  const auto& items = data.ToArray();
  if (items.size() < 2) return;
  const int32_t sub = items[0].ToLong();
  const std::string name = items[1].ToString();
  const bool known = Find(name) != nullptr;
  switch (sub) {
    case ev::MsgShow:
    case ev::MsgHide:
    case ev::MsgToggle:
      if (known) PostMonitorMessage(name, static_cast<int16_t>(sub), std::string());
      break;
    // The main menu is shown even when the named monitor is not registered.
    case ev::ShowShellRequest:
      if (known) PostMonitorMessage(name, ev::MsgHide, std::string());
      if (shell_.showMainMenu) shell_.showMainMenu();
      break;
    default:
      break;
  }
}

void CContextManager::Remove(int16_t position) {
  // Out of range does nothing, unlike Item; the removed monitor is not terminated.
  if (position < 1 || position > Count()) return;
  monitors_.erase(monitors_.begin() + (position - 1));
}

void CContextManager::RemoveByKey(const std::string& key) {
  const size_t i = IndexOf(key);
  if (i < monitors_.size()) monitors_.erase(monitors_.begin() + static_cast<std::ptrdiff_t>(i));
}

void CContextManager::Terminate() {
  // The front is read again on each pass, so monitors removed during a Terminate are not visited
  // twice.
  while (!monitors_.empty()) {
    auto monitor = monitors_.front().second;
    try {
      monitor->CallByName("Terminate");
    } catch (const std::exception&) {
      // A monitor that fails to end is dropped all the same.
    }
    // Terminate may have removed monitors itself (through this context); drop this one only if
    // it is still first.
    if (!monitors_.empty() && monitors_.front().second == monitor) monitors_.erase(monitors_.begin());
  }
}

std::vector<std::string> CContextManager::Keys() const {
  std::vector<std::string> out;
  // Order is registration order; a replacement through Add moves its ProgID to the end.
  for (const auto& [key, m] : monitors_) out.push_back(key);
  return out;
}

}  // namespace zephra::shell
