// A show authored from nothing with the mouse and the keyboard, saved in both forms and checked
// with the `zephra` tool. With ZEPHRA_SCREENSHOT_DIR set, the windows are saved there as PNG.

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>

#include "editor/archive_windows.h"
#include "editor/property_dialogs.h"
#include "editor_fixture.h"
#include "tools/run_tool.h"

using namespace zephra;
using namespace zephra::testing;

namespace {

std::string ScreenshotDir() {
  const char* d = std::getenv("ZEPHRA_SCREENSHOT_DIR");
  return d ? d : "";
}

void Shot(QWidget* w, const std::string& name) {
  if (ScreenshotDir().empty()) return;
  QApplication::processEvents();
  w->grab().save(QString::fromStdString(ScreenshotDir() + "/" + name + ".png"));
}

// Picks an item of the popup menu that the next call opens.
void ChooseFromPopup(const char* action) {
  QTimer::singleShot(0, [action] {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) {
      ChooseFromPopup(action);
      return;
    }
    QAction* a = popup->findChild<QAction*>(action);
    if (!a) {
      for (QAction* candidate : static_cast<QMenu*>(popup)->actions()) {
        if (candidate->objectName() == action) a = candidate;
      }
    }
    if (a) {
      static_cast<QMenu*>(popup)->setActiveAction(a);
      QTest::keyClick(popup, Qt::Key_Return);
    } else {
      popup->close();
    }
  });
}

class AuthoringTest : public EditorTest {
 protected:
  QTreeView* Tree() { return Form().DimensionWindow()->Tree(); }
  // Right-clicks a node and chooses Insert Icon.
  void InsertByMouse(const char* name) {
    const QModelIndex item = Form().DimensionWindow()->FindTop(name);
    ASSERT_TRUE(item.isValid()) << name;
    const QPoint pos = Tree()->visualRect(item).center();
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, pos);
    ChooseFromPopup("mnuInsertDCmd");
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, Tree()->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(Tree()->viewport(), &event);
  }
  // Drags the icon window of view i by (dx, dy) pixels with the left button.
  void Drag(int i, int dx, int dy) {
    QWidget* w = Form().View().Views().Item(i).Window();
    const QPoint start(6, 6);
    QTest::mousePress(w, Qt::LeftButton, {}, start);
    QTest::mouseMove(w, start + QPoint(dx / 2, dy / 2));
    QTest::mouseMove(w, start + QPoint(dx, dy));
    QTest::mouseRelease(w, Qt::LeftButton, {}, start + QPoint(dx, dy));
  }
};

TEST_F(AuthoringTest, AShowMadeWithMouseAndKeysSavesInBothFormsAndColoursInARun) {
  // A plain path: archives keep only paths without "." and ".." folders.
  const std::string data =
      std::filesystem::canonical(std::string(ZEPHRA_TEST_DATA_DIR) + "/../../data/samples").string() + "/";
  const std::string program = data + "bracket.prg";
  const std::string show = Home().File("SlideShow/bracket-new.zep");
  Form().resize(1100, 800);
  Form().SetPPName(program);

  // A new show.
  Prompts().AnswerText(show);
  Trigger("mnuFileNew");
  ASSERT_EQ(Form().WorkingFile(), show);
  Form().ViewDimBox();
  ASSERT_TRUE(Form().DimensionWindow()->isVisible());
  ASSERT_GE(Tree()->model()->rowCount(), 5);

  // Slide 1: the top view with both bores located.
  Prompts().AnswerText(data + "pictures/bracket-top.svg");
  Trigger("mnuBackSet");
  Prompts().AnswerText("Top view");
  Trigger("mnuSlideTitle");
  InsertByMouse("LOC1");
  InsertByMouse("LOC2");
  ASSERT_EQ(Form().CurrentSlide()->Icons().Count(), 2);
  Drag(1, 30, 200);
  Drag(2, 500, 220);
  const auto first = Form().CurrentSlide()->Icons().Item(1);
  EXPECT_NE(first->Top(), 100);

  // Slide 2: the side view with the flatness.
  Trigger("mnuSlideAdd");
  Prompts().AnswerText(data + "pictures/bracket-side.svg");
  Trigger("mnuBackSet");
  InsertByMouse("FLAT1");
  ASSERT_EQ(Form().CurrentSlide()->Icons().Count(), 1);
  Drag(1, 300, 120);

  // Properties of the icon through its context menu: three digits.
  QWidget* iconWindow = Form().View().Views().Item(1).Window();
  WhenModal([](QWidget* w) {
    Shot(w, "FormIconProperties");
    w->findChild<QComboBox*>("cboDigits")->setCurrentIndex(2);
    auto* list = w->findChild<QTreeWidget*>("lstValues");
    list->setCurrentItem(list->topLevelItem(0));
    WhenModal([](QWidget* v) {
      Shot(v, "FormIconContents");
      v->findChild<QPushButton*>("cmdOK")->click();
    });
    w->findChild<QPushButton*>("cmdEdit")->click();
    w->findChild<QPushButton*>("cmdOK")->click();
  });
  ChooseFromPopup("mnuIconProp");
  QTest::mousePress(iconWindow, Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseRelease(iconWindow, Qt::RightButton, {}, QPoint(5, 5));
  for (int i = 0; i < 50 && Form().CurrentSlide()->Icons().Item(1)->DisplayDigits() != 3; ++i) QTest::qWait(20);
  EXPECT_EQ(Form().CurrentSlide()->Icons().Item(1)->DisplayDigits(), 3);
  Shot(&Form(), "FormMain-slide2");
  Shot(Form().DimensionWindow(), "frmDCmds");
  Trigger("mnuSlideFirst");
  Shot(&Form(), "FormMain-slide1");

  // Saved with Ctrl+S, then as binary.
  QApplication::setActiveWindow(&Form());
  QTest::keyClick(&Form(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(Form().Saved());
  const std::string binary = Home().File("SlideShow/bracket-new.zpx");
  Prompts().AnswerText(binary);
  Trigger("mnuFileSaveBinary");
  ASSERT_TRUE(common::FileExists(binary));
  auto catText = RunTool({"doc", "cat", show}, Home().Path());
  auto catBinary = RunTool({"doc", "cat", binary}, Home().Path());
  ASSERT_EQ(catText.exitCode, 0) << catText.err;
  EXPECT_EQ(catText.out, catBinary.out);
  EXPECT_NE(catText.out.find("Top view"), std::string::npos);

  // Halfway the program switches to side B, which a run looks for in the slide-show folder (the
  // data home while DefaultSlideDirectory is not set).
  std::filesystem::copy_file(data + "bracket-b.zep", Home().File("bracket-b.zep"));
  auto run = RunTool({"run", program, "--slideshow", show}, Home().Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const size_t at = run.out.rfind("worst tolerance: ");
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_NE(run.out.substr(at, 18), "worst tolerance: 0") << run.out;

  if (!ScreenshotDir().empty()) {
    WhenModal([](QWidget* w) {
      Shot(w, "FormProperties");
      w->findChild<QPushButton*>("cmdCancel")->click();
    });
    Form().FileProperties();
    WhenModal([](QWidget* w) {
      Shot(w, "FormPosition");
      w->findChild<QPushButton*>("cmdCancel")->click();
    });
    Form().BackPosition();
    WhenModal([](QWidget* w) {
      QTest::keyClicks(w->findChild<QPlainTextEdit*>("txtComment"), "Bracket, first article");
      Shot(w, "FormExport");
      w->findChild<QPushButton*>("cmdOK")->click();
    });
    Form().FileExport();
    WhenModal([&](QWidget* w) {
      w->findChild<QLineEdit*>("txtArchive")->setText(QString::fromStdString(Home().File("SlideShow/bracket-new.exp")));
      Shot(w, "FormImport");
      w->findChild<QPushButton*>("cmdCancel")->click();
    });
    Form().FileImport();
    editor::FormOverwrite overwrite(&Form());
    WhenModal([](QWidget* w) {
      Shot(w, "FormOverwrite");
      w->findChild<QPushButton*>("cmdNo")->click();
    });
    overwrite.Ask(data + "pictures/bracket-top.svg");
  }
}

}  // namespace
