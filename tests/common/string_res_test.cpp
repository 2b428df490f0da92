/*
 * Checks the string-resource layer: the language code for each numeric language id, message lookup
 * from per-language catalogues, placeholder formatting, text resolution, help-file choice and the
 * default language taken from the POSIX locale. The current language and help file are
 * process-wide state, so the fixture resets both after every test. Tests that point
 * ZEPHRA_DATA_DIR at a temporary folder unset it at the end, so later tests read the normal
 * catalogues again.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/string_res.h"
#include "support/temp_home.h"

using namespace zephra::common;

class StringRes : public ::testing::Test {
 protected:
  // Runs after every test, even one whose EXPECTs failed, so a test that switched to German or
  // picked a help file cannot change what the next test sees.
  void TearDown() override {
    SetLanguage(kLanguageEnglish);
    ClearHelpFile();
  }
};

TEST_F(StringRes, LanguageCodes) {
  // 2049 and 0 yield ENU, as 1033 does, and -1 yields the pseudo code PIG.
  const std::pair<int32_t, const char*> cases[] = {
      {1031, "DEU"}, {2049, "ENU"}, {-1, "PIG"}, {1033, "ENU"}, {3082, "ESN"}, {6153, "ENI"}, {0, "ENU"}};
  for (const auto& [id, code] : cases) EXPECT_EQ(LanguageCode(id), code) << id;
}

TEST_F(StringRes, MessagesComeFromTheCatalogueOfTheLanguageAndRange) {
  // With no language loaded, a message lookup and an @-reference both give the empty string rather
  // than an error.
  ReleaseLanguage();
  EXPECT_EQ(GetMessage(30145), "");
  EXPECT_EQ(ResolveText("@30145"), "");
  SetLanguage(kLanguageGerman);
  EXPECT_EQ(GetMessage(30145), "Diashow-Monitor");
  EXPECT_EQ(GetMessage(33067), "Die Verbindung zu Quarvex ist unterbrochen. Zephra Console wird beendet.");
  SetLanguage(kLanguageEnglish);
  EXPECT_EQ(GetMessage(30145), "Slide Show Monitor");
  // For 1036 the lookup returns the resource-not-found text instead of a message.
  SetLanguage(1036);
  EXPECT_EQ(GetMessage(30145), "Error: Resource File Not Found");
  // The pseudo language returns the English text wrapped in two marker characters.
  SetLanguage(kLanguagePseudo);
  EXPECT_EQ(GetMessage(30145), "\xC2\xBBSlide Show Monitor\xC2\xAB");
}

TEST_F(StringRes, MissingNumbersGiveTheBaseMessageWithTheNumber) {
  SetLanguage(kLanguageEnglish);
  // A number absent from a loaded catalogue gives that language's own missing-message text with
  // the number inserted.
  EXPECT_EQ(GetMessage(30999), "Message 30999 is missing from the message catalogue.");
  SetLanguage(kLanguageGerman);
  EXPECT_EQ(GetMessage(31999), "Die Meldung 31999 fehlt im Meldungskatalog.");
}

TEST_F(StringRes, FormattingReplacesOnlyTheArgumentsGiven) {
  zephra::testing::TempDir data;
  data.Write("lang/ENU30000.txt", "30000\tmissing %0%\n30500\tLine %0% of %1%\n30501\ta\\tb\\\\n\\n%0%%0%\n30502\t%0% and %1%\n");
  ::setenv("ZEPHRA_DATA_DIR", data.Path().c_str(), 1);
  SetLanguage(kLanguageEnglish);
  EXPECT_EQ(FormatMessage(30500, {Variant(12), Variant("menu.cfg")}), "Line 12 of menu.cfg");
  // A placeholder with no matching argument stays as literal %1% text.
  EXPECT_EQ(FormatMessage(30500, {Variant(12)}), "Line 12 of %1%");
  // A Missing argument, and at the next check an empty array, count as not given, so their
  // placeholder is left in place.
  EXPECT_EQ(FormatMessage(30500, {Variant::Missing(), Variant("x")}), "Line %0% of x");
  EXPECT_EQ(FormatMessage(30501, {Variant("%0%")}), "a\tb\\n\n%0%%0%");
  EXPECT_EQ(FormatMessage(30500, {Variant(std::vector<Variant>{}), Variant("y")}), "Line %0% of y");
  // An inserted argument is never searched again: arguments naming each other stay as given.
  EXPECT_EQ(FormatMessage(30502, {Variant("%1%"), Variant("Slide%1%Show")}), "%1% and Slide%1%Show");
  EXPECT_EQ(FormatMessage(30502, {Variant("%1%%1%%1%%1%"), Variant("%0%%0%%0%%0%")}), "%1%%1%%1%%1% and %0%%0%%0%%0%");
  ::unsetenv("ZEPHRA_DATA_DIR");
}

TEST_F(StringRes, ReplaceAllAndResolveText) {
  // Matches are taken left to right without overlap, so "aaa" gives one "aa" match plus a leftover
  // "a". An empty pattern leaves the input unchanged, and growing "." into ".." does not loop.
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("a.b.c", ".", ".."), "a..b..c");
  SetLanguage(kLanguageEnglish);
  EXPECT_EQ(ResolveText("@30145"), "Slide Show Monitor");
  // A single character passes through unchanged, a longer plain word comes back in brackets, and
  // an @ not followed by a number is bracketed as well.
  EXPECT_EQ(ResolveText("X"), "X");
  EXPECT_EQ(ResolveText("Results"), "[Results]");
  EXPECT_EQ(ResolveText("@abc"), "[@abc]");
}

TEST_F(StringRes, HelpFileFallsBackToEnglishAndKeepsTheLastChoice) {
  zephra::testing::TempDir data;
  data.Write("lang/ENU30000.txt", "30000\tx\n");
  data.Write("help/zepENU.html", "<html></html>");
  ::setenv("ZEPHRA_DATA_DIR", data.Path().c_str(), 1);
  // No German help file exists yet, so the choice falls back to the English HTML file and still
  // reports success.
  EXPECT_TRUE(SelectHelpFile(kLanguageGerman, "zep"));
  EXPECT_EQ(HelpFile(), data.File("help/zepENU.html"));
  EXPECT_TRUE(IsHtmlHelp());
  data.Write("help/zepDEU.html", "<html></html>");
  EXPECT_TRUE(SelectHelpFile(kLanguageGerman, "zep"));
  EXPECT_EQ(HelpFile(), data.File("help/zepDEU.html"));
  // A base name with no file in either language returns false and keeps the previous choice.
  EXPECT_FALSE(SelectHelpFile(kLanguageGerman, "zepmn"));
  EXPECT_EQ(HelpFile(), data.File("help/zepDEU.html"));
  // Old help extensions, in any letter case, map to the .html name.
  EXPECT_EQ(HelpFileForName("parts.CHM"), "parts.html");
  EXPECT_EQ(HelpFileForName("parts.hlp"), "parts.html");
  ::unsetenv("ZEPHRA_DATA_DIR");
}

TEST_F(StringRes, UserLanguageFollowsThePosixLocale) {
  // LC_ALL takes precedence over the other locale variables, so setting it alone drives the
  // result. The prior value is saved and restored afterwards.
  const char* old = std::getenv("LC_ALL");
  std::string saved = old ? old : "";
  // A region or @modifier selects a sublanguage id, a bare language code works, and both C and an
  // unknown locale give 1033.
  const std::pair<const char*, int32_t> cases[] = {
      {"de_DE.UTF-8", 1031}, {"en_US.UTF-8", 1033}, {"en_GB", 2057}, {"de_AT@euro", 3079},
      {"fr", 1036},          {"C", 1033},           {"xx_YY", 1033}};
  for (const auto& [locale, id] : cases) {
    ::setenv("LC_ALL", locale, 1);
    EXPECT_EQ(UserDefaultLanguage(), id) << locale;
  }
  if (old) {
    ::setenv("LC_ALL", saved.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}
