/*
 * Tests of the editor's dialogs, each driven as a modal window. WhenModal queues a callback for
 * the next modal widget, so it must be set before the call that opens the dialog; the callback
 * finds controls by object name, sets them and clicks a button. A nested WhenModal inside a
 * callback handles a dialog opened from the first one. The cases cover show properties, copying,
 * pasting and resetting an icon format, icon properties, a fixed picture position, a linked
 * external picture editor, export and import archives, and the overwrite question.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <fstream>

#include "common/reg_entry.h"
#include "common/gui/print_target.h"
#include "editor/archive_windows.h"
#include "editor/external_picture_editor.h"
#include "editor/property_dialogs.h"
#include "editor_fixture.h"

using namespace zephra;
using namespace zephra::testing;

namespace {

class EditorDialogTest : public EditorTest {
 protected:
  // Builds an icon whose values get geometric symbols 22, 23 and on, adds it through the view, and
  // returns the last icon of the current slide, as items are counted from 1.
  std::shared_ptr<document::Icon> AddIcon(const std::string& name, int values) {
    document::Icon icon;
    icon.SetFeatureName(name);
    for (int i = 0; i < values; ++i) icon.Values().Add()->SetGeometricSymbol(22 + i);
    Form().View().AddIcon(&icon);
    return Form().CurrentSlide()->Icons().Item(Form().CurrentSlide()->Icons().Count());
  }
  // Views are counted from 1, like the icons they show.
  document::IconView& ViewOf(int i) { return Form().View().Views().Item(i); }
};

TEST_F(EditorDialogTest, PropertiesCountIconsAndValuesOverAllSlides) {
  OpenNewShow();
  // Slide 1 gets A with 2 values, slide 2 gets B with 3 and C with none: 2 slides, 3 icons and 5
  // values in all.
  AddIcon("A", 2);
  Form().SlideAdd();
  AddIcon("B", 3);
  AddIcon("C", 0);
  Form().SlideFirst();
  std::map<std::string, std::string> seen;
  WhenModal([&](QWidget* w) {
    for (const char* n : {"lblSlides", "lblIcons", "lblValues"}) seen[n] = w->findChild<QLabel*>(n)->text().toStdString();
    w->findChild<QLineEdit*>("txtName")->setText("Bracket");
    w->findChild<QLineEdit*>("txtHelpFile")->setText("/no/such/help.html");
    w->findChild<QPushButton*>("cmdOK")->click();  // refused: the help file does not exist
    w->findChild<QLineEdit*>("txtHelpFile")->clear();
    // With the help file cleared, the non-numeric topic "x" leaves the topic at 4, set before the
    // dialog opened.
    w->findChild<QLineEdit*>("txtHelpTopic")->setText("x");
    w->findChild<QPushButton*>("cmdOK")->click();
  });
  Form().Document()->SetHelpTopic(4);
  Form().FileProperties();
  EXPECT_EQ(seen["lblSlides"], "Slides: 2");
  EXPECT_EQ(seen["lblIcons"], "Icons: 3");
  EXPECT_EQ(seen["lblValues"], "Values: 5");
  EXPECT_EQ(Form().Document()->Name(), "Bracket");
  EXPECT_EQ(Form().Document()->HelpTopic(), 4);
  // The first record is the refusal of the missing help file.
  ASSERT_FALSE(Prompts().Records().empty());
  EXPECT_NE(Prompts().Records()[0].text.find("help file does not exist"), std::string::npos);
}

TEST_F(EditorDialogTest, PasteFormatNeverMovesAnIconAndIsEnabledOnlyAfterCopy) {
  OpenNewShow();
  auto a = AddIcon("A", 1);
  auto b = AddIcon("B", 1);
  a->SetFontSize(20);
  a->SetNameColor(0x0000FF);
  b->SetLeft(400);
  b->SetTop(300);
  b->SetLeaderX(111);
  b->SetLeaderY(222);
  // Saving first lets the later check show that copying a format changes nothing in the show.
  ASSERT_TRUE(Form().FileSave());
  auto* paste = Form().IconMenu()->findChild<QAction*>("mnuIconFmtPaste");
  // Opening the menu for view 1 before any copy shows paste disabled.
  Form().SignalIcon(ViewOf(1));
  EXPECT_FALSE(paste->isEnabled());
  Form().IconMenu()->hide();
  Form().SetContextIconView(&ViewOf(1));
  Form().IconFmtCopy();
  EXPECT_TRUE(Form().Saved());
  Form().SignalIcon(ViewOf(2));
  EXPECT_TRUE(paste->isEnabled());
  // Paste takes over the font size and name colour, while the position and leader points of B stay
  // as set.
  paste->trigger();
  Form().IconMenu()->hide();
  EXPECT_EQ(b->FontSize(), 20);
  EXPECT_EQ(b->NameColor(), 0x0000FF);
  EXPECT_EQ(b->Left(), 400);
  EXPECT_EQ(b->Top(), 300);
  EXPECT_EQ(b->LeaderX(), 111);
  EXPECT_EQ(b->LeaderY(), 222);
  EXPECT_FALSE(Form().Saved());
  // Reset asks first; Cancel keeps the format.
  Form().SetContextIconView(&ViewOf(2));
  // Cancel keeps the size 20; OK then resets it to 12 without moving the icon.
  Prompts().AnswerButton(common::answer::Cancel);
  Form().IconFmtReset();
  EXPECT_EQ(b->FontSize(), 20);
  Prompts().AnswerButton(common::answer::OK);
  Form().IconFmtReset();
  EXPECT_EQ(b->FontSize(), 12);
  EXPECT_EQ(b->Left(), 400);
}

TEST_F(EditorDialogTest, IconPropertiesCorrectTheBendAndReplaceTheValues) {
  OpenNewShow();
  auto icon = AddIcon("A", 2);
  // A stored digit count of 0 is shown as "1" and saved back as 1.
  icon->SetDisplayDigits(0);
  icon->SetLeaderBendPoint(30);
  Form().SetContextIconView(&ViewOf(1));
  std::vector<std::string> bends;
  WhenModal([&](QWidget* w) {
    auto* bend = w->findChild<QLineEdit*>("txtBend");
    EXPECT_EQ(w->findChild<QComboBox*>("cboDigits")->currentText(), "1");
    // Each typed bend is read back at once: 150 reads 100, -5 reads 0, and "abc" reads 30, the
    // icon's stored bend, which stays 30 after OK.
    for (const char* typed : {"150", "-5", "abc"}) {
      bend->setText(typed);
      bends.push_back(bend->text().toStdString());
    }
    auto* list = w->findChild<QTreeWidget*>("lstValues");
    EXPECT_EQ(list->topLevelItemCount(), 3);  // two values and the end of the list
    list->setCurrentItem(list->topLevelItem(0));
    // Deleting the first value leaves the one with symbol 23.
    w->findChild<QPushButton*>("cmdDelete")->click();
    // Edit the remaining value: percentage "0" becomes "1".
    WhenModal([](QWidget* v) {
      auto* percent = v->findChild<QLineEdit*>("txtPercent");
      percent->clear();
      QTest::keyClicks(percent, "0");
      EXPECT_EQ(percent->text(), "1");
      // Data type index 2 is stored as column 2 and listed as "Plus tolerance".
      v->findChild<QComboBox*>("cboDataType")->setCurrentIndex(2);
      v->findChild<QPushButton*>("cmdOK")->click();
    });
    w->findChild<QPushButton*>("cmdEdit")->click();
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Plus tolerance");
    w->findChild<QPushButton*>("cmdOK")->click();
  });
  Form().IconProp();
  EXPECT_EQ(bends, (std::vector<std::string>{"100", "0", "30"}));
  ASSERT_EQ(icon->Values().Count(), 1);
  EXPECT_EQ(icon->Values().Item(1)->GeometricSymbol(), 23);
  EXPECT_EQ(icon->Values().Item(1)->Column(), 2);
  EXPECT_EQ(icon->Values().Item(1)->Percentage(), 1);
  EXPECT_EQ(icon->DisplayDigits(), 1);
  EXPECT_EQ(icon->LeaderBendPoint(), 30);
  EXPECT_FALSE(Form().Saved());
}

TEST_F(EditorDialogTest, FixedPositionAlwaysStoresFullWidthAndHeight) {
  OpenNewShow();
  // The stored position starts at 5, 5, 50, 60; after the demo click and OK it reads 50, 50, 100,
  // 100.
  Form().CurrentSlide()->SetPicturePosition(5, 5, 50, 60);
  editor::FormPosition dialog(&Form());
  WhenModal([](QWidget* w) {
    auto* d = static_cast<editor::FormPosition*>(w);
    d->Demo()->Clicked();
    d->findChild<QPushButton*>("cmdOK")->click();
  });
  EXPECT_TRUE(dialog.PositionFixed(*Form().CurrentSlide(), 1.5, 0.5, 0.5));
  int16_t l, t, w, h;
  Form().CurrentSlide()->GetPicturePosition(l, t, w, h);
  EXPECT_EQ(l, 50);
  EXPECT_EQ(t, 50);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 100);
}

TEST_F(EditorDialogTest, EditingTheBackgroundReloadsThePictureWhenTheFileChanges) {
  OpenNewShow();
  const std::string svg = Home().Write("pic.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'/>");
  Form().View().SetBackgroundPicture(svg);
  {
    // The editor program is read from the USER_ZEP key; /bin/true starts at once.
    common::RegEntry reg;
    reg.CreateKey("USER_ZEP");
    reg.SetString("PictureEditor", "/bin/true");
  }
  int reloads = 0;
  // The window's own reaction to a change stays in place; the test only counts the calls.
  auto reload = Form().PictureEditor().onChanged;
  ASSERT_TRUE(reload);
  Form().PictureEditor().onChanged = [&, reload] {
    ++reloads;
    reload();
  };
  Form().BackEdit();
  EXPECT_EQ(Form().LinkedPictureFile(), svg);
  EXPECT_EQ(Form().PictureEditor().LastProgram(), "/bin/true");
  QTest::qWait(50);
  const int paintsBefore = Form().View().HostPaintCount();
  // Rewriting the file should trigger a reload; up to 100 waits of 20 ms allow for the change to
  // be noticed, and a new paint must follow.
  Home().Write("pic.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='50'/>");
  for (int i = 0; i < 100 && reloads == 0; ++i) QTest::qWait(20);
  EXPECT_GE(reloads, 1);
  QTest::qWait(50);
  EXPECT_GT(Form().View().HostPaintCount(), paintsBefore);
  // A program that cannot be started is error 1008.
  {
    common::RegEntry reg;
    reg.OpenKey("USER_ZEP");
    reg.SetString("PictureEditor", "/no/such/editor");
  }
  // The old link is closed so the next edit starts the missing program.
  Form().PictureEditor().Close();
  Trigger("mnuBackEdit");
  ASSERT_FALSE(Prompts().Records().empty());
  EXPECT_EQ(Prompts().Records().back().text, "1008: The picture cannot be opened in an editing program.");
  EXPECT_EQ(Prompts().Records().back().title, "Error at Slide Show Editor");
  // Changing the slide closes the link.
  Form().SlideAdd();
  EXPECT_EQ(Form().LinkedPictureFile(), "");
}

TEST_F(EditorDialogTest, ExportAndImportRoundTripThroughTheWindowsWithNoToAll) {
  const std::string pic = Home().Write("pics/part.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
  const std::string show = OpenNewShow("round.zep");
  // Both slides use the same picture, so one overwrite question covers both.
  Form().View().SetBackgroundPicture(pic);
  Form().SlideAdd();
  Form().View().SetBackgroundPicture(pic);
  const std::string archive = Home().File("round.exp");
  WhenModal([&](QWidget* w) {
    EXPECT_EQ(w->findChild<QLineEdit*>("txtFileName")->text().toStdString(), archive);
    QTest::keyClicks(w->findChild<QPlainTextEdit*>("txtComment"), "before the move");
    w->findChild<QPushButton*>("cmdOK")->click();
  });
  Form().FileExport();
  ASSERT_TRUE(common::FileExists(archive));
  EXPECT_TRUE(Form().Saved());

  // Import onto the same machine: replace the show, keep the pictures with No to All.
  int overwriteQuestions = 0;
  WhenModal([&](QWidget* w) {
    auto* box = w->findChild<QLineEdit*>("txtArchive");
    box->setText(QString::fromStdString(archive));
    EXPECT_EQ(w->findChild<QLineEdit*>("txtShowFile")->text().toStdString(), show);
    EXPECT_EQ(w->findChild<QPlainTextEdit*>("txtComment")->toPlainText(), "before the move");
    // Queued before OK, this Yes answers the question about replacing the open show.
    Prompts().AnswerButton(common::answer::Yes);  // replace the slide show
    WhenModal([&](QWidget* o) {
      ++overwriteQuestions;
      EXPECT_EQ(o->objectName(), "FormOverwrite");
      // No to All keeps the existing picture: the one question is asked once, and both slides end
      // up pointing at "Copy(1) of part.svg".
      o->findChild<QPushButton*>("cmdNoAll")->click();
    });
    w->findChild<QPushButton*>("cmdOK")->click();
  });
  Form().FileImport();
  EXPECT_EQ(overwriteQuestions, 1);
  const std::string copy = Home().File("pics/Copy(1) of part.svg");
  ASSERT_TRUE(common::FileExists(copy));
  document::SlideShow restored;
  restored.LoadFromFile(show);
  ASSERT_EQ(restored.Slides().Count(), 2);
  EXPECT_EQ(restored.Slides().Item(1)->PictureFile(), copy);
  EXPECT_EQ(restored.Slides().Item(2)->PictureFile(), copy);
}

TEST_F(EditorDialogTest, TheImportDialogRefusesAFileThatIsNoArchive) {
  // A file that is no archive disables OK, makes Display return false and records an error
  // starting "1005: ".
  const std::string junk = Home().Write("junk.exp", "not an archive at all");
  bool okEnabled = true;
  WhenModal([&](QWidget* w) {
    w->findChild<QLineEdit*>("txtArchive")->setText(QString::fromStdString(junk));
    okEnabled = w->findChild<QPushButton*>("cmdOK")->isEnabled();
    w->findChild<QPushButton*>("cmdCancel")->click();
  });
  editor::FormImport dialog(&Form());
  EXPECT_FALSE(dialog.Display(Home().Path()));
  EXPECT_FALSE(okEnabled);
  ASSERT_FALSE(Prompts().Records().empty());
  EXPECT_EQ(Prompts().Records().back().text.rfind("1005: ", 0), 0u);
}

TEST_F(EditorDialogTest, TheOverwriteQuestionsCloseBoxAnswersNoToAll) {
  editor::FormOverwrite dialog(&Form());
  // Closing the window counts as No to all; Yes to All then sets overwrite and still stops further
  // questions.
  WhenModal([](QWidget* w) { w->close(); });
  bool overwrite = true, askAgain = true;
  dialog.PromptUser("/tmp/x", overwrite, askAgain);
  EXPECT_FALSE(overwrite);
  EXPECT_FALSE(askAgain);
  WhenModal([](QWidget* w) { w->findChild<QPushButton*>("cmdYesAll")->click(); });
  dialog.PromptUser("/tmp/x", overwrite, askAgain);
  EXPECT_TRUE(overwrite);
  EXPECT_FALSE(askAgain);
}

}  // namespace
