#pragma once
// Components created by ProgID. Every program registers the components it serves at start-up;
// registering also writes the class registration (ProgID, class identifier, server path) into
// the settings store's class hive, so look-ups of class registrations work.
//
// A component may also be served by a component library: a shared library in the program folder
// that is loaded the first time one of its ProgIDs is created. Its one exported entry point,
// extern "C" void zephra_register_components(), registers the factories of every component it
// serves. Until then the ProgID is registered (and its class registration written) with no
// factory, so a program pays for the library only when it creates one of its objects.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dispatch.h"

namespace zephra::common {

struct ComponentInfo {
  std::string progId;
  std::string classId;     // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
  std::string serverPath;  // the server's command line, or the library for in-process servers
  bool inProcess = false;
};

using ComponentFactory = std::function<std::shared_ptr<Dispatch>()>;

// The entry point every component library exports.
inline constexpr const char* kComponentLibraryEntryPoint = "zephra_register_components";
using ComponentLibraryEntry = void (*)();

// The file a component library's server path names: the path as registered, which leaves out the
// platform's suffix, with ".so" added (a path that already ends in ".so" is taken as it is).
std::string ComponentLibraryFile(std::string_view serverPath);

class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();

  // Registers a factory under the ProgID (matched without regard to case). With
  // writeClassHive the class registration is written to the settings store as well.
  void Register(const ComponentInfo& info, ComponentFactory factory, bool writeClassHive = true);
  // Registers a ProgID served by the component library info.serverPath, without loading it.
  void RegisterLibraryComponent(const ComponentInfo& info, bool writeClassHive = true);
  void Unregister(std::string_view progId);
  bool IsRegistered(std::string_view progId) const;
  std::optional<ComponentInfo> Find(std::string_view progId) const;

  // A new object of the component; error 429 when no such component is registered or its
  // factory fails. A component of a library not loaded yet loads it first (once per process);
  // a library that is missing, cannot be loaded, lacks the entry point or does not serve the
  // ProgID gives error 429 with the reason in the description.
  std::shared_ptr<Dispatch> Create(std::string_view progId);

 private:
  struct Entry {
    ComponentInfo info;
    ComponentFactory factory;
    bool fromLibrary = false;  // no factory yet: the library info.serverPath serves it
  };
  void LoadLibraryOf(const ComponentInfo& info);

  std::map<std::string, Entry> entries_;  // by upper-cased ProgID
  std::map<std::string, void*> libraries_;  // loaded component libraries by file; never unloaded
};

// Writes ProgID\CLSID, CLSID\{id}\ProgID and CLSID\{id}\LocalServer32 (or InprocServer32) into
// the class hive. Failures of the store are reported as StoreError.
void WriteClassRegistration(const ComponentInfo& info);

// Registers a component whose server is SERVER in the program folder: a library when inProcess,
// else a program.
void RegisterProgramFolderComponent(std::string progId, std::string classId, std::string_view server, bool inProcess,
                                    ComponentFactory factory, bool writeClassHive = true);

// Registers a component served by the component library SERVER in the program folder (named
// without the platform's suffix), loaded when the ProgID is first created.
void RegisterProgramFolderLibraryComponent(std::string progId, std::string classId, std::string_view server,
                                           bool writeClassHive = true);

// Shorthand for ComponentRegistry::Instance().Create(progId).
std::shared_ptr<Dispatch> CreateObject(std::string_view progId);

}  // namespace zephra::common
