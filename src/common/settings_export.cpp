/*
 * Turns a settings tree into a line-based text form and reads that form back. ExportSettings walks
 * from a starting key down through its subkeys. For each key it writes a "[path]" line, one
 * "NAME=DATA" line per value and a blank line. ImportSettings reads the same lines, creating each
 * named key under the settings root and setting the values that follow it. Both find that root
 * through SettingsBase and do their work inside the current store's Read or Write callback, and
 * the escaping functions and Unescape are two halves of one encoding.
 */
#include "settings_export.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "automation_error.h"
#include "reg_entry.h"
#include "text.h"

namespace zephra::common {

// Settings sit under kSettingsRoot in every hive except ClassesRoot, whose root is used directly.
// -1 means the lookup found no settings root, and callers test base < 0.
KeyId SettingsBase(Hive hive, bool create) {
  SettingsStore& store = SettingsStore::Current();
  const KeyId hiveRoot = SettingsStore::HiveRoot(hive);
  if (hive == Hive::ClassesRoot) return hiveRoot;
  if (create) return store.CreateKey(hiveRoot, kSettingsRoot);
  auto root = store.FindKey(hiveRoot, kSettingsRoot);
  return root ? *root : -1;
}

// Keeps each value on one line: CR and LF become "\r" and "\n", and a real backslash is doubled.
// So data holding a backslash followed by n is written as three characters and reads back as two,
// not as a line break.
std::string EscapeSettingsData(std::string_view data) {
  std::string out;
  for (char c : data) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Example: the name "@" is written "\@" and "[x" is written "\[x". On import "\@=" does not begin
// with "@=", so the name reads back as "@" rather than as the default value.
std::string EscapeSettingsName(std::string_view name) {
  std::string out;
  // A name that would read back as a key line or as the default value is escaped in front.
  if (name == "@" || (!name.empty() && name.front() == '[')) out.push_back('\\');
  // Escaping "=" keeps the first unescaped "=" of a line as the point where the name ends and the
  // data begins.
  for (char c : name) {
    if (c == '=') {
      out += "\\=";
    } else {
      out += EscapeSettingsData(std::string_view(&c, 1));
    }
  }
  return out;
}

std::optional<std::string> ExportSettings(Hive hive, std::string_view keyPath) {
  SettingsStore& store = SettingsStore::Current();
  return store.Read([&]() -> std::optional<std::string> {
    const KeyId base = SettingsBase(hive, false);
    std::string out;
    if (base < 0) {
      // A store that has never been written holds an empty settings root.
      if (!keyPath.empty()) return std::nullopt;
      // This is exactly what the walk prints for an empty root: an empty path in brackets, no
      // values, one blank line.
      return std::string("[]\n\n");
    }
    auto start = store.FindKey(base, keyPath);
    if (!start) return std::nullopt;
    std::string prefix;
    // Empty parts are dropped, so "\A\\B\" and "A\B" give the same prefix "A\B".
    for (const std::string& part : Split(keyPath, '\\')) {
      if (part.empty()) continue;
      prefix += prefix.empty() ? part : "\\" + part;
    }
    // Walked with a stack of its own rather than by recursion, so no depth a damaged or old
    // store holds can exhaust the program's stack; the order is the same: a key, then each
    // subkey's tree in name order.
    auto visit = [&](KeyId top, const std::string& topPath) {
      std::vector<std::pair<KeyId, std::string>> pending{{top, topPath}};
      while (!pending.empty()) {
        auto [key, path] = std::move(pending.back());
        pending.pop_back();
        out += "[" + path + "]\n";
        auto values = store.Values(key);
        // Upper-case ASCII ordering puts names that differ only in case side by side, and the
        // stable sort keeps those in the order Values returned. The default value has the empty
        // name and comes first.
        std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
          return ToUpperAscii(a.first) < ToUpperAscii(b.first);
        });
        for (const auto& [name, data] : values) {
          out += (name.empty() ? std::string("@") : EscapeSettingsName(name)) + "=" + EscapeSettingsData(data) + "\n";
        }
        out += "\n";
        auto children = store.Subkeys(key);
        // Pushed in reverse, so they come off the stack in the order Subkeys gave them, with each
        // subtree printed in full before its next sibling.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
          pending.emplace_back(it->first, path.empty() ? it->second : path + "\\" + it->second);
        }
      }
    };
    // Key names keep the case they were created with, so the first line names the stored key.
    std::string path;
    {
      KeyId k = base;
      for (const std::string& part : Split(prefix, '\\')) {
        if (part.empty()) continue;
        // Every part was already found while locating start, so each of these lookups succeeds.
        k = *store.FindKey(k, part);
        path += (path.empty() ? "" : "\\") + store.KeyName(k);
      }
    }
    visit(*start, path);
    return out;
  });
}

namespace {

std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char n = text[++i];
      out.push_back(n == 'r' ? '\r' : n == 'n' ? '\n' : n);
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

void ImportSettings(Hive hive, std::string_view text) {
  SettingsStore& store = SettingsStore::Current();
  store.Write([&] {
    const KeyId base = SettingsBase(hive, true);
    std::optional<KeyId> current;
    size_t pos = 0;
    int lineNo = 0;
    // A line ends at CR, LF or CRLF, with CRLF counted as one break. Empty lines are skipped but
    // still counted, so lineNo matches the text's own line numbers.
    while (pos < text.size()) {
      size_t end = text.find_first_of("\r\n", pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      pos = end;
      if (pos < text.size() && text[pos] == '\r') ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
      ++lineNo;
      if (line.empty()) continue;
      auto fail = [&](const std::string& why) {
        throw AutomationError(5000, "reg import", "line " + std::to_string(lineNo) + ": " + why);
      };
      if (line.front() == '[') {
        if (line.back() != ']') fail("a key line ends in ]");
        try {
          current = store.CreateKey(base, line.substr(1, line.size() - 2));
        } catch (const StoreError& e) {
          // StoreError tells a path nested too deep apart from an element over the length limit.
          // Both are reported as error 5000 with the line number.
          if (e.TooDeep()) {
            throw AutomationError(5000, "reg import", "line " + std::to_string(lineNo) + ": keys nest at most " +
                                                          std::to_string(kMaxKeyDepth) + " levels deep");
          }
          throw AutomationError(5000, "reg import", "line " + std::to_string(lineNo) + ": the key name " +
                                                        ShortenedText(e.Element()) + " is longer than 255 bytes");
        }
        continue;
      }
      if (!current) fail("a value before any [KEY] line");
      std::string name;
      size_t i = 0;
      bool found = false;
      // Escapes in the name decode as in Unescape, and the first unescaped "=" ends the name.
      // Example: "a\=b=1" gives name "a=b" and data "1".
      for (; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          const char n = line[++i];
          name.push_back(n == 'r' ? '\r' : n == 'n' ? '\n' : n);
        } else if (line[i] == '=') {
          found = true;
          break;
        } else {
          name.push_back(line[i]);
        }
      }
      if (!found) fail("expected NAME=DATA");
      // Only an unescaped "@" is the default value.
      if (line.substr(0, 2) == "@=") name.clear();
      // The data is everything after that "=", so further "=" signs in it need no escape.
      const std::string data = Unescape(line.substr(i + 1));
      // What a program could never read back is refused rather than stored.
      if (name.size() > kRegReadLimit || data.size() > kRegReadLimit) {
        throw AutomationError(5002, "reg import", "line " + std::to_string(lineNo) + ": the value " + name +
                                                      " is longer than 255 bytes");
      }
      store.SetValue(*current, name, data);
    }
  });
}

}  // namespace zephra::common
