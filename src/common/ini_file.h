#pragma once
// Initialization files: "[Section]" lines and "key=value" lines, read and changed the way the
// platform's private profile strings do, but written so that everything not changed stays as it
// was: other sections, other keys, comments, blank lines, spelling and line ends.
//
// Section and key names compare without regard to ASCII case. A value is the text after the
// first "=", trimmed of blanks and tabs; one pair of enclosing double quotes is removed, as
// profile readers do.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zephra::common {

class IniFile {
 public:
  IniFile() = default;
  // The file's bytes as they are.
  explicit IniFile(std::string bytes);

  // Reads a file; a missing file is an empty one. Other failures raise the platform's file
  // error (folders, devices and pipes are refused).
  static IniFile Load(const std::string& path);

  // The value of key in section, or nothing when the section or key is missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Replaces the value of the key's first line in the section, keeping the key's spelling and
  // the line's end; adds the key at the end of the section, or the section at the end of the
  // file, when missing.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // The file's bytes now.
  std::string Bytes() const;
  // Writes the bytes through a temporary file renamed over the target, so a failure leaves the
  // old file whole.
  void Save(const std::string& path) const;

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n", "\r" or empty for a last line without one
  };
  // The section's header line, or -1.
  long FindSection(std::string_view section) const;
  // The first line after the header that belongs to the next section (or the line count).
  long SectionEnd(long header) const;
  std::string NewLineEnd() const;

  std::vector<Line> lines_;
};

// The profile functions of the platform, on top of IniFile. ReadProfileString gives the default
// when the file, the section or the key is missing; WriteProfileString changes one key in place.
std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view defaultValue);
void WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace zephra::common
