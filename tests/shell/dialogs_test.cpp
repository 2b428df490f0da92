// The keypad and the start-part dialog.

#include <QLabel>
#include <QPushButton>

#include "shell/windows/form_keypad.h"
#include "shell/windows/form_start_part.h"
#include "shell_fixture.h"
#include "support/scripted_prompts.h"

namespace zephra::testing {
namespace {

using shell::FormKeypad;
using shell::FormStartPart;

// The second argument is 15, the twips per pixel that the geometry checks below divide by.
common::gui::ScreenRes Screen1024() {
  common::gui::ScreenRes r;
  r.Initialize(1024 * 15, 15);
  return r;
}

QString Number(FormKeypad& k) { return k.findChild<QLabel*>("lblNumber")->text(); }

TEST(FormKeypad, LeadingZerosClearDeleteSignAndEnter) {
  common::SetLanguage(common::kLanguageEnglish);
  struct Case {
    std::vector<const char*> keys;
    int32_t result;
    const char* shown;
  };
  // The cases cover these keys: leading zeros are dropped, Enter on nothing gives 0, Del removes
  // the last digit, Clear starts over, and Sign toggles.
  const Case cases[] = {
      {{"cmdZero", "cmdZero", "cmdSeven"}, 7, "7"},
      {{"cmdEnter"}, 0, "0"},
      {{"cmdOne", "cmdTwo", "cmdDel", "cmdThree"}, 13, "13"},
      {{"cmdNine", "cmdClear", "cmdFour"}, 4, "4"},
      {{"cmdFive", "cmdSign"}, -5, "-5"},
      {{"cmdFive", "cmdSign", "cmdSign"}, 5, "5"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh keypad. Prepare with true allows the sign that the Sign cases need.
    FormKeypad keypad(Screen1024(), 15);
    keypad.Prepare("code", true);
    for (const char* key : c.keys) keypad.findChild<QPushButton*>(key)->click();
    EXPECT_EQ(keypad.Result(), c.result) << c.shown;
    EXPECT_EQ(Number(keypad), c.shown);
  }
}

TEST(FormKeypad, SecureModeShowsAsterisksAndKeysAreTouchSized) {
  common::SetLanguage(common::kLanguageEnglish);
  FormKeypad keypad(Screen1024(), 15);
  // Secure mode masks only the display; Result still returns the typed number.
  keypad.SetSecure(true);
  keypad.Prepare("Enter the access code", false);
  for (const char* key : {"cmdOne", "cmdTwo", "cmdThree", "cmdFour"}) keypad.findChild<QPushButton*>(key)->click();
  EXPECT_EQ(Number(keypad), "****");
  EXPECT_EQ(keypad.Result(), 1234);
  // Unsigned entry: no sign, and never a fraction.
  EXPECT_FALSE(keypad.findChild<QPushButton*>("cmdSign")->isEnabled());
  EXPECT_FALSE(keypad.findChild<QPushButton*>("cmdPeriod")->isEnabled());
  // 1320 x 864 twips keys at 15 twips a pixel; Enter spans two rows.
  QPushButton* seven = keypad.findChild<QPushButton*>("cmdSeven");
  QPushButton* enter = keypad.findChild<QPushButton*>("cmdEnter");
  // Dividing twips by 15 gives 1320/15 = 88 and 864/15 = 57.6, shown as 58. For Enter, (1728 +
  // 135)/15 = 124.2 gives 124 and (3960 + 480)/15 gives an x of 296.
  EXPECT_EQ(seven->geometry(), QRect(8, 92, 88, 58));
  EXPECT_EQ(enter->height(), 124);  // (2 x 864 + 135) twips
  EXPECT_EQ(enter->x(), (3 * 1320 + 480) / 15);
  EXPECT_EQ(keypad.windowTitle(), QString::fromStdString(common::GetMessage(30118)));
}

class StartPartTest : public ScriptedPromptsTest {
 protected:
  void SetUp() override {
    ScriptedPromptsTest::SetUp();
    // The menu lives in the temporary home, and the single entry added is what each dialog
    // prepares.
    menu_.Initialize(home_.Path());
    entry_ = &menu_.SubMenus().Add("Bracket BRACKET-7", "PART PROGRAM");
  }
  TempHome home_;
  shell::Menu menu_{common::ProgramKind::Shell};
  shell::MenuItem* entry_ = nullptr;
};

TEST_F(StartPartTest, WithoutPreviewOrHelpOnlyNameStartAndCancelRightAligned) {
  FormStartPart dialog(Screen1024(), 15);
  dialog.Prepare(*entry_);
  auto* name = dialog.findChild<QLabel*>("lblName");
  auto* cancel = dialog.findChild<QPushButton*>("cmdCancel");
  auto* start = dialog.findChild<QPushButton*>("cmdStart");
  auto* help = dialog.findChild<QPushButton*>("cmdHelp");
  EXPECT_EQ(name->text(), "Bracket BRACKET-7");
  EXPECT_TRUE(name->font().bold());
  EXPECT_TRUE(dialog.findChild<QWidget*>("picPreviewHost")->isHidden());
  EXPECT_TRUE(help->isHidden());
  EXPECT_FALSE(help->isEnabled());
  // Cancel's right edge lines up with the name's. Start ends 8 pixels, that is 120/15, left of
  // Cancel.
  EXPECT_EQ(cancel->geometry().right(), name->geometry().right());
  EXPECT_EQ(start->x() + start->width() + 8, cancel->x());  // 120 twips apart
  EXPECT_EQ(cancel->size(), QSize(88, 58));
  EXPECT_TRUE(Prompts().Records().empty());
}

TEST_F(StartPartTest, AMissingPreviewIsReportedOnceAndHidden) {
  // A missing preview file is reported once with its path, then cleared from the entry.
  entry_->SetPreview(home_.File("nothere.png"));
  entry_->SetHelpFile(home_.File("part.html"));
  FormStartPart dialog(Screen1024(), 15);
  dialog.Prepare(*entry_);
  ASSERT_EQ(Prompts().Records().size(), 1u);
  EXPECT_EQ(Prompts().Records()[0].text, common::FormatMessage(30152, {home_.File("nothere.png")}));
  EXPECT_TRUE(entry_->Preview().empty());
  EXPECT_TRUE(dialog.findChild<QWidget*>("picPreviewHost")->isHidden());
  // With a help file, Help stands at the name's right edge and Cancel left of it.
  auto* help = dialog.findChild<QPushButton*>("cmdHelp");
  EXPECT_FALSE(help->isHidden());
  EXPECT_EQ(help->geometry().right(), dialog.findChild<QLabel*>("lblName")->geometry().right());
  EXPECT_LT(dialog.findChild<QPushButton*>("cmdCancel")->geometry().right(), help->x());
}

TEST_F(StartPartTest, StartRecordsTheHistoryFolderAndAnEmptyOneRemovesIt) {
  common::RegEntry reg;
  reg.CreateKey("USER_ZEP");
  reg.OpenKey("USER_ZEP");
  reg.SetString("ActiveHistoryDirectory", "/old");
  reg.SetString("ActiveHistoryTitle", "Old");
  // A history title is set but no directory, so Start removes ActiveHistoryDirectory and writes
  // the new title.
  entry_->SetHistoryTitle("Bracket");
  FormStartPart dialog(Screen1024(), 15);
  dialog.Prepare(*entry_);
  dialog.findChild<QPushButton*>("cmdStart")->click();
  EXPECT_TRUE(dialog.Started());
  std::vector<std::array<std::string, 2>> values;
  reg.QueryValues(values);
  bool hasDir = false;
  // The value's absence is checked by name in the value list, not by reading it.
  for (const auto& v : values) hasDir |= v[0] == "ActiveHistoryDirectory";
  EXPECT_FALSE(hasDir);
  EXPECT_EQ(reg.GetString("ActiveHistoryTitle"), "Bracket");

  FormStartPart again(Screen1024(), 15);
  again.Prepare(*entry_);
  // Cancel leaves Started false.
  again.findChild<QPushButton*>("cmdCancel")->click();
  EXPECT_FALSE(again.Started());
}

}  // namespace
}  // namespace zephra::testing
