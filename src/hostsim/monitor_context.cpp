/*
 * Implements the monitor context that status monitors reach through dispatch calls, and the
 * shared-data object that checks those contexts. Each context sits in a process-wide map under its
 * handle until it is closed or destroyed. CoreData::Initialize accepts a handle only if it is
 * found there, for this process, with the context not closed. SetHost subscribes the context to
 * the host application's events through a sink holding a weak pointer, and OnHostEvent turns run
 * start and run end into part-status events for the monitors that registered for them. The
 * monitors' posts, commands and abort requests are recorded, forwarded to the host when there is
 * one, and fired as the context's own events.
 */
#include "monitor_context.h"

#include <unistd.h>

#include <cstdlib>

#include "common/component_registry.h"
#include "common/host_interface.h"
#include "common/paths.h"
#include "common/string_res.h"
#include "common/text.h"
#include "host_application.h"
#include "host_messages.h"

namespace zephra::hostsim {

namespace h = common::host;
using common::Args;
using common::AutomationError;
using common::Dispatch;
using common::Variant;

namespace {

constexpr int16_t kEventPartStatus = 2;  // the contract's part-status event
// The error code Invoke throws once the context is closed.
constexpr int32_t kServerUnavailable = 462;

// The contexts alive in this process, by handle; the shared-data component checks them.
std::map<int32_t, MonitorContext*>& LiveContexts() {
  // A function-local static, so the map exists from the first call on, whatever the order in which
  // other statics start up.
  static std::map<int32_t, MonitorContext*> contexts;
  return contexts;
}

int32_t NextHandle() {
  // Each call returns 4 more than the last one, so the first handle is 0x4C04 and the second is
  // 0x4C08.
  static int32_t next = 0x4C00;
  return next += 4;
}

std::string UserName() {
  // USER is tried before LOGNAME, and an unset or empty variable is skipped. "Operator" is used
  // only when both are skipped.
  for (const char* name : {"USER", "LOGNAME"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return "Operator";
}

// Forwards the host application's events to a context that may have gone.
class ContextSink : public common::EventSink {
 public:
  explicit ContextSink(std::weak_ptr<MonitorContext> context) : context_(std::move(context)) {}
  // The weak pointer lets the host's event source hold this sink without keeping the context
  // alive. Events that arrive after the context is gone are dropped.
  void OnEvent(Dispatch&, common::DispId event, Args& args) override {
    if (auto c = context_.lock()) c->OnHostEvent(event, args);
  }

 private:
  std::weak_ptr<MonitorContext> context_;
};

}  // namespace

int32_t CurrentProcessId() { return static_cast<int32_t>(::getpid()); }

const common::DispatchTable<MonitorContext>& MonitorContext::Table() {
  namespace m = context_member;
  // Built once, on the first call, by a lambda invoked on the spot. Properties given one lambda
  // are read-only; those given two also accept puts.
  static const common::DispatchTable<MonitorContext> table = [] {
    common::DispatchTable<MonitorContext> t;
    t.Property(
        m::MachineKey, "MachineKey", [](MonitorContext& c, Args&) { return Variant(c.machineKey); },
        [](MonitorContext& c, Args&, const Variant& v) { c.machineKey = v.ToString(); });
    t.Property(m::CommonDataHandle, "CommonDataHandle", [](MonitorContext& c, Args&) { return Variant(c.handle_); });
    // The process id and the handle reported here are the pair CoreData::Initialize checks.
    t.Property(m::CommonDataProcess, "CommonDataProcess", [](MonitorContext&, Args&) { return Variant(CurrentProcessId()); });
    t.Property(
        m::Language, "Language", [](MonitorContext& c, Args&) { return Variant(c.LanguageId()); },
        [](MonitorContext& c, Args&, const Variant& v) { c.language = v.ToLong(); });
    t.Property(
        m::UserKey, "UserKey", [](MonitorContext& c, Args&) { return Variant(c.userKey); },
        [](MonitorContext& c, Args&, const Variant& v) { c.userKey = v.ToString(); });
    t.Method(m::MonitorRegisterEvents, "MonitorRegisterEvents", [](MonitorContext& c, Args& a) {
      // Argument 1 is passed on as a Variant, so it may be one code or an array of codes.
      c.RegisterEvents(common::Arg(a, 0).ToString(), common::Arg(a, 1));
      return Variant();
    });
    t.Method(m::MonitorEventPost, "MonitorEventPost", &MonitorContext::Post);
    t.Method(m::CommandPostPriority, "CommandPostPriority", [](MonitorContext& c, Args& a) {
      return Variant(c.CommandPost(common::Arg(a, 0).ToString()));
    });
    t.Method(m::AgentAbort, "AgentAbort", &MonitorContext::Abort);
    t.Property(m::Host, "Host", [](MonitorContext& c, Args&) { return Variant(c.host_); },
               [](MonitorContext& c, Args&, const Variant& v) { c.SetHost(v.ToObject()); });
    t.Method(m::StartMonitor, "StartMonitor", [](MonitorContext& c, Args& a) {
      return Variant(c.StartMonitor(common::Arg(a, 0).ToString(), common::Arg(a, 1).ToString()));
    });
    t.Method(m::SendMessage, "SendMessage", [](MonitorContext& c, Args& a) {
      c.SendMessage(common::Arg(a, 0).ToString(), common::Arg(a, 1).ToInt(), common::Arg(a, 2));
      return Variant();
    });
    t.Method(m::TerminateMonitors, "TerminateMonitors", &MonitorContext::TerminateMonitors);
    t.Method(m::Close, "Close", &MonitorContext::Close);
    // Keys are matched upper-cased, and an unknown key yields an empty array.
    t.Method(m::RegisteredEvents, "RegisteredEvents", [](MonitorContext& c, Args& a) {
      std::vector<Variant> codes;
      auto it = c.registered_.find(common::ToUpperAscii(common::Arg(a, 0).ToString()));
      if (it != c.registered_.end()) {
        for (int16_t code : it->second) codes.emplace_back(code);
      }
      return Variant(std::move(codes));
    });
    return t;
  }();
  return table;
}

// With USER=op, userKey becomes "USER_ZEP\Users\op". The context enters the live map as soon as it
// is constructed.
MonitorContext::MonitorContext() : handle_(NextHandle()) {
  userKey = "USER_ZEP\\Users\\" + UserName();
  LiveContexts()[handle_] = this;
}

MonitorContext::~MonitorContext() {
  // Disconnect removes the sink from the host's event source. Erasing the handle makes CoreData
  // refuse it from now on.
  Disconnect();
  LiveContexts().erase(handle_);
}

Variant MonitorContext::Invoke(common::DispId id, common::InvokeKind kind, Args& args) {
  // A closed context is a server that has gone: every call fails.
  if (closed_) throw AutomationError(kServerUnavailable, kMonitorContextProgId, common::GetMessage(msg::ContextGone));
  return DispatchObject<MonitorContext>::Invoke(id, kind, args);
}

void MonitorContext::Disconnect() {
  // A cookie of 0 means there is no connection to undo.
  if (hostEvents_ && hostCookie_) hostEvents_->Disconnect(hostCookie_);
  hostCookie_ = 0;
  hostEvents_.reset();
}

void MonitorContext::SetHost(std::shared_ptr<Dispatch> host) {
  // The old host's subscription is dropped before the new host is stored, so only one host feeds
  // events, and a null host leaves the context unconnected. shared_from_this requires the context
  // to be owned by a shared_ptr, which the registry factory below provides.
  Disconnect();
  host_ = std::move(host);
  if (!host_) return;
  hostEvents_ = host_->Get(h::app::EventSource).ToObject();
  if (hostEvents_) {
    auto self = std::static_pointer_cast<MonitorContext>(shared_from_this());
    hostCookie_ = hostEvents_->Connect(std::make_shared<ContextSink>(self));
  }
}

int32_t MonitorContext::LanguageId() const {
  // A language set through a put takes precedence. Otherwise the host's language is used, or
  // English when there is no host or the host call throws AutomationError.
  if (language != 0) return language;
  if (host_) {
    try {
      return host_->Get(h::app::LanguageId).ToLong();
    } catch (const AutomationError&) {
    }
  }
  return common::kLanguageEnglish;
}

bool MonitorContext::StartMonitor(const std::string& progId, const std::string& key) {
  // Keys ignore case: "Press1" and "PRESS1" name one monitor. Starting a second monitor under the
  // same key replaces the first in the map.
  const std::string upper = common::ToUpperAscii(key);
  auto monitor = common::CreateObject(progId);
  // Known before Initialize, which registers the monitor for its events.
  monitors_[upper] = monitor;
  bool ok = false;
  try {
    // Initialize receives the key as given, plus this context. A false result or an
    // AutomationError removes the monitor and any events it registered; other exceptions are not
    // caught here.
    ok = monitor->CallByName("Initialize", {Variant(key), Variant(shared_from_this())}).ToBool();
  } catch (const AutomationError&) {
    ok = false;
  }
  if (!ok) {
    monitors_.erase(upper);
    registered_.erase(upper);
  }
  return ok;
}

std::shared_ptr<Dispatch> MonitorContext::Monitor(const std::string& key) const {
  auto it = monitors_.find(common::ToUpperAscii(key));
  return it == monitors_.end() ? nullptr : it->second;
}

void MonitorContext::SendMessage(const std::string& key, int16_t code, const Variant& data) {
  // An unknown key does nothing. Errors thrown by ProcessMessage reach the caller.
  if (auto monitor = Monitor(key)) monitor->CallByName("ProcessMessage", {Variant(code), data});
}

void MonitorContext::TerminateMonitors() {
  // Terminate may call back (a last post); work on a copy.
  auto monitors = monitors_;
  // Both maps are cleared before any Terminate runs, so a monitor calling back during Terminate is
  // already gone. An AutomationError from one monitor does not stop the others.
  monitors_.clear();
  registered_.clear();
  for (auto& [key, monitor] : monitors) {
    try {
      monitor->CallByName("Terminate");
    } catch (const AutomationError&) {
    }
  }
}

void MonitorContext::Close() {
  // Monitors are terminated while host_ is still set, so their last commands can still reach the
  // host. closed_ is set last, so Invoke still accepts those callbacks.
  TerminateMonitors();
  Disconnect();
  host_.reset();
  LiveContexts().erase(handle_);
  closed_ = true;
}

void MonitorContext::RegisterEvents(const std::string& key, const Variant& codes) {
  // operator[] creates the set even when no code is added, so a registration without codes still
  // makes an entry. An array adds each of its elements, a missing or empty value adds none, and
  // duplicate codes collapse in the set.
  std::set<int16_t>& set = registered_[common::ToUpperAscii(key)];
  if (codes.IsArray()) {
    for (const Variant& v : codes.ToArray()) set.insert(v.ToInt());
  } else if (!codes.IsMissing() && !codes.IsEmpty()) {
    set.insert(codes.ToInt());
  }
}

void MonitorContext::Post(int16_t event, const Variant& data) {
  posts_.emplace_back(event, data);
  FireEvent(context_event::EventPosted, {Variant(event), data});
}

bool MonitorContext::CommandPost(const std::string& command) {
  // The command is recorded even when there is no host, or the host refuses or throws.
  // CommandPosted then reports false.
  commands_.push_back(command);
  bool accepted = false;
  if (host_) {
    try {
      accepted = host_->CallByName("PostCommand", {Variant(command)}).ToBool();
    } catch (const AutomationError&) {
      accepted = false;
    }
  }
  FireEvent(context_event::CommandPosted, {Variant(command), Variant(accepted)});
  return accepted;
}

void MonitorContext::Abort() {
  // Every request is counted, whether or not the host's run was aborted.
  ++aborts_;
  bool aborted = false;
  if (host_) {
    try {
      aborted = host_->CallByName("AbortRun").ToBool();
    } catch (const AutomationError&) {
      aborted = false;
    }
  }
  FireEvent(context_event::AbortRequested, {Variant(aborted)});
}

void MonitorContext::OnHostEvent(common::DispId event, Args& args) {
  if (event != h::app_event::OnStartExecution && event != h::app_event::OnEndExecution) return;
  std::string name;
  // Argument 0, when it is an object, is the program. PartName is preferred, with Name used when
  // PartName is empty; an AutomationError leaves the name empty.
  if (auto program = common::Arg(args, 0).IsObject() ? common::Arg(args, 0).ToObject() : nullptr) {
    try {
      name = program->Get(h::part::PartName).ToString();
      if (name.empty()) name = program->Get(h::part::Name).ToString();
    } catch (const AutomationError&) {
    }
  }
  int32_t status = part_status::Started;
  if (event == h::app_event::OnEndExecution) {
    // An end whose termination code is Completed is reported as Completed, and any other code as
    // Aborted.
    status = common::Arg(args, 1).ToLong() == h::termination::Completed ? part_status::Completed : part_status::Aborted;
  }
  // For a completed run with the default machine key, the data is {1, "OFFLINE", <part name>}.
  const Variant data(std::vector<Variant>{Variant(status), Variant(machineKey), Variant(name)});
  // A copy: a monitor may be terminated by what it does with the event.
  std::vector<std::shared_ptr<Dispatch>> targets;
  for (const auto& [key, monitor] : monitors_) {
    auto it = registered_.find(key);
    // Only monitors that registered the part-status code get the event.
    if (it != registered_.end() && it->second.count(kEventPartStatus)) targets.push_back(monitor);
  }
  for (auto& monitor : targets) {
    try {
      monitor->CallByName("ProcessEvent", {Variant(kEventPartStatus), data});
    } catch (const AutomationError&) {
      // A monitor that fails does not stop the others.
    }
  }
}

const common::DispatchTable<CoreData>& CoreData::Table() {
  static const common::DispatchTable<CoreData> table = [] {
    common::DispatchTable<CoreData> t;
    t.Method(1, "Initialize", [](CoreData& d, Args& a) {
      return Variant(d.Initialize(common::Arg(a, 0).ToLong(), common::Arg(a, 1).ToLong()));
    });
    t.Property(2, "Connected", [](CoreData& d, Args&) { return Variant(d.Connected()); });
    return t;
  }();
  return table;
}

bool CoreData::Initialize(int32_t process, int32_t handle) {
  const auto& live = LiveContexts();
  auto it = live.find(handle);
  // All three conditions must hold: the same process id, a handle in the live map, and a context
  // that is not closed. The result is kept, so Connected reports the last Initialize.
  connected_ = process == CurrentProcessId() && it != live.end() && !it->second->Closed();
  return connected_;
}

// writeClassHive is passed on to both registrations. The context's server is this program, run
// from the program directory with --context, while the data component is marked in-process. Both
// factories create shared_ptr instances, which SetHost and StartMonitor rely on for
// shared_from_this.
void RegisterMonitorContext(bool writeClassHive) {
  auto& registry = common::ComponentRegistry::Instance();
  common::ComponentInfo context;
  context.progId = kMonitorContextProgId;
  context.classId = kMonitorContextClassId;
  context.serverPath = common::JoinPath(common::ProgramDirectory(), "zephra-hostsim") + " --context";
  registry.Register(context, [] { return std::make_shared<MonitorContext>(); }, writeClassHive);
  common::ComponentInfo data;
  data.progId = kCoreDataProgId;
  data.classId = kCoreDataClassId;
  data.serverPath = common::JoinPath(common::ProgramDirectory(), "libmlbcoredata");
  data.inProcess = true;
  registry.Register(data, [] { return std::make_shared<CoreData>(); }, writeClassHive);
}

}  // namespace zephra::hostsim
