/*
 * Reads and fills the user's settings under kUserKey through RegEntry and maintains the history
 * list of menu folders. EnsureDefaultSettings only fills values that are empty, so settings an
 * operator changed survive every call. The history list holds Directory1..N and Title1..N with the
 * count in NumberOfHistorys. AppendHistoryList adds a folder unless it is already listed, and
 * ReplaceHistoryList rebuilds the whole list through it, skipping the write when the stored values
 * already match. A StoreError in either becomes an AutomationError.
 */
#include "default_settings.h"

#include <algorithm>
#include <array>

#include "automation_error.h"
#include "paths.h"
#include "program.h"
#include "string_res.h"
#include "reg_entry.h"
#include "text.h"

namespace zephra::common {

// A missing key and any exception both give "", so a caller cannot tell an unset value from a
// failed read.
std::string UserSetting(const char* name) {
  try {
    RegEntry reg;
    if (!reg.TestKey(kUserKey)) return "";
    reg.OpenKey(kUserKey);
    return reg.GetString(name);
  } catch (const std::exception&) {
    return "";
  }
}

namespace {
// Folders compare as the history list compares them: trimmed, with a separator at the end,
// letter case included.
std::string HistoryFolderKey(std::string_view folder) {
  // Surrounding spaces are ignored and a separator is ensured, so " Menu" and "Menu" with a
  // trailing separator compare equal, while "menu" does not; a blank folder gives an empty key.
  const std::string_view trimmed = TrimSpaces(folder);
  return trimmed.empty() ? std::string() : AddSeparator(trimmed);
}
}  // namespace

void EnsureDefaultSettings() {
  RegEntry reg;
  if (!reg.TestKey(kUserKey)) reg.CreateKey(kUserKey);
  reg.OpenKey(kUserKey);
  const std::string home = DataHome();
  const std::pair<const char*, std::string> defaults[] = {
      {"CheckFile", JoinPath(ProgramDirectory(), "zephra-shell")},
      {"DefaultBitmapDirectory", JoinPath(home, "Bitmaps")},
      {"DefaultLanguage", "1033"},
      {"HistoryDirectory", JoinPath(home, "History")},
      {"VRDMachine", "OFFLINE"},
      {"VRDRoot", JoinPath(home, "Menu")},
  };
  for (const auto& [name, value] : defaults) {
    // An empty value counts as unset, so a value blanked by hand is restored on the next call.
    if (reg.GetString(name).empty()) reg.SetString(name, value);
  }
  struct MonitorDefault {
    const char* key;
    const char* caption;
    const char* progId;
  };
  const MonitorDefault monitors[] = {
      {"USER_ZEP\\ShowMonitor0", "@30145", "ZEPMonitor.Monitor"},
      {"USER_ZEP\\ShowMonitor1", "@30155", ""},
      {"USER_ZEP\\ShowMonitor2", "@30149", "ZEPReport.ReportMonitor"},
  };
  for (const MonitorDefault& m : monitors) {
    if (!reg.TestKey(m.key)) reg.CreateKey(m.key);
    reg.OpenKey(m.key);
    if (reg.GetString("Caption").empty()) reg.SetString("Caption", m.caption);
    // An empty progId, as for ShowMonitor1, leaves ProgID unset and writes only the caption.
    if (*m.progId && reg.GetString("ProgID").empty()) reg.SetString("ProgID", m.progId);
  }
  // ShowMonitor3 only has to exist; it gets no values.
  if (!reg.TestKey("USER_ZEP\\ShowMonitor3")) reg.CreateKey("USER_ZEP\\ShowMonitor3");
}

void AppendHistoryList(const std::string& directory, const std::string& title) {
  // One transaction, so two programs appending at once both get their own number.
  try {
    SettingsStore::Current().Write([&] {
    RegEntry reg;
    if (!reg.TestKey(kHistoryListKey)) {
      reg.CreateKey(kHistoryListKey);
      reg.SetString("NumberOfHistorys", "0");
    }
    reg.OpenKey(kHistoryListKey);
    const int32_t count = GetLongField(reg.GetString("NumberOfHistorys"), 0, 0);
    // A folder already listed is not listed again, so loading a menu over and over leaves the
    // list as it is.
    const std::string wanted = HistoryFolderKey(directory);
    for (int32_t i = 1; i <= count; ++i) {
      // Returning from the lambda ends the transaction with nothing written.
      if (HistoryFolderKey(reg.GetString("Directory" + std::to_string(i))) == wanted) return;
    }
    // With three entries listed, the folder becomes Directory4 and Title4, and the count becomes
    // "4".
    const int32_t n = count + 1;
    reg.SetString("Directory" + std::to_string(n), directory);
    reg.SetString("Title" + std::to_string(n), title);
    reg.SetString("NumberOfHistorys", std::to_string(n));
    });
  } catch (const StoreError& e) {
    throw AutomationError(regerr::SetFailed, "RegEntry.SetValue",
                          FormatMessage(MessageBase() + 3, {Variant(std::string(kHistoryListKey))}));
  }
}

void ReplaceHistoryList(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The values appending every entry to no list leaves behind.
  std::vector<std::array<std::string, 2>> wanted;
  std::vector<std::string> folders;
  for (const auto& [directory, title] : entries) {
    std::string folder = HistoryFolderKey(directory);
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
    folders.push_back(std::move(folder));
    const std::string n = std::to_string(folders.size());
    wanted.push_back({"Directory" + n, directory});
    wanted.push_back({"Title" + n, title});
  }
  if (!folders.empty()) wanted.push_back({"NumberOfHistorys", std::to_string(folders.size())});
  // Sorted, like the stored values below, so the order in which the store lists values does not
  // matter.
  std::sort(wanted.begin(), wanted.end());

  RegEntry reg;
  const bool listed = reg.TestKey(kHistoryListKey);
  if (listed) {
    reg.OpenKey(kHistoryListKey);
    std::vector<std::array<std::string, 2>> stored;
    std::vector<std::string> subkeys;
    reg.QueryValues(stored);
    std::sort(stored.begin(), stored.end());
    // The write is skipped only when the values match exactly and the key has no subkeys.
    if (stored == wanted && reg.Query(subkeys) == 0) return;
  } else if (folders.empty()) {
    return;
  }
  try {
    SettingsStore::Current().Write([&] {
      if (listed) {
        RegEntry user;
        user.OpenKey(kUserKey);
        // Historys under the user key is deleted first, so the appends start from an empty list
        // and no stale numbered value survives.
        user.DeleteKey("Historys");
      }
      // The deletion and every append run inside the one outer write.
      for (const auto& [directory, title] : entries) AppendHistoryList(directory, title);
    });
  } catch (const StoreError&) {
    throw AutomationError(regerr::SetFailed, "RegEntry.SetValue",
                          FormatMessage(MessageBase() + 3, {Variant(std::string(kHistoryListKey))}));
  }
}

}  // namespace zephra::common
