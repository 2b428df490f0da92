/*
 * Exercises the common GUI pieces under a running Qt application: ScreenRes sizes by screen width,
 * FormMessageBox layout, focus, keys and host mode, colour conversion, font substitution, filter
 * conversion, the help window and single-instance sockets. The dialog tests schedule their clicks
 * and keys with zero-delay timers before calling Initialize, because Initialize runs a modal loop
 * and returns only when the box closes. Sizes are compared in twips at kTpp per pixel, allowing
 * one pixel either way.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "common/gui/color.h"
#include "common/gui/form_message_box.h"
#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/gui/qt_prompts.h"
#include "common/gui/screen_res.h"
#include "common/gui/single_instance.h"
#include "common/string_res.h"
#include "support/temp_home.h"

using namespace zephra::common;
using namespace zephra::common::gui;

namespace {

// Twips to compare against laid-out sizes: one pixel of rounding either way.
constexpr int kTpp = 15;

// Builds a ScreenRes for a screen the given number of pixels wide; for example, 1024 pixels gives
// 15360 twips.
ScreenRes Screen(int pixels) {
  ScreenRes r;
  r.Initialize(pixels * kTpp, kTpp);
  return r;
}

}  // namespace

// Each row holds a pixel width and the values the accessors below must return, in field order. The
// 1024 and 1920 rows agree, so widths from 1024 up share one set of sizes.
TEST(ScreenRes, RowsByScreenWidth) {
  struct Row {
    int pixels;
    int16_t pw, ph, cw, ch, cf, tf, lf;
  };
  const Row rows[] = {{640, 2400, 840, 825, 540, 8, 18, 10},
                      {800, 3120, 1092, 1072, 702, 12, 24, 10},
                      {1024, 3840, 1344, 1320, 864, 14, 24, 12},
                      {1920, 3840, 1344, 1320, 864, 14, 24, 12}};
  for (const Row& row : rows) {
    const ScreenRes r = Screen(row.pixels);
    EXPECT_EQ(r.ScreenWidthPix(), row.pixels);
    EXPECT_EQ(r.PicButtonWidth(), row.pw);
    EXPECT_EQ(r.PicButtonHeight(), row.ph);
    EXPECT_EQ(r.CmdButtonWidth(), row.cw);
    EXPECT_EQ(r.CmdButtonHeight(), row.ch);
    EXPECT_EQ(r.CmdButtonFontSize(), row.cf);
    EXPECT_EQ(r.TitleFontSize(), row.tf);
    EXPECT_EQ(r.LabelFontSize(), row.lf);
  }
  // A ScreenRes that was never initialised reports the 800-pixel sizes.
  const ScreenRes before;
  EXPECT_EQ(before.CmdButtonWidth(), 1072);
  EXPECT_EQ(before.ScreenWidthPix(), 800);
}

TEST(FormMessageBox, AOneWordOkBoxHasTheMinimumSize) {
  FormMessageBox box(Screen(1024), kTpp);
  box.Prepare("Done", mb::OK, "Title");
  // The width must be exact in twips, the height only reach a lower bound, and the laid-out widget
  // width must agree to within one pixel.
  EXPECT_EQ(box.WidthTwips(), 3700);
  EXPECT_GE(box.HeightTwips(), 1080);
  EXPECT_NEAR(box.width() * kTpp, 3700, kTpp);
  ASSERT_EQ(box.Buttons().size(), 1u);
  EXPECT_EQ(box.Buttons()[0]->text(), "OK");
  // The last button's left edge stands a button width and a margin from the right edge.
  EXPECT_NEAR((box.width() - box.Buttons()[0]->geometry().left()) * kTpp, 1320 + 150, kTpp);
}

TEST(FormMessageBox, LongTextWrapsAtScreenWidthLessMargins) {
  FormMessageBox box(Screen(1024), kTpp);
  std::string text;
  for (int i = 0; i < 60; ++i) text += "measurement ";
  box.Prepare(text, mb::OK | mb::Exclamation, "Title");
  // Long text caps the box at the screen width less 3000 twips: 1024 × 15 − 3000 = 12360.
  EXPECT_EQ(box.WidthTwips(), 1024 * kTpp - 3000);
  const QLabel* label = box.MessageLabel();
  // A label taller than two lines shows that the text wrapped.
  EXPECT_GT(label->height(), label->fontMetrics().height() * 2);  // several lines
  EXPECT_LE(label->geometry().right() * kTpp, 1024 * kTpp - 3000);
}

TEST(FormMessageBox, DefaultButtonHasFocusAndButtonsAnswerTheirCodes) {
  FormMessageBox box(Screen(1024), kTpp);
  // The timer fires inside Initialize's modal loop. If no button has the focus, done(0) closes the
  // box so the test cannot hang.
  QTimer::singleShot(0, [&] {
    QPushButton* focused = qobject_cast<QPushButton*>(box.focusWidget());
    if (!focused) {
      ADD_FAILURE() << "no button has the focus";
      box.done(0);
      return;
    }
    EXPECT_EQ(focused->text(), "No");
    EXPECT_TRUE(focused->isDefault());
    QTest::mouseClick(focused, Qt::LeftButton);
  });
  // DefaultButton2 makes No, the second of Yes and No, the default and focused button. Clicking it
  // gives answer::No both from Initialize and from ReturnCode.
  EXPECT_EQ(box.Initialize("Overwrite?", mb::YesNo | mb::DefaultButton2, "Export"), answer::No);
  EXPECT_EQ(box.ReturnCode(), answer::No);

  // Two buttons with the third asked as default keep the first.
  FormMessageBox second(Screen(1024), kTpp);
  QTimer::singleShot(0, [&] {
    auto* focused = qobject_cast<QPushButton*>(second.focusWidget());
    EXPECT_TRUE(focused && focused->text() == "OK");
    QTest::keyClick(&second, Qt::Key_Escape);
  });
  // With two buttons, DefaultButton3 falls back to the first, OK, and Escape answers Cancel.
  EXPECT_EQ(second.Initialize("Go on?", mb::OKCancel | mb::DefaultButton3, "T"), answer::Cancel);
}

TEST(FormMessageBox, EscapeDoesNothingWithoutACancelButton) {
  FormMessageBox box(Screen(1024), kTpp);
  QTimer::singleShot(0, [&] {
    // Without a Cancel button, Escape leaves the box open; only clicking the second button, No,
    // closes it.
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_TRUE(box.isVisible());
    QTest::mouseClick(box.Buttons()[1], Qt::LeftButton);
  });
  EXPECT_EQ(box.Initialize("Save?", mb::YesNo, "T"), answer::No);
}

TEST(FormMessageBox, HostModePressesTheHostDialogsButton) {
  std::vector<std::pair<int64_t, int>> pressed;
  // The presser records each window and code pair instead of reaching a host dialog.
  FormMessageBox::SetHostButtonPresser([&](int64_t w, int code) { pressed.emplace_back(w, code); });
  auto* box = new FormMessageBox(Screen(1024), kTpp);
  // In host mode the box shows without a modal loop for host window 77. Clicking OK passes 77 and
  // answer::OK to the presser.
  box->QVXInitialize(77, "Load the part.", mb::OKCancel, "Quarvex Message");
  QTest::qWait(50);
  ASSERT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isModal());
  QTest::mouseClick(box->Buttons()[0], Qt::LeftButton);
  EXPECT_EQ(pressed, (std::vector<std::pair<int64_t, int>>{{77, answer::OK}}));
  // The presser is cleared so later tests do not write into this test's vector.
  FormMessageBox::SetHostButtonPresser(nullptr);
  QTest::qWait(10);
}

TEST(FormMessageBox, ABoxWithoutButtonsStillCloses) {
  FormMessageBox box(Screen(1024), kTpp);
  QTimer::singleShot(0, [&] { QTest::keyClick(&box, Qt::Key_Escape); });
  // Option value 6 yields no buttons, yet Escape still closes the box, and Initialize returns 0.
  EXPECT_EQ(box.Initialize("Odd options", 6, "T"), 0);
  EXPECT_TRUE(box.Buttons().empty());
}

TEST(Colors, SystemColoursHaveFixedValues) {
  // Plain values hold red in the lowest byte and green next: 0xFF is red, 65280 is green, and cyan
  // 0,255,255 packs to 16776960.
  EXPECT_EQ(ToQColor(0x8000000F), QColor(240, 240, 240));
  EXPECT_EQ(ToQColor(0x80000005), QColor(255, 255, 255));
  EXPECT_EQ(ToQColor(0x000000FF), QColor(255, 0, 0));
  EXPECT_EQ(ToQColor(65280), QColor(0, 255, 0));
  EXPECT_EQ(FromQColor(QColor(0, 255, 255)), 16776960u);
}

TEST(Fonts, TheSuitesFontNamesAreAskedForByTheFacesTheyAreDrawnWith) {
  using zephra::common::gui::InstalledFace;
  // Installs the suite's substitutions, then adds a test family whose first substitute is not
  // installed. InstalledFace must skip to the first substitute that is installed.
  zephra::common::gui::InstallFontSubstitutions();
  QFont::insertSubstitutions("Zephra Test Face", {"No Such Face", "DejaVu Sans"});
  const struct {
    const char* name;
    const char* face;
  } cases[] = {
      {"Arial", "Liberation Sans"},              // not installed: its substitution
      {"DejaVu Sans", "DejaVu Sans"},            // installed: itself
      {"Zephra Test Face", "DejaVu Sans"},       // the first substitution that is installed
      {"No Such Face Either", "No Such Face Either"},  // nothing to go by: left to the font matching
  };
  // The expectations depend on the test machine: Liberation Sans and DejaVu Sans must be installed
  // and Arial must not.
  for (const auto& c : cases) EXPECT_EQ(InstalledFace(c.name).toStdString(), c.face) << c.name;
  // The test family is removed so other tests see only the suite's substitutions.
  QFont::removeSubstitutions("Zephra Test Face");
}

TEST(QtPrompts, FilterListsBecomeQtFilters) {
  // Pipe-separated description and pattern pairs become Qt filters: the semicolons inside a
  // pattern become spaces, and the entries are joined with ";;".
  EXPECT_EQ(DialogFilter("Slide shows (*.zep;*.zpx)|*.zep;*.zpx|All files (*.*)|*.*"),
            "Slide shows (*.zep *.zpx);;All files (*.*)");
  // The selected index counts from 1, and an index past the end falls back to the first filter.
  EXPECT_EQ(DialogSelectedFilter("Pictures|*.bmp|All|*.*", 2), "All (*.*)");
  EXPECT_EQ(DialogSelectedFilter("Pictures|*.bmp|All|*.*", 9), "Pictures (*.bmp)");
}

TEST(HelpWindow, TopicsOpenAtTheirAnchorsAndNothingHappensWithoutAFile) {
  zephra::testing::TempDir data;
  // A minimal data folder: a language file and an English help page with anchor 31007 placed below
  // a 2000-pixel margin.
  data.Write("lang/ENU30000.txt", "30000\tx\n");
  data.Write("help/zepENU.html",
             "<html><head><title>Operator help</title></head><body><h1>Contents</h1>"
             "<p style='margin-top:2000px'><a id='31007'></a>Results</p></body></html>");
  ::setenv("ZEPHRA_DATA_DIR", data.Path().c_str(), 1);
  // With no help file selected, ShowHelpTopic opens no window.
  ClearHelpFile();
  ShowHelpTopic(nullptr, 31007);
  EXPECT_EQ(CurrentHelpWindow(), nullptr);
  ASSERT_TRUE(SelectHelpFile(kLanguageEnglish, "zep"));
  ShowHelpTopic(nullptr, 31007);
  HelpWindow* w = CurrentHelpWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->CurrentTopic(), 31007);
  // The topic shows as the fragment of the URL the browser opened, and the window title is taken
  // from the page's title element.
  EXPECT_EQ(w->Browser()->source().fragment(), "31007");
  EXPECT_EQ(w->windowTitle(), "Operator help");
  ShowHelpOnHelp(nullptr);
  EXPECT_EQ(w->CurrentTopic(), kHelpTopicOnHelp);
  CloseHelp();
  // The window goes away only after events run, hence the short wait before checking.
  QTest::qWait(10);
  EXPECT_EQ(CurrentHelpWindow(), nullptr);
  ClearHelpFile();
  ::unsetenv("ZEPHRA_DATA_DIR");
}

TEST(SingleInstance, ALaterStartFindsTheFirstAndAsksItToTheFront) {
  zephra::testing::TempHome home;
  SingleInstance first("zephra-test-instance");
  // A name nobody listens on is not found within 200 ms.
  EXPECT_FALSE(SingleInstance("zephra-test-instance").AnotherIsRunning(200));
  ASSERT_TRUE(first.Listen());
  int activated = 0;
  first.SetActivateHandler([&] { ++activated; });

  SingleInstance second("zephra-test-instance");
  // The first answers from the event loop; the later start does not wait for that answer long.
  EXPECT_TRUE(second.AnotherIsRunning(100));
  EXPECT_FALSE(second.Listen());
  // QTRY_COMPARE keeps processing events until the first instance's handler has run.
  QTRY_COMPARE(activated, 1);
  EXPECT_EQ(first.ActivationCount(), 1);

  // Another data home is another suite: it runs on its own.
  zephra::testing::TempHome other;
  EXPECT_NE(SingleInstance::ServerName("zephra-test-instance"),
            SingleInstance::ServerName("x"));
  SingleInstance elsewhere("zephra-test-instance");
  // Under another TempHome the same instance name finds no one, so the server name depends on the
  // data home.
  EXPECT_FALSE(elsewhere.AnotherIsRunning(200));
  EXPECT_TRUE(elsewhere.Listen());
}

TEST(SingleInstance, ASocketLeftByACrashedInstanceIsTakenOver) {
  zephra::testing::TempHome home;
  const QString name = SingleInstance::ServerName("zephra-test-stale");
  // A stale socket file: bound once, its server gone without removing it.
  {
    QLocalServer stale;
    stale.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(stale.listen(name));
    const QString path = stale.fullServerName();
    stale.close();
    // close() removes the file; leave one where it was, as a crash would.
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
  }
  // On Unix, QLocalServer places a relative name in the temp folder, which gives the socket file's
  // expected path.
  const QString path = QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name;
  {
    SingleInstance one("zephra-test-stale");
    // A socket file with no server behind it reports no instance, and Listen takes over the name.
    // The check after this block shows the file is removed when the instance ends.
    EXPECT_FALSE(one.AnotherIsRunning(200));
    EXPECT_TRUE(one.Listen());
    EXPECT_TRUE(QFile::exists(path));
  }
  // An instance that ends takes its socket with it.
  EXPECT_FALSE(QFile::exists(path));
}
