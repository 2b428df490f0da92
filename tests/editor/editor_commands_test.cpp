/*
 * Tests of the main form's commands, each run through the EditorTest fixture's Form(). Answers to
 * prompts are queued with Prompts().Answer* before the Trigger or call that asks, and every prompt
 * shown is kept in Prompts().Records() for checking. The cases cover page steps for shows of
 * several sizes, the questions asked by New and Save As, slide insertion, background commands with
 * undo, printing to PDF, and a screen preset larger than the screen.
 */
#include <QAction>
#include <QLocalSocket>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "common/gui/print_target.h"
#include "editor_fixture.h"

using namespace zephra;
using namespace zephra::testing;

namespace {

class EditorCommandTest : public EditorTest {};

// Each pair is a slide count and the page step it should give: 14 slides give 1.4, so 1; 15 and 25
// give 1.5 and 2.5, both 2; 35 gives 3.5, so 4. Halves go to the even neighbour, and a single
// slide still gives a step of 1.
TEST_F(EditorCommandTest, TheScrollBarsLargeStepIsATenthOfTheSlidesRoundedToEven) {
  const std::pair<int, int> cases[] = {{1, 1}, {14, 1}, {15, 2}, {25, 2}, {35, 4}, {100, 10}};
  for (auto [slides, step] : cases) {
    // Each case saves a fresh show to a file of its own and reopens it in the same form.
    document::SlideShow show(document::kEditorMessages);
    for (int i = 0; i < slides; ++i) show.Slides().Add();
    const std::string path = Home().File("s" + std::to_string(slides) + ".zep");
    show.SaveToFile(path);
    Form().SetWorkingFile(path);
    Form().OpenSlideShow();
    EXPECT_EQ(Form().findChild<QScrollBar*>("hsSlide")->pageStep(), step) << slides;
  }
}

TEST_F(EditorCommandTest, AShowWithoutSlidesOpensWithOneAndNoChange) {
  // The block holds a name but no slide; opening it adds a slide yet leaves the form unchanged.
  const std::string path = Home().Write("empty.zep", "BLOCK SlideShow\r\n\tNAME=Empty\r\nEND\r\n");
  Form().SetWorkingFile(path);
  Form().OpenSlideShow();
  EXPECT_EQ(Form().Document()->Slides().Count(), 1);
  EXPECT_TRUE(Form().Saved());
}

TEST_F(EditorCommandTest, NewAsksBeforeReplacingAFileAndSaveAsProposesThePathWithoutItsExtension) {
  // The name has two dots, so later checks can show that only the last extension is dropped.
  const std::string existing = OpenNewShow("old.v2.zep");
  Trigger("mnuSlideAdd");
  ASSERT_TRUE(Form().FileSave());
  // Queued in order: the existing path for the new-show prompt, then No to the question about
  // replacing that file, which is the second record.
  Prompts().AnswerText(existing);
  Prompts().AnswerButton(common::answer::No);
  Trigger("mnuFileNew");
  ASSERT_EQ(Prompts().Records().size(), 2u);
  EXPECT_EQ(Prompts().Records()[1].kind, common::PromptKind::Message);
  EXPECT_NE(Prompts().Records()[1].text.find(existing), std::string::npos);
  // The refused New leaves the saved file with its two slides.
  document::SlideShow kept;
  kept.LoadFromFile(existing);
  EXPECT_EQ(kept.Slides().Count(), 2);
  ClearPrompts();
  Prompts().AnswerCancel();
  // A cancelled Save As returns false after one prompt, which proposes "old.v2".
  EXPECT_FALSE(Form().FileSaveAs());
  ASSERT_EQ(Prompts().Records().size(), 1u);
  EXPECT_EQ(Prompts().Records()[0].text, Home().File("old.v2"));
}

TEST_F(EditorCommandTest, InsertSlideShowsTheNewSlideBeforeTheCurrentOne) {
  OpenNewShow();
  Form().CurrentSlide()->SetName("one");
  Trigger("mnuSlideInsert");
  // The new slide takes index 1, and the slide named "one" moves to 2.
  EXPECT_EQ(Form().CurrentSlideIndex(), 1);
  EXPECT_EQ(Form().Document()->Slides().Item(2)->Name(), "one");
  EXPECT_NE(Form().CurrentSlide()->Name(), "one");
}

TEST_F(EditorCommandTest, BackgroundCommandsSetClearAndColourTheSlide) {
  OpenNewShow();
  const std::string svg = Home().Write("Bitmaps/p.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'/>");
  // A cancelled picture prompt leaves the slide without a picture.
  Prompts().AnswerCancel();
  Trigger("mnuBackSet");
  EXPECT_EQ(Form().CurrentSlide()->PictureFile(), "");
  EXPECT_EQ(Prompts().Records()[0].title, "Background Picture");
  Prompts().AnswerText(svg);
  Trigger("mnuBackSet");
  EXPECT_EQ(Form().CurrentSlide()->PictureFile(), svg);
  EXPECT_EQ(Form().GetStatusMessage(), svg);
  // The colour answer is consumed by mnuBackColor; the clear that follows needs no answer.
  Prompts().AnswerColor(0x00FF00);
  Trigger("mnuBackColor");
  EXPECT_EQ(Form().CurrentSlide()->BackColor(), 0x00FF00);
  Trigger("mnuBackClear");
  EXPECT_EQ(Form().CurrentSlide()->PictureFile(), "");
  EXPECT_EQ(Form().GetStatusMessage(), "");
  // Each change is one step back.
  Form().UndoStack()->undo();
  EXPECT_EQ(Form().CurrentSlide()->PictureFile(), svg);
}

TEST_F(EditorCommandTest, PrintWritesAPdfInTheDataHomeAndCancellingPrintsNothing) {
  OpenNewShow();
  // The cancel and PDF paths below are only checked when no printer is installed.
  if (common::gui::PrintersInstalled()) GTEST_SKIP() << "a printer is installed";
  Prompts().AnswerCancel();
  Trigger("mnuFilePrint");
  EXPECT_FALSE(common::DirectoryExists(Home().File("Prints")));
  EXPECT_EQ(Form().DefaultPrinter(), "");
  common::PrinterChoice choice;
  // Choosing "PDF" also becomes the default printer.
  choice.device = "PDF";
  choice.orientation = 2;
  Prompts().AnswerPrinter(choice);
  Trigger("mnuFilePrint");
  EXPECT_EQ(Form().DefaultPrinter(), "PDF");
  ASSERT_FALSE(Form().LastPrintFile().empty());
  // rfind with position 0 checks that the file path begins with the Prints folder of the data
  // home.
  EXPECT_EQ(Form().LastPrintFile().rfind(Home().File("Prints/"), 0), 0u);
  EXPECT_EQ(ReadAll(Form().LastPrintFile()).substr(0, 5), "%PDF-");
  EXPECT_TRUE(common::FileExists(Home().File("screen.bmp")));
  if (const char* dir = std::getenv("ZEPHRA_SCREENSHOT_DIR")) {
    std::filesystem::copy_file(Form().LastPrintFile(), std::string(dir) + "/print.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Each print gets a file of its own.
  const std::string first = Form().LastPrintFile();
  Prompts().AnswerPrinter(choice);
  Trigger("mnuFilePrint");
  EXPECT_NE(Form().LastPrintFile(), first);
}

TEST_F(EditorCommandTest, APresetLargerThanTheScreenPlacesTheWindowAtTheCorner) {
  OpenNewShow();
  Trigger("mnuScreen1920");
  QApplication::processEvents();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Screens at least 1970 pixels wide fit the preset, so the corner placement is only checked on
  // smaller ones.
  if (screen.width() >= 1920 + 50) GTEST_SKIP() << "the screen is larger than the preset";
  EXPECT_EQ(Form().frameGeometry().x(), 0);
  EXPECT_TRUE(Form().findChild<QAction*>("mnuScreen1920")->isChecked());
}

}  // namespace
