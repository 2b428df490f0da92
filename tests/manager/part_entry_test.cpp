// The part-entry dialog and its smaller dialogs: the fields round trip, the slide show opened in
// the editor, pictures, help file and history.

#include <QGroupBox>

#include "common/paths.h"

#include "manager/windows/dialog_support.h"
#include "manager/windows/form_browse.h"
#include "manager/windows/form_edit_part.h"
#include "manager/windows/form_select_help_file.h"
#include "manager/windows/form_select_history.h"
#include "manager/windows/form_select_menu_picture.h"
#include "manager_fixture.h"
#include "shell/menu/menu.h"

using namespace zephra;
using manager::FormEditPart;
using zephra::testing::Child;
using zephra::testing::Click;
using zephra::testing::ManagerTest;
using zephra::testing::Type;
using zephra::testing::WhenShown;

namespace {

class PartEntry : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // The base SetUp replaced the registry with a freshly constructed one, so Load fills it before
    // RootDir is read here and before DefDir and HistoryDir are read in the tests.
    manager::ZEPRegistry::Instance().Load();
    menu.Initialize(manager::ZEPRegistry::Instance().RootDir());
    // entry points into the fixture's own menu, so it stays valid for as long as the test's menu
    // object lives.
    entry = &menu.SubMenus().Add("Bracket", shell::kMenuTypePart);
    // The sample program is copied into the data home so the part program path really exists; the
    // slide-show button is enabled only for an existing program, as
    // SlideShowNeedsAnExistingPartProgram checks.
    program = home.Write("programs/bracket.prg",
                         zephra::testing::ReadAll(common::JoinPath(common::ResourceDirectory(), "samples/bracket.prg")));
    picture = std::string(ZEPHRA_TEST_DATA_DIR) + "/graphics/part.png";
    drawing = std::string(ZEPHRA_TEST_DATA_DIR) + "/graphics/flange.svg";
  }
  void TearDown() override {
    // The layout width is static on FormEditPart, so the width set by
    // SmallScreensEditTheMenuPictureInItsOwnDialog is put back to 0 here rather than carried into
    // later tests.
    FormEditPart::SetScreenWidthForLayout(0);
    ManagerTest::TearDown();
  }
  shell::Menu menu{common::ProgramKind::Manager};
  shell::MenuItem* entry = nullptr;
  std::string program, picture, drawing;
};

}  // namespace

TEST_F(PartEntry, FieldsRoundTripThroughTheDialog) {
  // Write returns the path of the file it wrote, here ".../hist/Bracket/.keep"; cutting it to the
  // length of Home("hist/Bracket") drops "/.keep" and leaves the folder, which now exists.
  const std::string history = home.Write("hist/Bracket/.keep", "").substr(0, Home("hist/Bracket").size());
  // The four text answers are used in order by the four file dialogs: part program, menu picture,
  // preview, then the help file browse inside FormSelectHelpFile.
  Prompts().AnswerText(program);  // the part program's open dialog
  Prompts().AnswerText(picture);  // the menu-button picture
  Prompts().AnswerText(drawing);  // the preview
  Prompts().AnswerText(Home("help/bracket.html"));
  // The handler is registered before Edit at the end of the test shows the dialog modally, and it
  // runs inside that modal loop; the nested WhenShown calls are likewise registered just before
  // the click that opens their dialog.
  WhenShown<FormEditPart>([&](FormEditPart& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "Part Entry: Bracket");
    EXPECT_FALSE(Child<QPushButton>(d, "cmdSlideShow")->isEnabled());
    Click(d, "cmdBrowsePartProgram");
    EXPECT_EQ(Child<QLineEdit>(d, "txtPartProgram")->text().toStdString(), program);
    Type(d, "txtSlideShow", "bracket.zep");
    EXPECT_TRUE(Child<QPushButton>(d, "cmdSlideShow")->isEnabled());
    Click(d, "cmdSelectMenuPicture");
    EXPECT_TRUE(Child<manager::PictureBox>(d, "picMenuPicture")->HasPicture());
    Click(d, "cmdSelectPreview");
    EXPECT_TRUE(Child<manager::PictureBox>(d, "picPreview")->HasPicture());
    WhenShown<manager::FormSelectHelpFile>([&](manager::FormSelectHelpFile& h) {
      Click(h, "cmdBrowse");
      EXPECT_EQ(Child<QLineEdit>(h, "txtHelpFile")->text().toStdString(), Home("help/bracket.html"));
      // Letters are refused in the topic box.
      auto* topicBox = Child<QLineEdit>(h, "txtHelpTopic");
      topicBox->setFocus();
      topicBox->selectAll();
      QTest::keyClicks(topicBox, "4x2");
      // The topic box drops the letter as it is typed, so "4x2" leaves "42", which is stored as
      // HelpTopic 42.
      EXPECT_EQ(topicBox->text().toStdString(), "42");
      Click(h, "cmdOK");
    });
    Click(d, "cmdHelpFile");
    WhenShown<manager::FormSelectHistory>([&](manager::FormSelectHistory& h) {
      EXPECT_EQ(Child<QPushButton>(h, "cmdDefault")->text().toStdString(), "Use Default");
      // The global history folder is offered for an entry without one.
      EXPECT_EQ(Child<QLineEdit>(h, "txtHistoryDir")->text().toStdString(), manager::ZEPRegistry::Instance().HistoryDir());
      Type(h, "txtHistoryDir", QString::fromStdString(Home("no such folder")));
      Click(h, "cmdOK");
      // The refused folder raises the message checked at the end of the test and leaves the dialog
      // open for a second try.
      EXPECT_TRUE(h.isVisible());  // a folder that does not exist keeps the dialog open
      Type(h, "txtHistoryDir", QString::fromStdString(history));
      Type(h, "txtHistoryTitle", "Bracket runs");
      Click(h, "cmdOK");
    });
    Click(d, "cmdHistory");
    zephra::testing::SaveShot(d, "manager-part-entry");
    Click(d, "cmdOK");
  });
  // Edit returns true only for OK, and only then does it copy the fields into entry.
  ASSERT_TRUE(FormEditPart::Edit(*entry));
  EXPECT_EQ(entry->ProgramID(), program);
  // The bare name typed into txtSlideShow, "bracket.zep", is stored inside the default slide-show
  // folder, as DefDir() + "/bracket.zep".
  EXPECT_EQ(entry->SlideShow(), manager::ZEPRegistry::Instance().DefDir() + "/bracket.zep");
  EXPECT_EQ(entry->Graphic(), picture);
  EXPECT_EQ(entry->Preview(), drawing);
  EXPECT_EQ(entry->HelpFile(), Home("help/bracket.html"));
  EXPECT_EQ(entry->HelpTopic(), 42);
  EXPECT_EQ(entry->HistoryDir(), history);
  EXPECT_EQ(entry->HistoryTitle(), "Bracket runs");
  EXPECT_EQ(entry->Caption(), "Bracket");
  const auto& records = Prompts().Records();
  ASSERT_GE(records.size(), 2u);
  // The first prompt is the part program's open dialog; the history message came after all four
  // file dialogs, so it is the last record.
  EXPECT_EQ(records[0].kind, common::PromptKind::OpenFile);
  EXPECT_EQ(records.back().kind, common::PromptKind::Message);  // the refused history folder
  EXPECT_EQ(records.back().text, "Invalid entry: History folder");

  // Opened again the dialog shows what was stored; deleting the pictures and Default history
  // store empty fields; Cancel would have changed nothing.
  WhenShown<FormEditPart>([&](FormEditPart& d) {
    EXPECT_EQ(Child<QLineEdit>(d, "txtSlideShow")->text().toStdString(), entry->SlideShow());
    EXPECT_TRUE(Child<manager::PictureBox>(d, "picMenuPicture")->HasPicture());
    Click(d, "cmdDeleteMenuPicture");
    EXPECT_FALSE(Child<manager::PictureBox>(d, "picMenuPicture")->HasPicture());
    // The picture is deleted and the program cleared, but Cancel follows, so the two checks after
    // Edit expect the old Graphic and ProgramID.
    Type(d, "txtPartProgram", "");
    Click(d, "cmdCancel");
  });
  EXPECT_FALSE(FormEditPart::Edit(*entry));
  EXPECT_EQ(entry->Graphic(), picture);
  EXPECT_EQ(entry->ProgramID(), program);
  WhenShown<FormEditPart>([&](FormEditPart& d) {
    Click(d, "cmdDeleteMenuPicture");
    // Use Default in the history dialog clears both the history folder and its title, which the
    // checks after Edit expect to be empty.
    WhenShown<manager::FormSelectHistory>([](manager::FormSelectHistory& h) { Click(h, "cmdDefault"); });
    Click(d, "cmdHistory");
    Type(d, "txtSlideShow", "");
    Click(d, "cmdOK");
  });
  EXPECT_TRUE(FormEditPart::Edit(*entry));
  EXPECT_EQ(entry->Graphic(), "");
  EXPECT_EQ(entry->HistoryDir(), "");
  EXPECT_EQ(entry->HistoryTitle(), "");
  EXPECT_EQ(entry->SlideShow(), "");
}

TEST_F(PartEntry, SlideShowNeedsAnExistingPartProgram) {
  // The program path names a file that was never written, so the slide-show button stays disabled
  // even though a show name is set.
  entry->SetProgramID(Home("programs/missing.prg"));
  entry->SetSlideShow("show.zep");
  WhenShown<FormEditPart>([&](FormEditPart& d) {
    EXPECT_FALSE(Child<QPushButton>(d, "cmdSlideShow")->isEnabled());
    Type(d, "txtPartProgram", QString::fromStdString(program));
    EXPECT_TRUE(Child<QPushButton>(d, "cmdSlideShow")->isEnabled());
    Click(d, "cmdCancel");
  });
  // The dialog is cancelled, so Edit's result is not checked.
  FormEditPart::Edit(*entry);
}

TEST_F(PartEntry, SlideShowOpensTheEditorOnTheShowItCreates) {
  // Start() brings up the manager, whose editor slot is checked below once the editor component is
  // registered.
  Start();
  entry->SetProgramID(program);
  entry->SetSlideShow("new-show.zep");
  // The expected path is the show name inside DefDir, as the dialog rewrites it when cmdSlideShow
  // is clicked.
  const std::string show = manager::ZEPRegistry::Instance().DefDir() + "/new-show.zep";
  WhenShown<FormEditPart>([&](FormEditPart& d) {
    Click(d, "cmdSlideShow");
    // The name is put into the default slide-show folder first.
    EXPECT_EQ(Child<QLineEdit>(d, "txtSlideShow")->text().toStdString(), show);
    Click(d, "cmdCancel");
  });
  FormEditPart::Edit(*entry);
  // The outcome depends on whether the editor component is in the registry: either the show file
  // is created and the editor is up with no prompt, or a "429: " error is shown and no file is
  // written.
  if (common::ComponentRegistry::Instance().IsRegistered(manager::kEditorProgId)) {
    EXPECT_TRUE(std::filesystem::exists(show));
    EXPECT_NE(manager::Manager().editor, nullptr);
    EXPECT_TRUE(Prompts().Records().empty()) << PromptTexts();
  } else {
    // Without the editor in the build, the button reports the missing component.
    ASSERT_EQ(Prompts().Records().size(), 1u) << PromptTexts();
    EXPECT_EQ(Prompts().Records()[0].text.substr(0, 5), "429: ");
    EXPECT_EQ(Prompts().Records()[0].title.rfind("Error at ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(show));
  }
}

TEST_F(PartEntry, SmallScreensEditTheMenuPictureInItsOwnDialog) {
  entry->SetGraphic(picture);
  // At 640 the picture frame is hidden and cmdMenuPicture opens FormSelectMenuPicture instead; at
  // 1024 the frame is shown and that button is hidden.
  for (int width : {640, 1024}) {
    FormEditPart::SetScreenWidthForLayout(width);
    // The dialog is built and shown without a modal loop, so its widgets can be checked directly;
    // only the picture dialog it opens is modal and needs WhenShown.
    FormEditPart d(*entry);
    d.show();
    EXPECT_EQ(Child<QGroupBox>(d, "fraMenuPicture")->isVisible(), width > 640) << width;
    EXPECT_EQ(Child<QPushButton>(d, "cmdMenuPicture")->isVisible(), width <= 640) << width;
    if (width == 640) {
      WhenShown<manager::FormSelectMenuPicture>([&](manager::FormSelectMenuPicture& m) {
        EXPECT_TRUE(m.Picture()->HasPicture());
        Click(m, "cmdDelete");
        Click(m, "cmdOK");
      });
      Click(d, "cmdMenuPicture");
      // Delete and OK in the picture dialog clear the graphic held by the part dialog.
      EXPECT_EQ(d.Graphic(), "");
    }
  }
}

TEST_F(PartEntry, APictureThatCannotBeReadKeepsTheOldOne) {
  entry->SetGraphic(picture);
  // The file holds text rather than image data, so loading it as a picture fails.
  const std::string broken = home.Write("broken.png", "not a picture");
  Prompts().AnswerText(broken);
  WhenShown<FormEditPart>([&](FormEditPart& d) {
    Click(d, "cmdSelectMenuPicture");
    EXPECT_TRUE(Child<manager::PictureBox>(d, "picMenuPicture")->HasPicture());
    EXPECT_EQ(d.Graphic(), picture);
    Click(d, "cmdOK");
  });
  FormEditPart::Edit(*entry);
  EXPECT_EQ(entry->Graphic(), picture);
  // The two records are the open-file prompt and the error that follows it; the picture box and
  // Graphic keep the earlier picture.
  ASSERT_EQ(Prompts().Records().size(), 2u) << PromptTexts();
  EXPECT_EQ(Prompts().Records()[1].title.rfind("Error at ", 0), 0u);
}
