/*
 * Keeps a process-wide map from upper-cased ProgID to component info and factory, and creates
 * objects through it. Entries registered for a component library start with no factory; the first
 * Create of such a ProgID loads the library with dlopen and calls its entry point, which registers
 * the real factories, and the entry is then looked up again. Registering can also write the class
 * registration into the settings store's class hive, reading first so an unchanged registration
 * costs no write. The free functions build a ComponentInfo for servers in the program folder and
 * forward to the one instance.
 */
#include "component_registry.h"

#include <dlfcn.h>

#include "paths.h"
#include "settings_store.h"
#include "text.h"

namespace zephra::common {

// Constructed on the first call and shared by every caller for the rest of the process.
ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Register(const ComponentInfo& info, ComponentFactory factory, bool writeClassHive) {
  // Assignment replaces any entry of the same ProgID in any letter case, so "zep.a" then "ZEP.A"
  // leave one entry; fromLibrary keeps its default of false.
  entries_[ToUpperAscii(info.progId)] = Entry{info, std::move(factory)};
  if (writeClassHive) WriteClassRegistration(info);
}

void ComponentRegistry::RegisterLibraryComponent(const ComponentInfo& info, bool writeClassHive) {
  // No factory and fromLibrary set, so Create loads the library first; inProcess is forced because
  // the server is a library.
  Entry entry{info, nullptr, true};
  entry.info.inProcess = true;
  entries_[ToUpperAscii(info.progId)] = std::move(entry);
  // Writes the stored copy, so the forced inProcess selects InprocServer32 whatever the caller
  // passed.
  if (writeClassHive) WriteClassRegistration(entries_[ToUpperAscii(info.progId)].info);
}

// Erasing an unknown ProgID does nothing; a library already loaded stays in libraries_.
void ComponentRegistry::Unregister(std::string_view progId) { entries_.erase(ToUpperAscii(progId)); }

bool ComponentRegistry::IsRegistered(std::string_view progId) const {
  return entries_.count(ToUpperAscii(progId)) > 0;
}

std::optional<ComponentInfo> ComponentRegistry::Find(std::string_view progId) const {
  auto it = entries_.find(ToUpperAscii(progId));
  if (it == entries_.end()) return std::nullopt;
  return it->second.info;
}

namespace {

// Always throws; the description reads as the platform's text, then ": ", then the ProgID, then
// the reason in parentheses when one is given.
[[noreturn]] void CannotCreate(std::string_view progId, const std::string& reason = {}) {
  std::string description = PlatformErrorText(err::CannotCreateComponent) + ": " + std::string(progId);
  if (!reason.empty()) description += " (" + reason + ")";
  throw AutomationError(err::CannotCreateComponent, std::string(progId), description);
}

// dlerror gives null when the loader recorded no error, and then the fallback text is used.
std::string LoaderError(const std::string& fallback) {
  const char* text = dlerror();
  return text ? std::string(text) : fallback;
}

}  // namespace

// "zepmon" becomes "zepmon.so" and "zepmon.so" stays; the comparison is case-sensitive, so
// "ZEPMON.SO" still gets ".so" appended.
std::string ComponentLibraryFile(std::string_view serverPath) {
  constexpr std::string_view suffix = ".so";
  if (serverPath.size() >= suffix.size() && serverPath.substr(serverPath.size() - suffix.size()) == suffix) {
    return std::string(serverPath);
  }
  return std::string(serverPath) + std::string(suffix);
}

void ComponentRegistry::LoadLibraryOf(const ComponentInfo& info) {
  const std::string file = ComponentLibraryFile(info.serverPath);
  // A library is loaded and registers its components once; a ProgID it left without a factory
  // is not one it serves, and loading it again would not change that.
  if (libraries_.count(file)) CannotCreate(info.progId, file + ": the library does not serve this component");
  // Clears any earlier loader error, so LoaderError reports only this attempt's failure.
  dlerror();
  // Bound completely now, so a library that cannot work fails here with the loader's reason
  // rather than later in the middle of a call; kept to itself, so libraries do not see each
  // other's symbols.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) CannotCreate(info.progId, LoaderError(file + ": cannot be loaded"));
  auto entry = reinterpret_cast<ComponentLibraryEntry>(dlsym(handle, kComponentLibraryEntryPoint));
  // The library is closed and not recorded, so a later Create tries to load it again.
  if (!entry) {
    const std::string reason = LoaderError(file + ": no " + kComponentLibraryEntryPoint);
    dlclose(handle);
    CannotCreate(info.progId, reason);
  }
  // Never unloaded: objects, windows and types of the library may live until the program ends.
  libraries_.emplace(file, handle);
  // Recorded before the entry point runs: if it throws or registers nothing, the next Create of
  // the ProgID ends at the check above rather than loading again.
  entry();
}

std::shared_ptr<Dispatch> ComponentRegistry::Create(std::string_view progId) {
  const std::string key = ToUpperAscii(progId);
  auto it = entries_.find(key);
  // Only an entry registered for a library and still without a factory triggers loading; a null
  // factory given to Register goes straight to the error below.
  if (it != entries_.end() && !it->second.factory && it->second.fromLibrary) {
    const ComponentInfo info = it->second.info;
    LoadLibraryOf(info);
    // Looked up again because the entry point's registrations may have replaced or removed this
    // entry.
    it = entries_.find(key);
    if (it == entries_.end() || !it->second.factory) {
      CannotCreate(progId, ComponentLibraryFile(info.serverPath) + ": the library does not serve this component");
    }
  }
  if (it == entries_.end() || !it->second.factory) CannotCreate(progId);
  std::shared_ptr<Dispatch> object = it->second.factory();
  // A factory that returns null is reported like a missing one.
  if (!object) CannotCreate(progId);
  return object;
}

void WriteClassRegistration(const ComponentInfo& info) {
  SettingsStore& store = SettingsStore::Current();
  const KeyId classes = SettingsStore::HiveRoot(Hive::ClassesRoot);
  const std::string cls = "CLSID\\" + info.classId;
  const std::pair<std::string, const std::string&> entries[] = {
      {info.progId, info.progId},
      {info.progId + "\\CLSID", info.classId},
      {cls, info.progId},
      {cls + "\\ProgID", info.progId},
      {cls + (info.inProcess ? "\\InprocServer32" : "\\LocalServer32"), info.serverPath},
  };
  // Programs register at every start and mostly find their registration as they left it; seeing
  // that needs no write lock.
  const bool current = store.Read([&] {
    // A missing key or a default value that differs means the registration is not current.
    for (const auto& [path, value] : entries) {
      const std::optional<KeyId> key = store.FindKey(classes, path);
      const std::optional<std::string> stored = key ? store.GetValue(*key, "") : std::nullopt;
      if (!stored || *stored != value) return false;
    }
    return true;
  });
  if (current) return;
  // Creates missing keys and sets only the values that differ, so values that already match,
  // including any written since the read, are left alone.
  store.Write([&] {
    for (const auto& [path, value] : entries) {
      const KeyId key = store.CreateKey(classes, path);
      auto stored = store.GetValue(key, "");
      if (!stored || *stored != value) store.SetValue(key, "", value);
    }
  });
}

void RegisterProgramFolderComponent(std::string progId, std::string classId, std::string_view server, bool inProcess,
                                    ComponentFactory factory, bool writeClassHive) {
  ComponentInfo info;
  info.progId = std::move(progId);
  info.classId = std::move(classId);
  // The server name is joined to the program directory, e.g. "zepmon" becomes "zepmon" inside that
  // directory.
  info.serverPath = JoinPath(ProgramDirectory(), server);
  info.inProcess = inProcess;
  ComponentRegistry::Instance().Register(info, std::move(factory), writeClassHive);
}

void RegisterProgramFolderLibraryComponent(std::string progId, std::string classId, std::string_view server,
                                           bool writeClassHive) {
  ComponentInfo info;
  info.progId = std::move(progId);
  info.classId = std::move(classId);
  info.serverPath = JoinPath(ProgramDirectory(), server);
  info.inProcess = true;
  ComponentRegistry::Instance().RegisterLibraryComponent(info, writeClassHive);
}

std::shared_ptr<Dispatch> CreateObject(std::string_view progId) {
  return ComponentRegistry::Instance().Create(progId);
}

}  // namespace zephra::common
