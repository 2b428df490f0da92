// zephra reg: query, set, delete, export and import settings.

#include <iostream>

#include "cli.h"
#include "common/default_settings.h"
#include "common/paths.h"
#include "common/program.h"
#include "common/reg_entry.h"
#include "common/settings_export.h"
#include "common/string_res.h"

namespace zephra::tools {
namespace {

using common::Hive;
using common::KeyId;
using common::SettingsStore;

// The exit code for a KEY that does not exist.
constexpr int kNoSuchKey = 2;
// Message number for the refusal to delete the settings root.
constexpr int32_t kMsgRootNotDeleted = 30902;

// "@" selects a key's unnamed default value, which is stored under the empty name. Every other
// name passes through unchanged.
std::string ValueName(const std::string& name) { return name == "@" ? std::string() : name; }

// Lookups use the non-creating form of SettingsBase. A negative base means the hive has no root
// yet, and then no key is found.
std::optional<KeyId> FindKey(Hive hive, const std::string& path) {
  const KeyId base = common::SettingsBase(hive, false);
  if (base < 0) return std::nullopt;
  return SettingsStore::Current().FindKey(base, path);
}

// Prints the OpenFailed number and message MessageBase()+1 filled in with the path, on stderr,
// then exits 2.
int NoSuchKey(const std::string& path) {
  std::cerr << "error " << common::regerr::OpenFailed << ": "
            << common::FormatMessage(common::MessageBase() + 1, {common::Variant(path)}) << " (reg)\n";
  return kNoSuchKey;
}

int RunReg(Arguments& args) {
  ApplyLanguageOption(args);
  // --classes is taken before the end-of-options marker is dropped, so arguments after "--" such
  // as "--text" stay as data.
  const Hive hive = TakeFlag(args, "--classes") ? Hive::ClassesRoot : Hive::LocalMachine;
  DropEndOfOptions(args);
  if (args.empty()) throw UsageError("reg needs a subcommand");
  const std::string sub = args[0];
  args.erase(args.begin());
  SettingsStore& store = SettingsStore::Current();

  if (sub == "get") {
    if (args.size() != 2) throw UsageError("reg get KEY NAME");
    auto key = FindKey(hive, args[0]);
    // An empty path on the local machine hive, with no root stored yet, prints an empty line and
    // exits 0 instead of 2.
    if (!key && args[0].empty() && hive == Hive::LocalMachine) {
      // A store never written holds an empty settings root.
      std::cout << '\n';
      return 0;
    }
    if (!key) return NoSuchKey(args[0]);
    // Read the way the programs read: over 255 bytes reads as empty.
    std::cout << common::StoredText(store.GetValue(*key, ValueName(args[1]))) << '\n';
    return 0;
  }
  if (sub == "set") {
    if (args.size() != 3) throw UsageError("reg set KEY NAME TEXT");
    const std::string name = ValueName(args[1]);
    const std::string& text = args[2];
    // Text or a name longer than kRegReadLimit is refused before anything is written, since get
    // would read it back as empty. The message quotes NAME as typed, so "@" stays "@".
    if (text.size() > common::kRegReadLimit || name.size() > common::kRegReadLimit) {
      throw common::AutomationError(common::regerr::SetFailed, "RegEntry.SetValue",
                                    common::FormatMessage(common::MessageBase() + 3, {common::Variant(args[1])}));
    }
    // CreateKey runs even when TEXT is empty, so setting an empty value still leaves the key in
    // place.
    store.Write([&] {
      const KeyId key = store.CreateKey(common::SettingsBase(hive, true), args[0]);
      if (text.empty()) {
        store.DeleteValue(key, name);
      } else {
        store.SetValue(key, name, text);
      }
    });
    return 0;
  }
  if (sub == "delete") {
    if (args.empty() || args.size() > 2) throw UsageError("reg delete KEY [NAME]");
    auto key = FindKey(hive, args[0]);
    if (!key) return NoSuchKey(args[0]);
    // With NAME, only that value is deleted. Without it, the key and everything below it go.
    if (args.size() == 2) {
      store.DeleteValue(*key, ValueName(args[1]));
    } else if (*key == common::SettingsBase(hive, false)) {
      // A path of no names ("", "\\") is the root itself: deleting it would take every setting
      // of the suite with it.
      throw common::AutomationError(common::err::InvalidCall, "reg", common::GetMessage(kMsgRootNotDeleted));
    } else {
      store.DeleteTree(*key);
    }
    return 0;
  }
  if (sub == "export") {
    if (args.size() > 1) throw UsageError("reg export [KEY]");
    // No KEY exports from the hive's settings root. A null result from ExportSettings exits 2.
    const std::string path = args.empty() ? std::string() : args[0];
    auto text = common::ExportSettings(hive, path);
    if (!text) return NoSuchKey(path);
    std::cout << *text;
    return 0;
  }
  if (sub == "import") {
    if (args.size() != 1) throw UsageError("reg import FILE");
    // The whole file is read before the import starts.
    common::ImportSettings(hive, common::ReadFileBytes(args[0], "reg import"));
    return 0;
  }
  if (sub == "ensure-defaults") {
    if (!args.empty()) throw UsageError("reg ensure-defaults takes no arguments");
    common::EnsureDefaultSettings();
    return 0;
  }
  throw UsageError("unknown reg subcommand '" + sub + "'");
}

const CommandRegistrar registrar(
    "reg", "query, set, delete, export and import settings",
    "usage: zephra reg [--classes] SUBCOMMAND ...\n\n"
    "KEY is a backslash path below the settings root (with --classes, below the class hive);\n"
    "NAME @ is a key's unnamed default value. The store is settings.db in the data home\n"
    "($ZEPHRA_HOME).\n\n"
    "  get KEY NAME          print the value (an empty line when it is missing)\n"
    "  set KEY NAME TEXT     write the value, creating the key; an empty TEXT deletes it\n"
    "  delete KEY [NAME]     delete the value, or the key with everything below it (never the\n"
    "                        root itself)\n"
    "  export [KEY]          print KEY and everything below it as [PATH] and NAME=DATA lines\n"
    "  import FILE           merge such a text into the store\n"
    "  ensure-defaults       write the missing default settings\n\n"
    "A KEY that does not exist exits 2. Options are read up to a lone \"--\"; what follows it is\n"
    "taken as it stands (zephra reg set KEY NAME -- --text).\n",
    RunReg);

}  // namespace
}  // namespace zephra::tools
