#include "component_registry.h"

#include "paths.h"
#include "settings_store.h"
#include "text.h"

namespace zephra::common {

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Register(const ComponentInfo& info, ComponentFactory factory, bool writeClassHive) {
  entries_[ToUpperAscii(info.progId)] = Entry{info, std::move(factory)};
  if (writeClassHive) WriteClassRegistration(info);
}

void ComponentRegistry::Unregister(std::string_view progId) { entries_.erase(ToUpperAscii(progId)); }

bool ComponentRegistry::IsRegistered(std::string_view progId) const {
  return entries_.count(ToUpperAscii(progId)) > 0;
}

std::optional<ComponentInfo> ComponentRegistry::Find(std::string_view progId) const {
  auto it = entries_.find(ToUpperAscii(progId));
  if (it == entries_.end()) return std::nullopt;
  return it->second.info;
}

std::shared_ptr<Dispatch> ComponentRegistry::Create(std::string_view progId) const {
  auto it = entries_.find(ToUpperAscii(progId));
  if (it == entries_.end() || !it->second.factory) {
    throw AutomationError(err::CannotCreateComponent, std::string(progId),
                          PlatformErrorText(err::CannotCreateComponent) + ": " + std::string(progId));
  }
  std::shared_ptr<Dispatch> object = it->second.factory();
  if (!object) {
    throw AutomationError(err::CannotCreateComponent, std::string(progId),
                          PlatformErrorText(err::CannotCreateComponent) + ": " + std::string(progId));
  }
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
    for (const auto& [path, value] : entries) {
      const std::optional<KeyId> key = store.FindKey(classes, path);
      const std::optional<std::string> stored = key ? store.GetValue(*key, "") : std::nullopt;
      if (!stored || *stored != value) return false;
    }
    return true;
  });
  if (current) return;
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
  info.serverPath = JoinPath(ProgramDirectory(), server);
  info.inProcess = inProcess;
  ComponentRegistry::Instance().Register(info, std::move(factory), writeClassHive);
}

std::shared_ptr<Dispatch> CreateObject(std::string_view progId) {
  return ComponentRegistry::Instance().Create(progId);
}

}  // namespace zephra::common
