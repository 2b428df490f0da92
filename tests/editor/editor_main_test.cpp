/*
 * Drives the slide show editor's main window through its menu actions, the scripted prompts and
 * the command-line tool, with a fresh window and temporary home for each test from EditorTest.
 * Answers are queued with AnswerButton or AnswerText before the action whose dialogs take them, so
 * a test that needs two dialogs queues the button answer first and the file name second. Results
 * are read from the saved mark, the working file, the slide index, scroll bar and menu states, the
 * undo stack and the file on disk, loaded back with document::SlideShow. The last test reaches the
 * editor as a component through its Initialize and Display methods.
 */
#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>
#include <sys/stat.h>

#include "editor_fixture.h"
#include "tools/run_tool.h"

using namespace zephra;
using namespace zephra::testing;
using common::answer::Cancel;
using common::answer::No;
using common::answer::Yes;

namespace {

// Adds nothing to EditorTest; it gives these tests their own suite name.
class FormMainTest : public EditorTest {};

TEST_F(FormMainTest, OpeningABinaryShowAndSavingItAsTextWritesWhatDocCatPrints) {
  // The sample show sits two directories above the test data folder; the tool converts it into a
  // binary show inside the temporary home.
  const std::string sample = std::string(ZEPHRA_TEST_DATA_DIR) + "/../../data/samples/bracket-a.zep";
  const std::string binary = Home().File("bracket.zpx");
  auto convert = RunTool({"doc", "convert", sample, binary}, Home().Path());
  ASSERT_EQ(convert.exitCode, 0) << convert.err;
  Form().SetWorkingFile(binary);
  Form().OpenSlideShow();
  // A show that has just been opened counts as saved, even when it came from the binary form.
  EXPECT_TRUE(Form().Saved());
  const std::string text = Home().File("bracket.zep");
  // Queued before FileSaveAs, so the file dialog it opens gets the text path.
  Prompts().AnswerText(text);
  EXPECT_TRUE(Form().FileSaveAs());
  auto cat = RunTool({"doc", "cat", binary}, Home().Path());
  ASSERT_EQ(cat.exitCode, 0) << cat.err;
  // The text file that was written must match, byte for byte, what the tool prints for the binary
  // show it came from.
  EXPECT_EQ(ReadAll(text), cat.out);
  EXPECT_EQ(Form().WorkingFile(), text);
  EXPECT_EQ(Form().windowTitle().toStdString(), "Slide Show Editor: bracket.zep");
}

// The question about unsaved changes before New, Open, Close and Exit, with each answer.
TEST_F(FormMainTest, UnsavedChangesAreAskedAboutWithEachAnswer) {
  // command names the menu action; answer is the button given to the unsaved-changes question;
  // proceeds says whether the command goes on after it; saves says whether the added slide reaches
  // the file.
  struct Case {
    const char* command;
    int answer;
    bool proceeds;
    bool saves;
  };
  // Exit with Yes is left out here because it keeps the window open;
  // ExitWithYesRunsSaveAsAndKeepsTheWindow covers that case.
  const Case cases[] = {
      {"mnuFileNew", Yes, true, true},    {"mnuFileNew", No, true, false},    {"mnuFileNew", Cancel, false, false},
      {"mnuFileOpen", Yes, true, true},   {"mnuFileOpen", No, true, false},   {"mnuFileOpen", Cancel, false, false},
      {"mnuFileClose", Yes, true, true},  {"mnuFileClose", No, true, false},  {"mnuFileClose", Cancel, false, false},
      {"mnuFileExit", No, true, false},   {"mnuFileExit", Cancel, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " answer " + std::to_string(c.answer));
    // Both files are removed at the end of each pass, so every case starts again from a one-slide
    // show at the same path.
    const std::string path = OpenNewShow();
    Form().show();
    // The added slide makes two slides and clears the saved mark, so the command that follows has
    // to ask first.
    Trigger("mnuSlideAdd");
    ASSERT_FALSE(Form().Saved());
    // Drops what earlier passes left, so Records()[0] below is the question this pass's command
    // raises.
    ClearPrompts();
    Prompts().AnswerButton(c.answer);
    const std::string other = Home().File("other.zep");
    // New and Open go on to a file dialog once the question has been answered; Close and Exit do
    // not, so they get no text answer.
    if (c.proceeds && std::string(c.command) != "mnuFileClose" && std::string(c.command) != "mnuFileExit") {
      Prompts().AnswerText(other);  // the file dialog that follows
    }
    Trigger(c.command);
    ASSERT_GE(Prompts().Records().size(), 1u);
    EXPECT_EQ(Prompts().Records()[0].text, "The slide show has unsaved changes. Do you want to save them?");
    document::SlideShow saved;
    saved.LoadFromFile(path);
    // With Yes the file holds both slides; with No or Cancel it still holds the single slide it
    // had after opening.
    EXPECT_EQ(saved.Slides().Count(), c.saves ? 2 : 1);
    if (std::string(c.command) == "mnuFileExit") {
      EXPECT_EQ(Form().isVisible(), !c.proceeds);
    } else if (std::string(c.command) == "mnuFileClose") {
      EXPECT_EQ(Form().Document() == nullptr, c.proceeds);
    } else {
      // New and Open move the window to the name that was answered; Cancel leaves the first path
      // in place.
      EXPECT_EQ(Form().WorkingFile(), c.proceeds ? other : path);
    }
    // When the command goes on, the window ends up with a saved or new document; Cancel keeps the
    // unsaved mark.
    EXPECT_EQ(Form().Saved(), c.proceeds);
    std::remove(other.c_str());
    std::remove(path.c_str());
  }
}

// With Yes, Exit saves through a file dialog, answered here with copy.zep. The window then stays
// visible and holds the copy as its saved working file.
TEST_F(FormMainTest, ExitWithYesRunsSaveAsAndKeepsTheWindow) {
  OpenNewShow();
  Trigger("mnuSlideAdd");
  Prompts().AnswerButton(Yes);
  const std::string copy = Home().File("copy.zep");
  Prompts().AnswerText(copy);
  Trigger("mnuFileExit");
  EXPECT_TRUE(Form().isVisible());
  EXPECT_TRUE(Form().Saved());
  EXPECT_EQ(Form().WorkingFile(), copy);
}

TEST_F(FormMainTest, SlideCommandsKeepTheIndexInRangeAndSetTheMenus) {
  OpenNewShow();
  auto* remove = Form().findChild<QAction*>("mnuSlideRemove");
  // With a single slide Remove is disabled, and triggering it anyway does nothing and asks
  // nothing.
  EXPECT_FALSE(remove->isEnabled());
  Trigger("mnuSlideRemove");  // one slide: nothing, no question
  EXPECT_TRUE(Prompts().Records().empty());
  Trigger("mnuSlideAdd");
  Trigger("mnuSlideAdd");
  // Slide indexes start at 1 and each added slide becomes the current one, so after two adds the
  // index is 3 of 3.
  EXPECT_EQ(Form().CurrentSlideIndex(), 3);
  // On the last slide Next is disabled and triggering it leaves the index at 3.
  EXPECT_FALSE(Form().findChild<QAction*>("mnuSlideNext")->isEnabled());
  Trigger("mnuSlideNext");
  EXPECT_EQ(Form().CurrentSlideIndex(), 3);
  auto* bar = Form().findChild<QScrollBar*>("hsSlide");
  // The scroll bar's maximum follows the slide count and its value follows the current index.
  EXPECT_EQ(bar->maximum(), 3);
  EXPECT_EQ(bar->value(), 3);
  EXPECT_EQ(Form().findChild<QLabel*>("pnlSlide")->text(), "Slide 3 of 3");
  // Removing a slide asks first, and Yes lets it go ahead. Removing slide 3 of 3 leaves index 2,
  // the new last slide.
  Prompts().AnswerButton(Yes);
  Trigger("mnuSlideRemove");
  EXPECT_EQ(Form().CurrentSlideIndex(), 2);
  EXPECT_EQ(Form().Document()->Slides().Count(), 2);
  Trigger("mnuSlideFirst");
  // Previous on the first slide stays at 1.
  Trigger("mnuSlidePrevious");
  EXPECT_EQ(Form().CurrentSlideIndex(), 1);
  Form().CurrentSlide()->SetName("first");
  // Down moves the current slide one place later and the index follows it, so the slide named
  // first is now at 2.
  Trigger("mnuSlideDown");
  EXPECT_EQ(Form().CurrentSlideIndex(), 2);
  EXPECT_EQ(Form().Document()->Slides().Item(2)->Name(), "first");
  // Moving the scroll bar selects that slide directly.
  bar->setValue(1);
  EXPECT_EQ(Form().CurrentSlideIndex(), 1);
}

// An answer that is not a number, or an empty one, leaves topic 7 in place, while "12" replaces
// it; the show still counts as saved afterwards.
TEST_F(FormMainTest, HelpTopicKeepsTheOldTopicForBadOrEmptyAnswers) {
  OpenNewShow();
  Form().CurrentSlide()->SetHelpTopic(7);
  for (const char* answer : {"abc", ""}) {
    Prompts().AnswerText(answer);
    Trigger("mnuSlideHelpTopic");
    EXPECT_EQ(Form().CurrentSlide()->HelpTopic(), 7);
  }
  Prompts().AnswerText("12");
  Trigger("mnuSlideHelpTopic");
  EXPECT_EQ(Form().CurrentSlide()->HelpTopic(), 12);
  EXPECT_TRUE(Form().Saved());
}

// The file is made read-only before it is opened. Opening then shows exactly one note with that
// title, saving returns false, the mark stays and the file keeps its one slide.
TEST_F(FormMainTest, ReadOnlyFilesOpenWithANoteAndAreNotSaved) {
  const std::string path = Home().File("ro.zep");
  Form().SetWorkingFile(path);
  ::chmod(path.c_str(), 0444);
  Form().OpenSlideShow();
  ASSERT_EQ(Prompts().Records().size(), 1u);
  EXPECT_EQ(Prompts().Records()[0].title, "Read-Only Slide Show");
  Trigger("mnuSlideAdd");
  EXPECT_FALSE(Form().FileSave());
  EXPECT_FALSE(Form().Saved());
  document::SlideShow onDisk;
  onDisk.LoadFromFile(path);
  EXPECT_EQ(onDisk.Slides().Count(), 1);
}

TEST_F(FormMainTest, AFailedSaveKeepsTheUnsavedMarkAndSaysWhy) {
  const std::string dir = Home().File("gone");
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/show.zep";
  Form().SetWorkingFile(path);
  Form().OpenSlideShow();
  Trigger("mnuSlideAdd");
  // With the folder gone the save cannot write, so FileSave returns false and the last prompt's
  // title starts with "Error at ".
  std::filesystem::remove_all(dir);
  EXPECT_FALSE(Form().FileSave());
  EXPECT_FALSE(Form().Saved());
  ASSERT_FALSE(Prompts().Records().empty());
  EXPECT_EQ(Prompts().Records().back().title.rfind("Error at ", 0), 0u);
}

// The save comes after the first add, so the undo stack's saved state is the two-slide show.
// Undoing back to it reports saved, and undoing past it reports unsaved again.
TEST_F(FormMainTest, UndoAndRedoWalkTheChangesAndFindTheSavedState) {
  OpenNewShow();
  Trigger("mnuSlideAdd");
  Form().FileSave();
  Trigger("mnuSlideAdd");
  Prompts().AnswerText("Top view");
  Trigger("mnuSlideTitle");
  EXPECT_EQ(Form().CurrentSlide()->Name(), "Top view");
  // Keyboard shortcuts reach the window's actions only while it is the active window.
  QApplication::setActiveWindow(&Form());
  QTest::keyClick(&Form(), Qt::Key_Z, Qt::ControlModifier);
  // The first undo reverts only the title; the slide count is still 3.
  EXPECT_NE(Form().CurrentSlide()->Name(), "Top view");
  EXPECT_EQ(Form().Document()->Slides().Count(), 3);
  EXPECT_FALSE(Form().Saved());
  QTest::keyClick(&Form(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Form().Document()->Slides().Count(), 2);
  EXPECT_TRUE(Form().Saved());  // back at the state on disk
  QTest::keyClick(&Form(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Form().Document()->Slides().Count(), 1);
  EXPECT_FALSE(Form().Saved());
  // Three redos replay every undone step, the title included.
  QTest::keyClick(&Form(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(&Form(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(&Form(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Form().Document()->Slides().Count(), 3);
  EXPECT_EQ(Form().CurrentSlide()->Name(), "Top view");
  // Closing empties the undo stack, so nothing from the closed show can be undone.
  Trigger("mnuFileClose");  // answered with the default: Yes saves
  EXPECT_EQ(Form().UndoStack()->count(), 0);
}

TEST_F(FormMainTest, PropertiesMarkTheDocumentChangedEvenWhenCancelled) {
  OpenNewShow();
  // Triggering the action blocks inside the modal dialog, so the Cancel click is set up first and
  // runs once the dialog is up.
  WhenModal([](QWidget* w) { w->findChild<QPushButton*>("cmdCancel")->click(); });
  Trigger("mnuFileProperties");
  EXPECT_FALSE(Form().Saved());
}

// CreateIcon hands out windows for indexes 0 through kMaxIconIndex and then returns null while all
// of them are visible. Once window 5 is hidden it is handed out again under its own name,
// picIcon_5.
TEST_F(FormMainTest, CreateIconGivesUpAfter1001Windows) {
  OpenNewShow();
  std::vector<QWidget*> windows;
  for (int i = 0; i <= editor::FormMain::kMaxIconIndex; ++i) {
    QWidget* w = Form().CreateIcon();
    ASSERT_NE(w, nullptr) << i;
    w->show();
    windows.push_back(w);
  }
  EXPECT_EQ(Form().CreateIcon(), nullptr);
  windows[5]->hide();
  QWidget* again = Form().CreateIcon();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->objectName(), "picIcon_5");
}

TEST_F(FormMainTest, ScreenPresetsCheckTheirItemAndOtherResizesUncheckIt) {
  OpenNewShow();
  Trigger("mnuScreen800");
  // Lets the window apply the preset's resize before the size is checked.
  QApplication::processEvents();
  auto* item = Form().findChild<QAction*>("mnuScreen800");
  EXPECT_TRUE(item->isChecked());
  EXPECT_EQ(Form().centralWidget()->size(), QSize(800, 500));
  // Any other resize of the window unchecks the preset item.
  Form().resize(Form().width() + 20, Form().height());
  EXPECT_FALSE(item->isChecked());
}

// Display does nothing until Initialize has succeeded. Initialize with a null object returns
// false, and with a host it returns true. Display then creates the missing show with one slide and
// shows the window. A second component object gets the same window, which moves to that object's
// file.
TEST_F(FormMainTest, DisplayNeedsInitializeAndCreatesAMissingShow) {
  auto object = common::CreateObject("VRDEditor.CZEPEditor");
  const std::string path = Home().File("fresh.zep");
  object->CallByName("Display", {common::Variant(""), common::Variant(path)});
  // Before any Initialize, Display creates no file.
  EXPECT_FALSE(common::FileExists(path));
  EXPECT_FALSE(object->CallByName("Initialize", {common::Variant(std::shared_ptr<common::Dispatch>())}).ToBool());
  object->CallByName("Display", {common::Variant(""), common::Variant(path)});
  EXPECT_FALSE(common::FileExists(path));
  auto host = common::CreateObject(common::host::kProgId);
  EXPECT_TRUE(object->CallByName("Initialize", {common::Variant(host)}).ToBool());
  object->CallByName("Display", {common::Variant(""), common::Variant(path)});
  ASSERT_TRUE(common::FileExists(path));
  auto* window = static_cast<editor::CZEPEditor*>(object.get())->Window();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Document()->Slides().Count(), 1);
  const std::string second = Home().File("second.zep");
  auto other = common::CreateObject("VRDEditor.CZEPEditor");
  other->CallByName("Initialize", {common::Variant(host)});
  other->CallByName("Display", {common::Variant(""), common::Variant(second)});
  EXPECT_EQ(static_cast<editor::CZEPEditor*>(other.get())->Window(), window);
  EXPECT_EQ(window->WorkingFile(), second);
  window->close();
}

}  // namespace
