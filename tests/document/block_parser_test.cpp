/*
 * Tests the line tokeniser of the block format. Each input is opened as text or as a file, and
 * GetToken is then called until it gives the end-of-file token or throws AutomationError. The
 * helper below turns each token into a "LINE KIND fields" string, so whole token lists can be
 * compared at once. The cases cover how lines are classified, how line ends are counted, the
 * wording of syntax errors, repeated end of file, values that outlive their bytes, and files
 * opened only for reading. Random input is checked against a plain line-by-line reading.
 */
#include <gtest/gtest.h>

#include <random>

#include "common/automation_error.h"
#include "common/string_res.h"
#include "common/text.h"
#include "document/block_parser.h"
#include "support/temp_home.h"

using namespace zephra;
using document::BlockParser;

namespace {

// The tokens of a text as "LINE KIND fields" strings, the way `zephra tokens` lists them.
std::vector<std::string> Tokens(const std::string& text, std::string* error = nullptr) {
  // Every helper call uses the shell syntax; the editor syntax is tried on its own in the syntax
  // error test.
  BlockParser p(document::kBlockSyntaxShell);
  p.OpenText(text);
  std::vector<std::string> out;
  try {
    while (true) {
      const int t = p.GetToken();
      // CurrentLine is read after each token, so a token reports the physical line it came from.
      // End of file reports the last line read, which is 0 for empty text.
      const std::string line = std::to_string(p.CurrentLine());
      // The block type comes back upper-cased and the name is only the first word after it: "block
      // slide   Front View" gives SLIDE and Front.
      if (t == BlockParser::TokenStartBlock) out.push_back(line + " BLOCK|" + p.BlockType() + "|" + p.BlockName());
      if (t == BlockParser::TokenEndBlock) out.push_back(line + " END");
      // Keys are upper-cased, trimmed around the '=' and keep their inner spaces; values keep
      // their case and any further '=' signs.
      if (t == BlockParser::TokenKeyValue) out.push_back(line + " KV|" + p.Key() + "|" + p.Value());
      // The loop ends only here or on an exception, because every call after the last line gives
      // end of file again.
      if (t == BlockParser::TokenEndFile) {
        out.push_back(line + " EOF");
        break;
      }
    }
  } catch (const common::AutomationError& e) {
    // An error ends the list early, so the caller gets the tokens read before the bad line
    // together with the error text.
    if (error) *error = std::to_string(e.Number()) + " " + e.Source() + " " + e.Description();
  }
  return out;
}

using V = std::vector<std::string>;

}  // namespace

class BlockParserTest : public ::testing::Test {
 protected:
  // Error descriptions are compared as English text, so each test starts with the language set to
  // English.
  void SetUp() override { common::SetLanguage(common::kLanguageEnglish); }
};

TEST_F(BlockParserTest, LinesAreClassifiedAsTheFormatSays) {
  const std::pair<const char*, V> cases[] = {
      {"  key name   =   some value = 2  ", {"1 KV|KEY NAME|some value = 2", "1 EOF"}},
      {"=abc", {"1 KV||abc", "1 EOF"}},
      {"abc=", {"1 KV|ABC|", "1 EOF"}},
      {"end\r\nEnd\r\nEND", {"1 END", "2 END", "3 END", "3 EOF"}},
      {"block   slide   Front View", {"1 BLOCK|SLIDE|Front", "1 EOF"}},
      {"BLOCK", {"1 BLOCK||", "1 EOF"}},
      {"BLOCK\tIcon\tLeft", {"1 BLOCK|ICON|Left", "1 EOF"}},
      {"BLOCK Icon A=B", {"1 KV|BLOCK ICON A|B", "1 EOF"}},
      {"END=1", {"1 KV|END|1", "1 EOF"}},
      {"; BLOCK Slide\r\n  ;x=1\r\nk=v ; not a comment", {"3 KV|K|v ; not a comment", "3 EOF"}},
      {"\r\n\t\r\n;c\r\n   \r\n", {"4 EOF"}},
      {"", {"0 EOF"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Tokens(text), expected) << text;
}

TEST_F(BlockParserTest, EveryLineEndCountsOnceAndLinesArePhysical) {
  EXPECT_EQ(Tokens("a=1\rb=2\nc=3\r\nd=4\n\ne=5"),
            (V{"1 KV|A|1", "2 KV|B|2", "3 KV|C|3", "4 KV|D|4", "6 KV|E|5", "6 EOF"}));
}

TEST_F(BlockParserTest, SyntaxErrorsNameThePhysicalLine) {
  // END must stand alone, and BLOCK must be followed by whitespace or nothing. A line without '='
  // that is neither is an error. The reported number counts blank and comment lines too.
  const std::pair<const char*, const char*> cases[] = {
      {"BLOCK Slide\r\n\r\nEND now", "5000 BlockParse.GetToken Syntax error in line 3."},
      {"ENDS", "5000 BlockParse.GetToken Syntax error in line 1."},
      {"BLOCKSlide", "5000 BlockParse.GetToken Syntax error in line 1."},
      {";\r\n;\r\nhello", "5000 BlockParse.GetToken Syntax error in line 3."},
  };
  for (const auto& [text, expected] : cases) {
    std::string error;
    Tokens(text, &error);
    EXPECT_EQ(error, expected) << text;
  }
  // The editor's and the manager's own messages.
  BlockParser editor(document::kBlockSyntaxEditor);
  // The editor syntax gives the same description, and CurrentLine stays on the failing line after
  // the throw.
  editor.OpenText("x");
  try {
    editor.GetToken();
    FAIL();
  } catch (const common::AutomationError& e) {
    EXPECT_EQ(e.Description(), "Syntax error in line 1.");
    EXPECT_EQ(editor.CurrentLine(), 1);
  }
}

TEST_F(BlockParserTest, EndOfFileRepeatsAndClosingIsIdempotent) {
  BlockParser p;
  p.OpenText("a=1");
  EXPECT_EQ(p.GetToken(), BlockParser::TokenKeyValue);
  // After the last line, every further call gives end of file again instead of throwing.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.GetToken(), BlockParser::TokenEndFile);
  p.CloseFile();
  p.CloseFile();
  EXPECT_FALSE(p.IsOpen());
  EXPECT_EQ(p.Key(), "A");  // properties keep what they held
}

// A value is read where it lies in the bytes and copied only when asked for as a string: it
// stays readable after the bytes are closed or replaced.
TEST_F(BlockParserTest, ValuesStayReadableAfterTheirBytesGo) {
  BlockParser p;
  // The view has the spaces around the value trimmed off. The second line is not valid UTF-8, so
  // it is decoded before its view is taken.
  p.OpenText("a = x y \r\nb=\xE9t\xE9\r\nc=3");
  ASSERT_EQ(p.GetToken(), BlockParser::TokenKeyValue);
  EXPECT_EQ(p.ValueView(), "x y");
  ASSERT_EQ(p.GetToken(), BlockParser::TokenKeyValue);
  EXPECT_EQ(p.ValueView(), "\xC3\xA9t\xC3\xA9");  // decoded first
  EXPECT_EQ(p.Value(), "\xC3\xA9t\xC3\xA9");
  ASSERT_EQ(p.GetToken(), BlockParser::TokenKeyValue);
  p.CloseFile();
  // Value stays readable after CloseFile has released the bytes.
  EXPECT_EQ(p.Value(), "3");
  p.OpenText("k=v1");
  ASSERT_EQ(p.GetToken(), BlockParser::TokenKeyValue);
  // Opening new text without reading a token leaves the last value of the old text in place.
  p.OpenText(std::string(64, 'x'));
  EXPECT_EQ(p.Value(), "v1");
}

TEST_F(BlockParserTest, FilesOpenForReadingOnly) {
  zephra::testing::TempDir dir;
  // The byte order mark must be skipped for the first line to read as a block. The first line is
  // not valid UTF-8, while the NAME line is.
  const std::string path = dir.Write("a.zep", "\xEF\xBB\xBF" "BLOCK SlideShow Caf\xE9\r\nNAME=Gr\xC3\xBC\xC3\x9F" "e\r\nEND\r\n");
  BlockParser p;
  try {
    // Passing true as the second argument is refused with error 5000, and the parser stays closed.
    p.OpenFile(path, true);
    FAIL();
  } catch (const common::AutomationError& e) {
    EXPECT_EQ(e.Number(), 5000);
    EXPECT_EQ(e.Source(), "BlockParser.Open");
    EXPECT_EQ(e.Description(), "A block file can only be opened for reading.");
  }
  EXPECT_FALSE(p.IsOpen());
  p.OpenFile(path);
  // Opening resets the line count to 0 before any token is read.
  EXPECT_EQ(p.CurrentLine(), 0);
  EXPECT_EQ(p.GetToken(), BlockParser::TokenStartBlock);
  EXPECT_EQ(p.BlockName(), "Caf\xC3\xA9");  // a line that is not UTF-8 is Windows-1252
  EXPECT_EQ(p.GetToken(), BlockParser::TokenKeyValue);
  EXPECT_EQ(p.Value(), "Gr\xC3\xBC\xC3\x9F" "e");
  // Reopening starts again from the top.
  p.OpenFile(path);
  EXPECT_EQ(p.CurrentLine(), 0);
  EXPECT_EQ(p.GetToken(), BlockParser::TokenStartBlock);
  try {
    // A missing file gives the common FileNotFound number, not the parser's own 5000.
    p.OpenFile(dir.File("missing.zep"));
    FAIL();
  } catch (const common::AutomationError& e) {
    EXPECT_EQ(e.Number(), common::err::FileNotFound);
  }
}

TEST_F(BlockParserTest, ClassifiersWorkOnSingleLines) {
  BlockParser p;
  // The classifiers take one line that is already trimmed and report whether it matches; an empty
  // line matches none of them.
  EXPECT_FALSE(p.ParseKeyValue(""));
  EXPECT_FALSE(p.ParseEnd(""));
  EXPECT_FALSE(p.ParseBlock(""));
  EXPECT_TRUE(p.ParseBlock("BLOCK Value"));
  EXPECT_EQ(p.BlockType(), "VALUE");
  // A bare "block" is a block with an empty type, as in the "BLOCK" case of the token list.
  EXPECT_TRUE(p.ParseBlock("block"));
  EXPECT_EQ(p.BlockType(), "");
  // Each tab becomes a single space, not a run of spaces up to the next tab stop.
  EXPECT_EQ(BlockParser::ExpandTabs("a\tb\t"), "a b ");
}

TEST_F(BlockParserTest, RandomAndTruncatedInputNeverCrashes) {
  std::mt19937 rng(20261211);
  const std::string sample =
      "BLOCK SlideShow Demo\r\n\tNAME=Bracket\r\n\tBLOCK Slide Front\r\n\t\tKEY=1\r\n\tEND\r\nEND\r\n";
  const std::string alphabet = "BLOCKEND= ;\t\r\nabc\xE9\xC3\x00";
  // Every prefix of a well-formed nested file is tokenised, from empty to whole; a cut inside a
  // line end or a key must neither crash nor loop.
  for (size_t cut = 0; cut <= sample.size(); ++cut) Tokens(sample.substr(0, cut));
  for (int i = 0; i < 2000; ++i) {
    // Texts are up to 199 characters long; about one character in four is any byte, and the rest
    // are drawn from the format's own characters.
    std::string text(rng() % 200, ' ');
    for (char& c : text) {
      c = (rng() % 4 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    }
    BlockParser p;
    p.OpenText(text);
    // The guard fails the test if a text this short yields a thousand tokens without reaching end
    // of file, which would mean GetToken stopped advancing.
    int guard = 0;
    try {
      while (p.GetToken() != BlockParser::TokenEndFile) ASSERT_LT(++guard, 1000);
    } catch (const common::AutomationError& e) {
      // Any error thrown on random input must carry the parser's own syntax error number.
      ASSERT_EQ(e.Number(), 5000);
    }
  }
}

// The tokeniser reads lines where they lie in the bytes and copies only lines it must change;
// on random lines of the format's own characters it must give the tokens of the plain reading:
// split at CR, CR LF or LF, decode what is not UTF-8, make tabs spaces, trim, skip blank and
// comment lines, classify.
TEST_F(BlockParserTest, ReadingInPlaceGivesTheTokensOfThePlainReading) {
  // plain splits, decodes and classifies each line on its own, in the order GetToken is expected
  // to use, and takes a second parser only for its single-line classifiers.
  auto plain = [](const std::string& text) {
    BlockParser classifier(document::kBlockSyntaxShell);
    std::vector<std::string> out;
    // On a text shorter than three bytes, compare gives a mismatch, so no mark is skipped.
    size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int line = 0;
    while (pos < text.size()) {
      size_t end = text.find_first_of("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      std::string raw = text.substr(pos, end - pos);
      // A last line with no line end ends the text, and a CR directly followed by LF is one line
      // end, so CR and LF pieces that meet count as one.
      if (end == text.size()) {
        pos = end;
      } else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
        pos = end + 2;
      } else {
        pos = end + 1;
      }
      ++line;
      // Decoding comes before tab expansion and trimming, so each line is judged by its UTF-8
      // form.
      std::string decoded = common::IsValidUtf8(raw) ? raw : common::Cp1252ToUtf8(raw);
      const std::string l(common::TrimSpaces(BlockParser::ExpandTabs(decoded)));
      // A skipped line has already been counted, which keeps the numbers physical.
      if (l.empty() || l[0] == ';') continue;
      const std::string n = std::to_string(line);
      if (classifier.ParseKeyValue(l)) {
        out.push_back(n + " KV|" + classifier.Key() + "|" + classifier.Value());
      } else if (classifier.ParseEnd(l)) {
        out.push_back(n + " END");
      } else if (classifier.ParseBlock(l)) {
        out.push_back(n + " BLOCK|" + classifier.BlockType() + "|" + classifier.BlockName());
      } else {
        // On the first line that no classifier takes, the tokens so far are returned with the
        // exact error text that Tokens would give.
        return std::make_pair(out, "5000 BlockParse.GetToken Syntax error in line " + n + ".");
      }
    }
    // End of file carries the last line counted: 0 for an empty text or for one holding only a
    // byte order mark.
    out.push_back(std::to_string(line) + " EOF");
    return std::make_pair(out, std::string());
  };
  // "\r" and "\n" are separate pieces, so random joins make CR LF pairs as well as lone CR and LF;
  // "\r\n" is listed twice, so it is drawn twice as often.
  static const char* const kPieces[] = {"BLOCK", "block", "END", "end", "Icon", "KEY", "value", "=", "==", " ",
                                        "  ", "\t", ";", "x", "\xE9", "\xC3\xBC", "\r\n", "\r", "\n", "\r\n"};
  std::mt19937 rng(42);
  for (int i = 0; i < 3000; ++i) {
    // Every seventh text starts with a byte order mark.
    std::string text = i % 7 == 0 ? "\xEF\xBB\xBF" : "";
    const int pieces = static_cast<int>(rng() % 40);
    for (int k = 0; k < pieces; ++k) text += kPieces[rng() % std::size(kPieces)];
    std::string error;
    const auto tokens = Tokens(text, &error);
    const auto [expected, expectedError] = plain(text);
    if (expectedError.empty()) {
      ASSERT_EQ(tokens, expected) << text;
    } else {
      // Tokens stops at the error; the tokens before it agree.
      ASSERT_EQ(error, expectedError) << text;
      // Both readings stop at the same line, so the tokens before the error must match as well.
      ASSERT_EQ(tokens, expected) << text;
    }
  }
}
