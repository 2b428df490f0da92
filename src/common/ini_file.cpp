/*
 * Splits the file's bytes into lines, each keeping its own line end, so Bytes puts them back byte
 * for byte. Get and Set look for the first header whose name matches, then scan the lines up to
 * the next header. Set either edits a line's text in place or inserts new lines, and never touches
 * the others. The profile functions load, change and save the whole file on each call.
 */
#include "ini_file.h"

#include <filesystem>

#include "automation_error.h"
#include "paths.h"
#include "text.h"

namespace zephra::common {

namespace {

// Only spaces and tabs are blanks. A CR never reaches here because the constructor splits lines on
// it.
std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// The section name of a header line "[Name]", or nothing for other lines.
std::optional<std::string_view> HeaderName(std::string_view line) {
  const std::string_view t = TrimBlanks(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  const size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // "[ Name ] x" gives "Name", since text after the first ']' is ignored; "[]" gives an empty
  // name.
  return TrimBlanks(t.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
  const std::string_view t = TrimBlanks(line);
  return !t.empty() && (t.front() == ';' || t.front() == '#');
}

// The key of a "key=value" line, or nothing.
std::optional<std::string_view> KeyOf(std::string_view line) {
  if (IsComment(line)) return std::nullopt;
  // The key is the text before the first '='. A line without one is not a key line, and "=x" has
  // an empty key.
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(0, eq));
}

}  // namespace

IniFile::IniFile(std::string bytes) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    // CR LF is one line end, and a lone CR or LF is one each. For example, "a\r\n\nb" gives "a"
    // (CR LF), "" (LF) and "b" with an empty end. A final line end adds no empty line, because the
    // loop stops at the end of the bytes.
    size_t end = bytes.find_first_of("\r\n", pos);
    Line line;
    if (end == std::string::npos) {
      line.text = bytes.substr(pos);
      pos = bytes.size();
    } else {
      line.text = bytes.substr(pos, end - pos);
      if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') {
        line.end = "\r\n";
      } else {
        line.end = std::string(1, bytes[end]);
      }
      pos = end + line.end.size();
    }
    lines_.push_back(std::move(line));
  }
}

IniFile IniFile::Load(const std::string& path) {
  std::error_code ec;
  // With an error code, exists returns false on any error, so a path that cannot be checked also
  // loads as an empty file.
  if (!std::filesystem::exists(path, ec)) return IniFile();
  return IniFile(ReadFileBytes(path, "IniFile.Load"));
}

long IniFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const auto name = HeaderName(lines_[i].text);
    // Only the first matching header counts; a repeated section further down is never read or
    // changed.
    if (name && EqualsNoCase(*name, TrimBlanks(section))) return static_cast<long>(i);
  }
  return -1;
}

long IniFile::SectionEnd(long header) const {
  size_t i = static_cast<size_t>(header) + 1;
  while (i < lines_.size() && !HeaderName(lines_[i].text)) ++i;
  return static_cast<long>(i);
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const long header = FindSection(section);
  if (header < 0) return std::nullopt;
  const long end = SectionEnd(header);
  for (long i = header + 1; i < end; ++i) {
    const std::string& text = lines_[static_cast<size_t>(i)].text;
    const auto k = KeyOf(text);
    if (!k || !EqualsNoCase(*k, TrimBlanks(key))) continue;
    // For the line `t = "a b" `, the value is `a b`. A lone `"` stays as it is, since it needs two
    // characters to be unquoted.
    std::string_view value = TrimBlanks(std::string_view(text).substr(text.find('=') + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

std::string IniFile::NewLineEnd() const {
  // New lines follow the file's own line ends; a new file gets the suite's CR LF.
  for (const Line& l : lines_) {
    // This is the first line's end, unless the file is a single line without one.
    if (!l.end.empty()) return l.end;
  }
  return "\r\n";
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  // A line end inside a name or value would split it into lines of their own and change the
  // file's structure; refuse it rather than write a file that reads back differently.
  for (std::string_view part : {section, key, value}) {
    if (part.find_first_of("\r\n") != std::string_view::npos) {
      RaisePlatformError(err::InvalidCall, "IniFile.Set");
    }
  }
  if (TrimBlanks(key).empty() || TrimBlanks(section).empty()) RaisePlatformError(err::InvalidCall, "IniFile.Set");
  const std::string eol = NewLineEnd();
  const long header = FindSection(section);
  if (header < 0) {
    // A last line without an end gets one, so the new header starts on a line of its own.
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = eol;
    lines_.push_back({"[" + std::string(TrimBlanks(section)) + "]", eol});
    lines_.push_back({std::string(TrimBlanks(key)) + "=" + std::string(value), eol});
    return;
  }
  const long end = SectionEnd(header);
  for (long i = header + 1; i < end; ++i) {
    Line& line = lines_[static_cast<size_t>(i)];
    const auto k = KeyOf(line.text);
    if (!k || !EqualsNoCase(*k, TrimBlanks(key))) continue;
    const size_t eq = line.text.find('=');
    // The blanks after '=' are kept, so "key = old" becomes "key = new". The value is written as
    // given, without trimming or quotes.
    size_t valueStart = eq + 1;
    while (valueStart < line.text.size() && (line.text[valueStart] == ' ' || line.text[valueStart] == '\t')) {
      ++valueStart;
    }
    line.text = line.text.substr(0, valueStart) + std::string(value);
    return;
  }
  // After the section's last line that is not blank, so blank lines that part it from the next
  // section stay between them.
  long at = end;
  while (at - 1 > header && TrimBlanks(lines_[static_cast<size_t>(at - 1)].text).empty()) --at;
  // Here at - 1 is never before the header. For example, with header 0, then "a=1", "", and the
  // next header at 3: end is 3, at becomes 2, and the key goes right after "a=1".
  Line& before = lines_[static_cast<size_t>(at - 1)];
  if (before.end.empty()) before.end = eol;
  lines_.insert(lines_.begin() + at, Line{std::string(TrimBlanks(key)) + "=" + std::string(value), eol});
}

std::string IniFile::Bytes() const {
  std::string out;
  for (const Line& l : lines_) {
    out += l.text;
    out += l.end;
  }
  return out;
}

void IniFile::Save(const std::string& path) const { WriteFileAtomically(path, Bytes()); }

std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view defaultValue) {
  const auto value = IniFile::Load(path).Get(section, key);
  return value ? *value : std::string(defaultValue);
}

void WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  // If Set raises, Save is never reached and the file stays as it was.
  IniFile file = IniFile::Load(path);
  file.Set(section, key, value);
  file.Save(path);
}

}  // namespace zephra::common
