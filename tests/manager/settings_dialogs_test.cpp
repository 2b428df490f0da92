// The options dialog with the folder browser, the new-folder dialog and the machine list, and
// the access-code dialog.

#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

#include "manager/windows/form_access.h"
#include "manager/windows/form_browse.h"
#include "manager/windows/form_directories.h"
#include "manager/windows/form_folder.h"
#include "manager/windows/form_select_machine.h"
#include "manager_fixture.h"

using namespace zephra;
using manager::FormDirectories;
using zephra::testing::Child;
using zephra::testing::Click;
using zephra::testing::ManagerTest;
using zephra::testing::Type;
using zephra::testing::WhenShown;

namespace {

// Fixture for the options dialog. Each test gets the base manager setup and then a freshly loaded
// registry singleton, whose stored values the dialog shows and which OK writes back.
class Options : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // Loaded after the base SetUp so it reads the user values that setup left. The bitmap test
    // later checks BitmapDir on this same instance after OK.
    manager::ZEPRegistry::Instance().Load();
  }
  // Opens the options dialog, lets act work in it and returns Invoke's result.
  bool Run(std::function<void(FormDirectories&)> act) {
    // The handler must be registered before Invoke, because Invoke opens the dialog itself. In
    // these tests its bool is true after an accepted OK and false after Cancel, and it becomes
    // Run's result.
    WhenShown<FormDirectories>(std::move(act));
    return FormDirectories::Invoke();
  }
  // OK that must close the dialog; a refusal fails the test and cancels.
  void ClickOK(FormDirectories& d) {
    Click(d, "cmdOK");
    // If OK was refused, the dialog stays open and PromptTexts puts the refusal text into the
    // failure message.
    EXPECT_FALSE(d.isVisible()) << PromptTexts();
    // Cancelling a still-open dialog lets Invoke return false instead of leaving the dialog open.
    if (d.isVisible()) Click(d, "cmdCancel");
  }
};

}  // namespace

// Each of the three folders ('/', a path that does not exist and an empty box) must be refused
// with the same prompt. The dialog stays open and the cursor returns to the slide-folder box;
// after Cancel the stored default is still Home("SlideShow").
TEST_F(Options, RefusesTheRootAndMissingFolders) {
  std::vector<std::string> refusals;
  const bool accepted = Run([&](FormDirectories& d) {
    for (const char* folder : {"/", "/no/such/folder", ""}) {
      Type(d, "txtSlides", folder);
      Click(d, "cmdOK");
      EXPECT_TRUE(d.isVisible()) << folder;
      // The newest prompt record is this attempt's refusal, so three attempts give the three
      // identical strings compared below.
      refusals.push_back(Prompts().Records().back().text);
      EXPECT_EQ(d.focusWidget(), Child<QWidget>(d, "txtSlides"));
    }
    Click(d, "cmdCancel");
  });
  EXPECT_FALSE(accepted);
  // The last record's title and Exclamation style describe the third refusal.
  EXPECT_EQ(refusals, std::vector<std::string>(3, "Invalid entry: Default slide-show folder"));
  EXPECT_EQ(Prompts().Records().back().title, "Invalid entry:");
  EXPECT_EQ(Prompts().Records().back().options, common::mb::Exclamation);
  // Cancel wrote nothing, so the slide folder is still the fixture's default under the temporary
  // home.
  EXPECT_EQ(UserValue("DefaultSlideDirectory"), Home("SlideShow"));
}

// Creates Data/Sub/Deeper through the browser's new-folder dialog. The text box then shows the
// folder with a trailing separator, while the user value and the registry store it without one.
TEST_F(Options, NewFolderThroughTheBrowserAndStoredWithoutSeparator) {
  // Data must exist before the browser is pointed at it.
  std::filesystem::create_directories(Home("Data"));
  const bool accepted = Run([&](FormDirectories& d) {
    zephra::testing::SaveShot(d, "manager-options");
    // The handlers are nested: the browser's handler is registered before cmdBitmap opens the
    // browser, and inside it the new-folder handler is registered before cmdFolder.
    WhenShown<manager::FormBrowse>([&](manager::FormBrowse& b) {
      EXPECT_EQ(Child<QLabel>(b, "lblPrompt")->text().toStdString(), "Choose the default folder for pictures:");
      // The root is refused.
      b.SetPath("/");
      Click(b, "cmdOK");
      EXPECT_TRUE(b.isVisible());
      EXPECT_EQ(Prompts().Records().back().text,
                "Choose a folder below the root. The root itself cannot hold the suite's files.");
      b.SetPath(Home("Data"));
      WhenShown<manager::FormFolder>([&](manager::FormFolder& f) {
        EXPECT_EQ(Child<QLabel>(f, "lblFolder")->text().toStdString(), Home("Data") + "/");
        Type(f, "txtFolder", " /Sub:/Deeper/ ");  // the colon is dropped as it is typed
        Click(f, "cmdOK");
      });
      Click(b, "cmdFolder");
      // From the typed " /Sub:/Deeper/ ", the spaces, the outer slashes and the colon are all
      // gone. Path is Home("Data/Sub/Deeper"), two levels in one entry.
      EXPECT_EQ(b.Path(), Home("Data/Sub/Deeper"));
      Click(b, "cmdOK");
    });
    Click(d, "cmdBitmap");
    // The chosen folder comes back into txtBitmap with a trailing '/'. The stored value checked
    // after OK has none.
    EXPECT_EQ(Child<QLineEdit>(d, "txtBitmap")->text().toStdString(), Home("Data/Sub/Deeper/"));
    // A valid history size is typed so that OK is not refused for it; the size test shows that an
    // empty box is refused.
    Type(d, "txtMaxParts", "20");
    ClickOK(d);
  });
  EXPECT_TRUE(accepted);
  // OK left the nested folders on disk. Both the user value and the registry singleton hold the
  // path without the trailing '/'.
  EXPECT_TRUE(std::filesystem::is_directory(Home("Data/Sub/Deeper")));
  EXPECT_EQ(UserValue("DefaultBitmapDirectory"), Home("Data/Sub/Deeper"));
  EXPECT_EQ(manager::ZEPRegistry::Instance().BitmapDir(), Home("Data/Sub/Deeper"));
}

// Each case types a history size and a sample size and expects OK to accept or refuse. History
// sizes 0, 1000 and empty are refused. With a history of 10, samples of 1 or 11 are refused and 10
// passes. 999 with an empty sample passes and stores the sample as "0".
TEST_F(Options, HistoryAndSampleSizes) {
  struct Case {
    const char* maxParts;
    const char* sample;
    bool ok;
  };
  const Case cases[] = {{"0", "0", false}, {"1000", "0", false}, {"", "0", false}, {"10", "1", false},
                        {"10", "11", false}, {"10", "10", true}, {"999", "", true}};
  for (const Case& c : cases) {
    // Clears the earlier cases' prompts so that Records().back() belongs to this case.
    Prompts().ClearRecords();
    const bool accepted = Run([&](FormDirectories& d) {
      Type(d, "txtMaxParts", c.maxParts);
      Type(d, "txtSampleSize", c.sample);
      Click(d, "cmdOK");
      // Only a refused OK leaves the dialog open; Cancel then closes it so that Invoke returns
      // false.
      if (d.isVisible()) Click(d, "cmdCancel");
    });
    EXPECT_EQ(accepted, c.ok) << c.maxParts << "/" << c.sample << "\n" << PromptTexts();
    if (c.ok) {
      EXPECT_EQ(UserValue("HistoryMaxParts"), c.maxParts);
      EXPECT_EQ(UserValue("SampleSize"), std::string(c.sample).empty() ? "0" : c.sample);
    } else if (std::string(c.sample) == "0") {
      EXPECT_EQ(Prompts().Records().back().text, "The history size must be a number from 1 to 999.");
    } else {
      EXPECT_EQ(Prompts().Records().back().text, "Invalid entry: Sample size");
    }
  }
  // Letters never reach the number boxes.
  Run([&](FormDirectories& d) {
    // "2a-0." becomes "20": the letter, the minus sign and the point are dropped as they are
    // typed, and only the digits 2 and 0 remain.
    Type(d, "txtMaxParts", "2a-0.");
    EXPECT_EQ(Child<QLineEdit>(d, "txtMaxParts")->text().toStdString(), "20");
    Click(d, "cmdCancel");
  });
}

// The machine box starts at OFFLINE. The list offers OFFLINE and CMM1, and its OK is disabled
// until a row is current. The picked CMM1 survives a later Cancel, and with Quit checked, OK
// stores the machine and PartProgQuitAfterEx as "true".
TEST_F(Options, MachineListAndEndMethod) {
  const bool accepted = Run([&](FormDirectories& d) {
    EXPECT_EQ(Child<QLineEdit>(d, "txtMachine")->text().toStdString(), "OFFLINE");
    WhenShown<manager::FormSelectMachine>([](manager::FormSelectMachine& m) {
      auto* list = Child<QListWidget>(m, "lstMain");
      ASSERT_EQ(list->count(), 2);
      EXPECT_EQ(list->item(0)->text().toStdString(), "OFFLINE");
      EXPECT_EQ(list->item(1)->text().toStdString(), "CMM1");
      EXPECT_FALSE(Child<QPushButton>(m, "cmdOK")->isEnabled());
      list->setCurrentRow(1);
      EXPECT_TRUE(Child<QPushButton>(m, "cmdOK")->isEnabled());
      Click(m, "cmdOK");
    });
    Click(d, "cmdMachine");
    EXPECT_EQ(Child<QLineEdit>(d, "txtMachine")->text().toStdString(), "CMM1");
    // Cancel in the list keeps the machine.
    WhenShown<manager::FormSelectMachine>([](manager::FormSelectMachine& m) { Click(m, "cmdCancel"); });
    Click(d, "cmdMachine");
    EXPECT_EQ(Child<QLineEdit>(d, "txtMachine")->text().toStdString(), "CMM1");
    // On the option's circle, where a user clicks it.
    QTest::mouseClick(Child<QRadioButton>(d, "optQuit"), Qt::LeftButton, {}, QPoint(6, Child<QRadioButton>(d, "optQuit")->height() / 2));
    EXPECT_TRUE(Child<QRadioButton>(d, "optQuit")->isChecked()) << Child<QRadioButton>(d, "optQuit")->text().toStdString();
    Type(d, "txtMaxParts", "20");
    ClickOK(d);
  });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(UserValue("VRDMachine"), "CMM1");
  EXPECT_EQ(UserValue("PartProgQuitAfterEx"), "true");
}

// The printer answer is scripted before the dialog opens. cmdPrinter copies it into the dialog
// (PrtDevice) at once, but the PrinterDevice, orientation and zoom user values appear only after
// OK.
TEST_F(Options, PrinterChoiceIsKeptUntilOK) {
  common::PrinterChoice chosen;
  chosen.device = "Office";
  chosen.driver = "pdf";
  chosen.orientation = 2;
  chosen.paperSize = 9;
  chosen.paperBin = 7;
  chosen.quality = -4;
  chosen.zoom = 80;
  Prompts().AnswerPrinter(chosen);
  Run([&](FormDirectories& d) {
    Click(d, "cmdPrinter");
    EXPECT_EQ(d.PrtDevice(), "Office");
    EXPECT_EQ(UserValue("PrinterDevice"), "");  // nothing written before OK
    Type(d, "txtMaxParts", "20");
    ClickOK(d);
  });
  EXPECT_EQ(UserValue("PrinterDevice"), "Office");
  EXPECT_EQ(UserValue("PrinterOrientation"), "2");
  EXPECT_EQ(UserValue("PrinterZoom"), "80");
}

// run types the two codes, presses OK and records whether the dialog stayed open. A refused OK is
// then cancelled, so the stored result must be the opposite of stayed.
TEST_F(ManagerTest, AccessCodeTypedTwice) {
  manager::ZEPRegistry::Instance().Load();
  auto run = [&](const char* code1, const char* code2) {
    bool stayed = false;
    WhenShown<manager::FormAccess>([&](manager::FormAccess& a) {
      // The first box hides what is typed.
      EXPECT_EQ(Child<QLineEdit>(a, "txtCode1")->echoMode(), QLineEdit::Password);
      Type(a, "txtCode1", code1);
      Type(a, "txtCode2", code2);
      Click(a, "cmdOK");
      stayed = a.isVisible();
      if (stayed) Click(a, "cmdCancel");
    });
    const bool stored = manager::FormAccess::Invoke();
    EXPECT_EQ(stored, !stayed);
    return stored;
  };
  EXPECT_TRUE(run("4711", "4711"));
  EXPECT_EQ(UserValue("ExitKey"), "4711");
  // Two different codes are refused and nothing is written.
  Prompts().ClearRecords();
  EXPECT_FALSE(run("1234", "1243"));
  EXPECT_EQ(Prompts().Records().back().text, "The two access codes differ. Type the same code into both boxes.");
  EXPECT_EQ(Prompts().Records().back().options, common::mb::Information);
  // The refused pair left the earlier 4711 in place.
  EXPECT_EQ(UserValue("ExitKey"), "4711");
  // Letters are dropped as they are typed; more than nine digits do not fit.
  EXPECT_TRUE(run("12a34", "1234"));
  EXPECT_EQ(UserValue("ExitKey"), "1234");
  // The tenth digit of "1234567890" does not fit, so the first box holds 123456789, which matches
  // the second box.
  EXPECT_TRUE(run("1234567890", "123456789"));
  EXPECT_EQ(UserValue("ExitKey"), "123456789");
  // A code of zeros would never be asked for: refused.
  EXPECT_FALSE(run("000", "000"));
  EXPECT_EQ(UserValue("ExitKey"), "123456789");
  // Two empty codes remove the code.
  EXPECT_TRUE(run("", ""));
  EXPECT_EQ(UserValue("ExitKey"), "");
}

// With German selected, dialogs built afterwards show German titles and button texts, and the
// manager's help lookup finds the German file.
TEST_F(ManagerTest, TheDialogsSpeakGerman) {
  common::SetLanguage(common::kLanguageGerman);
  manager::FormAccess access;
  EXPECT_EQ(access.windowTitle().toStdString(), "Zugangscode");
  EXPECT_EQ(Child<QPushButton>(access, "cmdCancel")->text().toStdString(), "Abbrechen");
  manager::FormDirectories options;
  EXPECT_EQ(options.windowTitle().toStdString(), "Optionen");
  EXPECT_EQ(Child<QRadioButton>(options, "optQuit")->text().toStdString(), "Beenden");
  // SelectHelpFile reports success, and HelpFile then names the file with the DEU suffix.
  EXPECT_TRUE(common::SelectHelpFile(common::kLanguageGerman, "zepmn"));
  EXPECT_NE(common::HelpFile().find("zepmnDEU.html"), std::string::npos);
}
