/*
 * Writes and reads the key lines of the block format. The writers append tab-indented KEY=VALUE
 * lines ended by CR LF. The readers turn the parser's current value into an int16, int32, double
 * or bool: first by a direct parse of the value view, then by the general Variant conversion. A
 * failed conversion is thrown again with its number, the current line, the key and its own
 * description. Unknown keys only raise a prompt, so loading goes on; structure errors and block
 * mismatches throw kStructureError.
 */
#include "document_io.h"

#include <charconv>

#include "common/automation_error.h"
#include "common/number_text.h"
#include "common/prompts.h"
#include "common/string_res.h"

namespace zephra::document {

using common::AutomationError;
using common::Variant;

// Folds the signed warning and error states into the plain Warning or Error; every other state, a
// plain one included, is returned as it is.
int32_t FoldTolerance(int32_t state) {
  switch (state) {
    case tolerance::WarningPlus:
    case tolerance::WarningMinus: return tolerance::Warning;
    case tolerance::ErrorPlus:
    case tolerance::ErrorMinus: return tolerance::Error;
    default: return state;
  }
}

// True for each state whose value lies from Warning through ErrorMinus inclusive, so the answer
// depends on the order in which the tolerance constants are numbered.
bool IsOutOfToleranceState(int32_t state) { return state >= tolerance::Warning && state <= tolerance::ErrorMinus; }

namespace {

// One tab per level of depth.
void Indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth), '\t'); }

// Runs fn on a Variant of the copied value. RaiseBadValue always throws, so an AutomationError
// from the conversion never lets control fall off the end.
template <class Fn>
auto Convert(const BlockParser& parser, const MessageProfile& profile, int32_t sourceMessage, Fn fn)
    -> decltype(fn(Variant())) {
  try {
    return fn(Variant(parser.Value()));
  } catch (const AutomationError& e) {
    RaiseBadValue(e, parser, profile, sourceMessage);
  }
}

// Plain decimal integers of up to nine digits, the form every writer uses, are read directly;
// anything else takes the general conversion, which gives the same number for these.
std::optional<int32_t> PlainInteger(std::string_view text) {
  // Digits exclude a leading minus: "-" alone counts 0 and "1234567890" counts 10, and both are
  // refused. Nine digits top out at 999999999, so from_chars cannot overflow an int32 here.
  const size_t digits = text.size() - (!text.empty() && text[0] == '-' ? 1 : 0);
  if (digits == 0 || digits > 9) return std::nullopt;
  int32_t v = 0;
  const char* const end = text.data() + text.size();
  const auto res = std::from_chars(text.data(), end, v);
  // The whole text must be consumed: "12a" or "+5" stops early and goes to the general conversion.
  if (res.ec != std::errc() || res.ptr != end) return std::nullopt;
  return v;
}

}  // namespace

void RaiseBadValue(const AutomationError& e, const BlockParser& parser, const MessageProfile& profile,
                   int32_t sourceMessage) {
  // Keeps the number of the conversion error, takes the source from the message resource, and
  // fills the profile's bad-value text with the line number, the key and the original description.
  throw AutomationError(e.Number(), common::GetMessage(sourceMessage),
                        common::FormatMessage(profile.badValue, {Variant(std::to_string(parser.CurrentLine())),
                                                                 Variant(parser.Key()), Variant(e.Description())}));
}

// CR and LF in a value each become a space so that the value stays on one line: "a\r\nb" is
// written as "a  b".
void WriteKeyLine(std::string& out, int depth, std::string_view key, std::string_view value) {
  Indent(out, depth);
  out.append(key);
  out.push_back('=');
  for (char c : value) out.push_back(c == '\r' || c == '\n' ? ' ' : c);
  out.append("\r\n");
}

void WriteKeyLine(std::string& out, int depth, std::string_view key, int32_t value) {
  WriteKeyLine(out, depth, key, std::to_string(value));
}

void WriteKeyLine(std::string& out, int depth, std::string_view key, bool value) {
  // Writes True or False, the exact words that KeyBool reads without a conversion.
  WriteKeyLine(out, depth, key, std::string_view(value ? "True" : "False"));
}

void WriteKeyDouble(std::string& out, int depth, std::string_view key, double value) {
  WriteKeyLine(out, depth, key, common::FormatDouble(value));
}

void WritePlainLine(std::string& out, int depth, std::string_view text) {
  Indent(out, depth);
  out.append(text);
  out.append("\r\n");
}

int16_t KeyInt(const BlockParser& parser, const MessageProfile& profile, int32_t sourceMessage) {
  // The direct parse is used only within the int16 range; "40000" parses but is handed to ToInt,
  // which decides the outcome.
  if (auto v = PlainInteger(parser.ValueView()); v && *v >= INT16_MIN && *v <= INT16_MAX) return static_cast<int16_t>(*v);
  return Convert(parser, profile, sourceMessage, [](const Variant& v) { return v.ToInt(); });
}

int32_t KeyLong(const BlockParser& parser, const MessageProfile& profile, int32_t sourceMessage) {
  if (auto v = PlainInteger(parser.ValueView())) return *v;
  return Convert(parser, profile, sourceMessage, [](const Variant& v) { return v.ToLong(); });
}

double KeyDouble(const BlockParser& parser, const MessageProfile& profile, int32_t sourceMessage) {
  // A plain number as the writers write it ("25.0123", "-.5", "1E-05") is read at once: from_chars
  // takes exactly the texts ParseNumber takes that start with a digit, "-" or "." and have no
  // blanks around, and gives the same double.
  const std::string_view text = parser.ValueView();
  const auto digitOrPoint = [&](size_t i) { return i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.'); };
  // Taken only when the text starts with a digit or ".", or with "-" and then one of those. "inf",
  // "nan" and texts with leading blanks go on to ParseNumber.
  if (digitOrPoint(0) || (!text.empty() && text[0] == '-' && digitOrPoint(1))) {  // never "inf" or "nan"
    double d = 0;
    const char* const end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, d);
    // A partial parse such as "1.5x" fails this check and falls through.
    if (res.ec == std::errc() && res.ptr == end) return d;
  }
  // The general conversion of a text to a double is this one, after trying it as a number.
  if (auto d = common::ParseNumber(text)) return *d;
  return Convert(parser, profile, sourceMessage, [](const Variant& v) { return v.ToDouble(); });
}

bool KeyBool(const BlockParser& parser, const MessageProfile& profile, int32_t sourceMessage) {
  // Case-sensitive match; "true" or "TRUE" goes through ToBool.
  if (parser.ValueView() == "True") return true;
  if (parser.ValueView() == "False") return false;
  return Convert(parser, profile, sourceMessage, [](const Variant& v) { return v.ToBool(); });
}

void ReportUnknownKey(const MessageProfile& profile, std::string_view blockWord, const std::string& key,
                      int32_t titleMessage) {
  // Shows an OK prompt and returns; the caller skips the key and keeps reading.
  common::CurrentPrompts().ShowMessage(
      common::FormatMessage(profile.unknownKey, {Variant(std::string(blockWord)), Variant(key)}), common::mb::OK,
      common::GetMessage(titleMessage));
}

void RaiseStructureError(int32_t sourceMessage, int32_t descriptionMessage, std::initializer_list<Variant> args) {
  throw AutomationError(kStructureError, common::GetMessage(sourceMessage),
                        common::FormatMessage(descriptionMessage, args));
}

void RaiseBlockMismatch(const BlockParser& parser, const MessageProfile& profile, int32_t sourceMessage,
                        std::string_view expected) {
  // The message arguments are the word BLOCK, the current line, the expected block type and the
  // type that was read.
  RaiseStructureError(sourceMessage, profile.blockMismatch,
                      {Variant("BLOCK"), Variant(std::to_string(parser.CurrentLine())),
                       Variant(std::string(expected)), Variant(parser.BlockType())});
}

}  // namespace zephra::document
