#pragma once
// The settings every program may rely on, written where missing at start-up.

#include <string>
#include <utility>
#include <vector>

namespace zephra::common {

inline constexpr const char* kUserKey = "USER_ZEP";
inline constexpr const char* kHistoryListKey = "USER_ZEP\\Historys";

// The value NAME of the user's settings key; empty when the key or the value is missing or the
// settings cannot be read (a program then goes on with its defaults).
std::string UserSetting(const char* name);

// Writes the missing defaults of USER_ZEP and the monitor keys ShowMonitor0..3. Existing values
// are never changed; errors reach the caller.
void EnsureDefaultSettings();

// Appends a directory and title to the history list (USER_ZEP\Historys), creating it as needed;
// a directory the list holds already changes nothing.
void AppendHistoryList(const std::string& directory, const std::string& title);

// Makes the history list what appending each (directory, title) in turn to no list at all
// leaves: no entries, no list. A list that reads so already is left untouched, so a start that
// finds it unchanged writes nothing; otherwise it is replaced in one transaction.
void ReplaceHistoryList(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace zephra::common
