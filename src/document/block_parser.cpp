#include "block_parser.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/automation_error.h"
#include "common/paths.h"
#include "common/program.h"
#include "common/string_res.h"
#include "common/text.h"

namespace zephra::document {

using common::AutomationError;

int32_t DefaultBlockSyntaxMessage() {
  switch (common::CurrentProgram()) {
    case common::ProgramKind::Editor: return kBlockSyntaxEditor;
    case common::ProgramKind::Manager: return kBlockSyntaxManager;
    default: return kBlockSyntaxShell;
  }
}

BlockParser::BlockParser() : syntaxMessage_(DefaultBlockSyntaxMessage()) {}

BlockParser::BlockParser(int32_t syntaxErrorMessage) : syntaxMessage_(syntaxErrorMessage) {}

void BlockParser::OpenFile(const std::string& path, bool write) {
  if (write) {
    throw AutomationError(kBlockSyntaxError, "BlockParser.Open", common::GetMessage(kBlockOpenForWrite));
  }
  CloseFile();
  std::string bytes = common::ReadFileBytes(path, "BlockParser.Open");
  OpenText(std::move(bytes));
  path_ = path;
}

void BlockParser::OpenText(std::string bytes) {
  CloseFile();
  data_ = std::move(bytes);
  pos_ = data_.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  path_.clear();
  currentLine_ = 0;
  open_ = true;
}

void BlockParser::CloseFile() {
  if (!open_) return;
  Value();  // the last value read stays readable after the bytes go
  open_ = false;
  data_.clear();
  data_.shrink_to_fit();
  pos_ = 0;
}

std::string BlockParser::ExpandTabs(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\t') c = ' ';
  }
  return out;
}

namespace {

// What the tokeniser looks for in a line, by byte.
enum : uint8_t { kLineEnd = 1, kTab = 2, kEquals = 4, kHighBit = 8 };

struct ByteClasses {
  uint8_t of[256] = {};
  constexpr ByteClasses() {
    of[static_cast<unsigned char>('\r')] = kLineEnd;
    of[static_cast<unsigned char>('\n')] = kLineEnd;
    of[static_cast<unsigned char>('\t')] = kTab;
    of[static_cast<unsigned char>('=')] = kEquals;
    for (int i = 0x80; i < 0x100; ++i) of[i] = kHighBit;
  }
};
constexpr ByteClasses kClasses;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

// Marks (in the top bit of each byte) the bytes of a word equal to c; the lowest mark is exact.
constexpr uint64_t BytesEqual(uint64_t word, unsigned char c) {
  const uint64_t x = word ^ (kOnes * c);
  return (x - kOnes) & ~x & kHighs;
}

// The first byte at or after i (before n) that the tokeniser must look at, or n; eight bytes
// are looked at together while none of them is.
size_t NextSpecial(const char* base, size_t i, size_t n) {
  // The lowest mark is the first byte only where the first byte is the lowest.
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, base + i, 8);
      const uint64_t marks = BytesEqual(word, '\r') | BytesEqual(word, '\n') | BytesEqual(word, '\t') |
                             BytesEqual(word, '=') | (word & kHighs);
      if (marks != 0) return i + static_cast<size_t>(std::countr_zero(marks)) / 8;
    }
  }
  for (; i < n; ++i) {
    if (kClasses.of[static_cast<unsigned char>(base[i])] != 0) return i;
  }
  return n;
}

// The first byte at or after i (before n) that is neither a space nor a tab, or n.
size_t SkipBlanks(const char* base, size_t i, size_t n) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
    const auto blanks =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab))));
    if (blanks != 0xFFFFu) return i + static_cast<size_t>(std::countr_one(blanks));
  }
#endif
  while (i < n && IsBlank(base[i])) ++i;
  return i;
}

// Whether text is the lower-case word of letters, in any case (a letter's two cases differ in
// bit 0x20 only, and no other byte reaches a letter by setting it).
bool SameLetters(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if ((text[i] | 0x20) != word[i]) return false;
  }
  return true;
}

// Copies n bytes below 0x80 with a-z upper-cased, eight at a time. Read from the source, not
// from the copy: reading back bytes just written stalls on the stores still under way.
void CopyUpperAscii(const char* from, char* to, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, from + i, 8);
    // Below 0x80 no byte carries into the next: the top bit says "at least a", resp. "above z".
    const uint64_t atLeastA = word + kOnes * (0x80 - 'a');
    const uint64_t aboveZ = word + kOnes * (0x80 - 'z' - 1);
    const uint64_t lower = atLeastA & ~aboveZ & kHighs;
    word -= lower >> 2;
    std::memcpy(to + i, &word, 8);
  }
  for (; i < n; ++i) {
    const char c = from[i];
    to[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

}  // namespace

int BlockParser::GetToken() {
  if (!open_) return TokenEndFile;
  const char* const base = data_.data();
  const size_t n = data_.size();
  while (true) {
    if (pos_ >= n) return TokenEndFile;
    // One pass over the line where it lies in the file's bytes: its end (CR, CR LF or a lone
    // LF), its first "=", and whether it holds a tab or a byte that may need decoding.
    const size_t start = pos_;
    size_t i = SkipBlanks(base, start, n);
    const size_t textStart = i;
    size_t equals = std::string_view::npos;
    uint8_t seen = 0;
    bool atLineEnd = false;
#if defined(__SSE2__)
    // Sixteen bytes at a time, most lines in one step: the line end, the first "=" before it,
    // and whether a tab or a byte above 0x7F comes before it.
    {
      const __m128i cr = _mm_set1_epi8('\r');
      const __m128i lf = _mm_set1_epi8('\n');
      const __m128i tab = _mm_set1_epi8('\t');
      const __m128i eq = _mm_set1_epi8('=');
      while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
        const auto ends = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        const auto eqs = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, eq)));
        const auto odd = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, tab), v)));
        const uint32_t before = ends != 0 ? (ends & (0u - ends)) - 1 : 0xFFFFu;
        if (equals == std::string_view::npos && (eqs & before) != 0) {
          equals = i + static_cast<size_t>(std::countr_zero(eqs & before));
        }
        if ((odd & before) != 0) seen |= kTab;
        if (ends != 0) {
          i += static_cast<size_t>(std::countr_zero(ends));
          atLineEnd = true;
          break;
        }
        i += 16;
      }
    }
#endif
    if (!atLineEnd) {
      while ((i = NextSpecial(base, i, n)) < n) {
        const uint8_t k = kClasses.of[static_cast<unsigned char>(base[i])];
        if (k == kLineEnd) break;
        if (k == kEquals && equals == std::string_view::npos) equals = i;
        seen |= k;
        ++i;
      }
    }
    const size_t end = i;
    if (i < n) {
      if (base[i] == '\r' && i + 1 < n && base[i + 1] == '\n') ++i;
      ++i;
    }
    pos_ = i;
    ++currentLine_;

    if ((seen & (kTab | kHighBit)) != 0) {
      // A line that is not plain ASCII or has a tab inside its text is copied into the line
      // buffer: decoded when it is not UTF-8, tabs made spaces, trimmed.
      const std::string_view raw(base + start, end - start);
      std::string text = common::IsValidUtf8(raw) ? std::string(raw) : common::Cp1252ToUtf8(raw);
      for (char& c : text) {
        if (c == '\t') c = ' ';
      }
      lineBuffer_ = std::move(text);
      const std::string_view line = common::TrimSpaces(lineBuffer_);
      if (line.empty() || line[0] == ';') continue;
      return Classify(line);
    }

    size_t e = end;
    while (e > textStart && base[e - 1] == ' ') --e;
    if (e == textStart || base[textStart] == ';') continue;
    if (equals != std::string_view::npos) {
      size_t keyEnd = equals;
      while (keyEnd > textStart && base[keyEnd - 1] == ' ') --keyEnd;
      key_.resize(keyEnd - textStart);
      CopyUpperAscii(base + textStart, key_.data(), key_.size());
      size_t valueStart = equals + 1;
      while (valueStart < e && base[valueStart] == ' ') ++valueStart;
      valueView_ = std::string_view(base + valueStart, e - valueStart);
      valueCopied_ = false;
      return TokenKeyValue;
    }
    // No "=": an END line, a BLOCK line or a syntax error.
    const std::string_view line(base + textStart, e - textStart);
    if (line.size() == 3 && SameLetters(line, "end")) return TokenEndBlock;
    if (ParseBlock(line)) return TokenStartBlock;
    return Classify(line);
  }
}

int BlockParser::Classify(std::string_view line) {
  if (ParseKeyValue(line)) return TokenKeyValue;
  if (ParseEnd(line)) return TokenEndBlock;
  if (ParseBlock(line)) return TokenStartBlock;
  throw AutomationError(kBlockSyntaxError, "BlockParse.GetToken",
                        common::FormatMessage(syntaxMessage_, {common::Variant(std::to_string(currentLine_))}));
}

bool BlockParser::ParseKeyValue(std::string_view line) {
  line = common::TrimSpaces(line);
  const size_t eq = line.find('=');
  if (line.empty() || eq == std::string_view::npos) return false;
  key_.assign(common::TrimRightSpaces(line.substr(0, eq)));
  for (char& c : key_) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  value_.assign(common::TrimLeftSpaces(line.substr(eq + 1)));
  valueView_ = value_;
  valueCopied_ = true;
  return true;
}

bool BlockParser::ParseEnd(std::string_view line) {
  line = common::TrimSpaces(line);
  return !line.empty() && common::EqualsNoCase(line, "END");
}

bool BlockParser::ParseBlock(std::string_view line) {
  line = common::TrimSpaces(line);
  if (line.empty()) return false;
  const size_t space = line.find(' ');
  const std::string_view head = space == std::string_view::npos ? line : line.substr(0, space);
  if (!SameLetters(head, "block")) return false;
  blockType_.clear();
  blockName_.clear();
  if (space == std::string_view::npos) return true;
  const std::string_view rest = common::TrimLeftSpaces(line.substr(space + 1));
  if (rest.empty()) return true;
  const size_t typeEnd = rest.find(' ');
  blockType_.assign(typeEnd == std::string_view::npos ? rest : rest.substr(0, typeEnd));
  for (char& c : blockType_) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (typeEnd == std::string_view::npos) return true;
  const std::string_view remainder = common::TrimLeftSpaces(rest.substr(typeEnd + 1));
  if (!remainder.empty()) {
    const size_t nameEnd = remainder.find(' ');
    blockName_.assign(nameEnd == std::string_view::npos ? remainder : remainder.substr(0, nameEnd));
  }
  return true;
}

}  // namespace zephra::document
