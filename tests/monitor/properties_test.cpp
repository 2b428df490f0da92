// The monitor's property page and the slide-show setup dialog on their real windows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>

#include "common/component_registry.h"
#include "common/ini_file.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "monitor/properties/frm_add_on.h"
#include "monitor/properties/frm_properties.h"
#include "monitor/monitor_server.h"
#include "monitor/properties/property_page.h"
#include "support/scripted_prompts.h"
#include "support/temp_home.h"

namespace zephra::monitor {
namespace {

using common::Variant;
using testing::ReadAll;

const char* const kKey = "USER_ZEP\\ShowMonitor0";

// A picture of the window for a person to look at, under the build tree.
void SaveShot(QWidget* w, const char* name) {
#ifdef ZEPHRA_SCREENSHOT_DIR
  QDir().mkpath(ZEPHRA_SCREENSHOT_DIR);
  w->grab().save(QString(ZEPHRA_SCREENSHOT_DIR) + "/" + name);
#else
  (void)w;
  (void)name;
#endif
}

// Returns "<no key>" when the key itself is absent, so a test can tell a missing key from a
// missing value. The Cancel check further down expects "" for an unwritten name under an existing
// key.
std::string Setting(const std::string& name, const std::string& key = kKey) {
  common::RegEntry reg;
  if (!reg.TestKey(key)) return "<no key>";
  reg.OpenKey(key);
  return reg.GetString(name);
}

// CreateKey comes before OpenKey so that a value can be stored in a fresh temporary home where the
// key does not exist yet.
void Store(const std::string& name, const std::string& value) {
  common::RegEntry reg;
  reg.CreateKey(kKey);
  reg.OpenKey(kKey);
  reg.SetString(name, value);
}

class PropertyPageTest : public testing::ScriptedPromptsTest {
 protected:
  // The base SetUp runs first so prompts can be scripted. Registering the property components is
  // what lets CreateObject resolve kPropertyPageProgId in Open.
  void SetUp() override {
    ScriptedPromptsTest::SetUp();
    RegisterPropertyComponents();
  }
  void TearDown() override {
    // page_ is a QPointer, so it is null if the window was already deleted. Flushing
    // DeferredDelete destroys the closed window before the base teardown and the temporary home go
    // away.
    if (page_) page_->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ScriptedPromptsTest::TearDown();
  }
  // The page as the manager opens it: by ProgID, late-bound.
  FrmProperties* Open(const std::string& key = kKey) {
    // Each call replaces component_ and page_. A test that reopens the page must therefore use
    // page_ or the returned pointer, not a window it got earlier.
    component_ = common::CreateObject(kPropertyPageProgId);
    component_->CallByName("EditProperties", {Variant(key), Variant(common::kLanguageEnglish)});
    page_ = std::dynamic_pointer_cast<PropertyPage>(component_)->Window();
    return page_;
  }

  testing::TempHome home_;
  std::shared_ptr<common::Dispatch> component_;
  QPointer<FrmProperties> page_;
};

// The key exists but holds no values, so every field shows its default. OK then writes ten values:
// FullScreen, the eight colours and OkPrintSlides.
TEST_F(PropertyPageTest, AnEmptyKeyShowsTheDefaultsAndOkWritesAllTenValues) {
  common::RegEntry().CreateKey(kKey);
  FrmProperties* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->windowTitle().toStdString(), common::GetMessage(properties_msg::Caption));
  EXPECT_EQ(page->tabProperties->count(), 1);
  EXPECT_EQ(page->tabProperties->tabText(0).toStdString(), common::GetMessage(properties_msg::GeneralTab));
  // There are eight colour rows, indexed 0 to 7 in the order of the written list below: 0
  // EmptyColor, 1 OKColor, up to 7 ErrorMinusColor.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(page->Color(i), kColorRows[static_cast<size_t>(i)].defaultColor) << i;
    EXPECT_EQ(page->Label1[static_cast<size_t>(i)]->text().toStdString(),
              common::GetMessage(kColorRows[static_cast<size_t>(i)].message));
  }
  EXPECT_FALSE(page->chkMode->isChecked());
  EXPECT_TRUE(page->chkOkPrint->isChecked());
  SaveShot(page, "properties.png");

  page->cmdOK->click();
  // Checking through the QPointer lets this pass whether OK hides the window or deletes it.
  EXPECT_FALSE(page_ && page_->isVisible());
  const std::pair<const char*, const char*> written[] = {
      {"FullScreen", "false"},          {"EmptyColor", "16776960"}, {"OKColor", "65280"},
      {"WarningColor", "65535"},        {"WarningPlusColor", "65535"}, {"WarningMinusColor", "65535"},
      {"ErrorColor", "255"},            {"ErrorPlusColor", "255"},  {"ErrorMinusColor", "255"},
      {"OkPrintSlides", "true"}};
  // Colours come back as decimal text and the two check boxes as "true" or "false".
  for (const auto& [name, value] : written) EXPECT_EQ(Setting(name), value) << name;
}

TEST_F(PropertyPageTest, StoredValuesAreShownAndUnreadableOnesKeepTheirDefault) {
  Store("FullScreen", "true");
  // "255|7" is expected to read as 255 for OKColor (index 1). "yellow" is expected to leave
  // WarningColor (index 2) at its default 65535.
  Store("OKColor", "255|7");
  Store("WarningColor", "yellow");
  Store("ErrorMinusColor", "-2147483633");  // the button-face system colour
  Store("OkPrintSlides", "false");
  FrmProperties* page = Open();
  EXPECT_TRUE(page->chkMode->isChecked());
  EXPECT_EQ(page->Color(1), 255u);
  EXPECT_EQ(page->Color(2), 65535u);
  // The stored negative number is kept as an unsigned 32-bit value: -2147483633 + 2^32 =
  // 0x8000000F. The swatch paints it as the light grey expected on the next line.
  EXPECT_EQ(page->Color(7), 0x8000000Fu);
  EXPECT_EQ(page->picColor[7]->palette().color(QPalette::Window), QColor(240, 240, 240));
  EXPECT_FALSE(page->chkOkPrint->isChecked());
}

TEST_F(PropertyPageTest, TheColourDialogChangesOnlyWhenAColourIsChosen) {
  common::RegEntry().CreateKey(kKey);
  FrmProperties* page = Open();
  // The scripted Cancel answers the colour prompt, so index 5 (ErrorColor) stays at its default
  // 255. The prompt record shows that 255 was offered as the starting colour.
  Prompts().AnswerCancel();
  page->cmdChange[5]->click();
  EXPECT_EQ(page->Color(5), 255u);
  ASSERT_EQ(Prompts().Records().size(), 1u);
  EXPECT_EQ(Prompts().Records()[0].kind, common::PromptKind::Color);
  EXPECT_EQ(Prompts().Records()[0].text, "255");  // opened on the swatch's colour

  Prompts().AnswerColor(0x123456);
  page->cmdChange[5]->click();
  EXPECT_EQ(page->Color(5), 0x123456u);
  // The swatch takes the low byte as red: 0x123456 paints as red 0x56, green 0x34, blue 0x12.
  EXPECT_EQ(page->picColor[5]->palette().color(QPalette::Window), QColor(0x56, 0x34, 0x12));

  page->cmdCancel->click();
  EXPECT_EQ(Setting("ErrorColor"), "");  // Cancel writes nothing
  // This opens a second page, which replaces page_, so the following steps go through page_. Only
  // OK on this page writes the chosen colour and FullScreen.
  Open()->chkMode->setChecked(true);
  Prompts().AnswerColor(0x123456);
  page_->cmdChange[5]->click();
  page_->cmdOK->click();
  // 0x123456 is stored in decimal as "1193046".
  EXPECT_EQ(Setting("ErrorColor"), std::to_string(0x123456));
  EXPECT_EQ(Setting("FullScreen"), "true");
}

// Each of the five ProgIDs must be known both to the component registry and to the registry's
// class-ID lookup.
TEST_F(PropertyPageTest, TheServerRegistersEveryPublicClass) {
  RegisterMonitorServer();
  for (const char* id : {"ZEPMonitor.Monitor", "ZEPMonitor.StatusMonitor", "ZEPMonitor.PropertyPage",
                         "ZEPMonitor.EditPIF", "ZEPMonitor.CIconFormat"}) {
    EXPECT_TRUE(common::ComponentRegistry::Instance().IsRegistered(id)) << id;
    EXPECT_FALSE(common::RegEntry().GetClassID(id).empty()) << id;
  }
}

TEST_F(PropertyPageTest, OkOnAMissingKeyCreatesIt) {
  // ShowMonitor7 is never created beforehand. OK creates it and writes the defaults, so OKColor
  // reads 65280.
  Open("USER_ZEP\\ShowMonitor7")->cmdOK->click();
  EXPECT_EQ(Setting("OKColor", "USER_ZEP\\ShowMonitor7"), "65280");
}

// The file has a comment line, a blank line, CRLF endings and a Zoom entry. Tests compare it byte
// for byte, so a round trip must keep all of them and their order.
const std::string kPif =
    "; written by the cell controller\r\n"
    "[Part]\r\n"
    "Name=Bracket\r\n"
    "\r\n"
    "[SlideShow]\r\n"
    "File=/shows/bracket.zep\r\n"
    "Zoom=2\r\n";

class AddOnTest : public testing::ScriptedPromptsTest {
 protected:
  testing::TempHome home_;
  // dialog_ is declared after home_, so it is destroyed first.
  FrmAddOn dialog_;
};

// With no [SlideShow] section the box starts unchecked, Browse is disabled and the label is empty.
// OK appends the section with an empty File, and no blank line is added before it.
TEST_F(AddOnTest, AFileWithoutTheSectionStartsInactiveAndOkWritesAnEmptyFile) {
  const std::string pif = home_.Write("part.pif", "[Part]\r\nName=Bracket\r\n");
  dialog_.Prepare("/ignored", pif);
  EXPECT_FALSE(dialog_.chkRtsmRun->isChecked());
  EXPECT_FALSE(dialog_.cmdBrowse->isEnabled());
  EXPECT_EQ(dialog_.lblFile->text(), "");
  dialog_.show();
  dialog_.cmdOK->click();
  EXPECT_TRUE(dialog_.Result());
  EXPECT_FALSE(dialog_.isVisible());
  EXPECT_EQ(ReadAll(pif), "[Part]\r\nName=Bracket\r\n[SlideShow]\r\nFile=\r\n");
}

TEST_F(AddOnTest, UncheckingAndCheckingAgainKeepsThePath) {
  const std::string pif = home_.Write("part.pif", kPif);
  dialog_.Prepare("", pif);
  EXPECT_TRUE(dialog_.chkRtsmRun->isChecked());
  EXPECT_TRUE(dialog_.cmdBrowse->isEnabled());
  EXPECT_EQ(dialog_.lblFile->text(), "/shows/bracket.zep");
  dialog_.show();
  SaveShot(&dialog_, "addon.png");
  // Unchecking clears the label but the dialog keeps the path, and checking again restores it. OK
  // therefore writes back exactly the original text.
  dialog_.chkRtsmRun->click();
  EXPECT_EQ(dialog_.lblFile->text(), "");
  EXPECT_FALSE(dialog_.cmdBrowse->isEnabled());
  dialog_.chkRtsmRun->click();
  EXPECT_EQ(dialog_.lblFile->text(), "/shows/bracket.zep");
  dialog_.cmdOK->click();
  EXPECT_EQ(ReadAll(pif), kPif);
}

TEST_F(AddOnTest, UncheckedOkEmptiesTheEntryAndCancelWritesNothing) {
  const std::string pif = home_.Write("part.pif", kPif);
  dialog_.Prepare("", pif);
  dialog_.chkRtsmRun->click();
  dialog_.cmdCancel->click();
  EXPECT_FALSE(dialog_.Result());
  EXPECT_EQ(ReadAll(pif), kPif);

  // Calling Prepare again reloads from the file after the Cancel. 18 is the length of
  // "/shows/bracket.zep", so File= stays with an empty value and Zoom is untouched.
  dialog_.Prepare("", pif);
  dialog_.chkRtsmRun->click();
  dialog_.cmdOK->click();
  std::string expected = kPif;
  expected.replace(expected.find("/shows/bracket.zep"), 18, "");
  EXPECT_EQ(ReadAll(pif), expected);
}

TEST_F(AddOnTest, BrowseStartsInTheSlideFolderAndTakesTheChosenFile) {
  {
    common::RegEntry reg;
    reg.CreateKey("Verdanto");
    reg.OpenKey("Verdanto");
    reg.SetString("DefaultSlideDirectory", "/shows/");
  }
  const std::string pif = home_.Write("part.pif", kPif);
  dialog_.Prepare("", pif);
  EXPECT_EQ(dialog_.BrowseFolder(), "/shows/");
  // A cancelled browse keeps the current path. The second browse takes the typed answer, and its
  // prompt is record 1. OK then changes File but leaves Zoom at 2.
  Prompts().AnswerCancel();
  dialog_.cmdBrowse->click();
  EXPECT_EQ(dialog_.lblFile->text(), "/shows/bracket.zep");
  Prompts().AnswerText("/shows/shaft.zep");
  dialog_.cmdBrowse->click();
  EXPECT_EQ(dialog_.lblFile->text(), "/shows/shaft.zep");
  ASSERT_EQ(Prompts().Records().size(), 2u);
  EXPECT_EQ(Prompts().Records()[1].title, common::GetMessage(addon_msg::BrowseTitle));
  dialog_.cmdOK->click();
  EXPECT_EQ(common::IniFile::Load(pif).Get("SlideShow", "File"), "/shows/shaft.zep");
  EXPECT_EQ(common::IniFile::Load(pif).Get("SlideShow", "Zoom"), "2");
}

TEST_F(AddOnTest, AFileThatCannotBeWrittenIsReportedAndTheDialogStays) {
  // The parent folder does not exist, so reading fails quietly and writing fails on OK. The
  // failure is reported in a prompt naming the path, Result stays false and the dialog stays open
  // until Cancel.
  const std::string pif = home_.File("missing-folder/part.pif");
  dialog_.Prepare("", pif);
  EXPECT_FALSE(dialog_.chkRtsmRun->isChecked());  // reading failed quietly: inactive
  dialog_.show();
  dialog_.cmdOK->click();
  EXPECT_FALSE(dialog_.Result());
  EXPECT_TRUE(dialog_.isVisible());
  ASSERT_EQ(Prompts().Records().size(), 1u);
  EXPECT_NE(Prompts().Records()[0].text.find(pif), std::string::npos);
  dialog_.cmdCancel->click();
}

TEST_F(AddOnTest, TheComponentOpensTheDialogModally) {
  RegisterPropertyComponents();
  const std::string pif = home_.Write("part.pif", kPif);
  bool sawDialog = false;
  // CallByName below blocks in the dialog's modal loop. A zero-delay timer therefore fires inside
  // that loop, where it finds the active modal dialog, unchecks the box and presses OK, which
  // empties File.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<FrmAddOn*>(QApplication::activeModalWidget());
    sawDialog = d != nullptr;
    if (!d) return;
    d->chkRtsmRun->click();
    d->cmdOK->click();
  });
  auto component = common::CreateObject(kEditPifProgId);
  component->CallByName("EditPIF", {Variant("/dir"), Variant(pif), Variant(common::kLanguageEnglish)});
  EXPECT_TRUE(sawDialog);
  // The component keeps the first EditPIF argument as its directory.
  EXPECT_EQ(std::dynamic_pointer_cast<EditPIF>(component)->Directory(), "/dir");
  EXPECT_EQ(common::IniFile::Load(pif).Get("SlideShow", "File"), "");
}

}  // namespace
}  // namespace zephra::monitor
