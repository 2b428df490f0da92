/*
 * Runs the doc render command on the sample show and on shows written into a temporary home, then
 * reads the written PNG back with QImage to check its size and pixel colours. Successful renders
 * are judged by counting exact colour matches through CountColour. Failures are judged by exit
 * code, 2 for bad arguments and 1 for shows that cannot be read or drawn, and by the exact error
 * text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QColor>
#include <QImage>

#include "run_tool.h"
#include "support/temp_home.h"

using zephra::testing::RunTool;

namespace {

// Found from the test data directory set at build time, so the sample must sit two levels above it
// under data/samples.
const std::string kSample = std::string(ZEPHRA_TEST_DATA_DIR) + "/../../data/samples/bracket-a.zep";

// Counts only exact matches, visiting each pixel once; a shade one step off in any channel is not
// counted.
int CountColour(const QImage& image, QColor colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
  }
  return n;
}

}  // namespace

TEST(ToolDocRender, DrawsThePictureTheIconsAndTheMonitorsColours) {
  zephra::testing::TempHome home;
  const std::string out = home.File("slide.png");
  const auto r = RunTool({"doc", "render", kSample, out}, home.Path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QImage image(QString::fromStdString(out));
  ASSERT_EQ(image.size(), QSize(1024, 668));
  // Values without a result are drawn in the empty colour (cyan by default): three rows of two
  // location icons and one diameter row.
  const int cyan = CountColour(image, QColor(0, 255, 255));
  // Seven icons need more than 420 cyan pixels between them, sixty each on average, so a few stray
  // pixels cannot pass.
  EXPECT_GT(cyan, 7 * 60);
  // The background picture covers the slide area's button-face grey where it is placed.
  EXPECT_NE(image.pixelColor(400, 300), QColor(240, 240, 240));
  // The bottom-right corner lies outside the placed picture and keeps the grey.
  EXPECT_EQ(image.pixelColor(1010, 650), QColor(240, 240, 240));

  // The monitor's colours come from its settings.
  ASSERT_EQ(RunTool({"reg", "set", "USER_ZEP\\ShowMonitor0", "EmptyColor", "255"}, home.Path()).exitCode, 0);
  // This render picks up the stored setting and an explicit size; the test expects the value 255
  // to draw as pure red with no cyan left.
  ASSERT_EQ(RunTool({"doc", "render", kSample, out, "--size", "800x600"}, home.Path()).exitCode, 0);
  const QImage red(QString::fromStdString(out));
  EXPECT_EQ(red.size(), QSize(800, 600));
  EXPECT_EQ(CountColour(red, QColor(0, 255, 255)), 0);
  EXPECT_GT(CountColour(red, QColor(255, 0, 0)), 7 * 60);
}

TEST(ToolDocRender, EditorViewAndArgumentErrors) {
  zephra::testing::TempHome home;
  const std::string out = home.File("slide2.png");
  ASSERT_EQ(RunTool({"doc", "render", kSample, out, "--slide", "2", "--view", "editor"}, home.Path()).exitCode, 0);
  EXPECT_FALSE(QImage(QString::fromStdString(out)).isNull());
  // Slide 9, an unknown view and a size not written as WxH are argument errors with exit code 2,
  // while a missing show exits with 1.
  EXPECT_EQ(RunTool({"doc", "render", kSample, out, "--slide", "9"}, home.Path()).exitCode, 2);
  EXPECT_EQ(RunTool({"doc", "render", kSample, out, "--view", "printer"}, home.Path()).exitCode, 2);
  EXPECT_EQ(RunTool({"doc", "render", kSample, out, "--size", "big"}, home.Path()).exitCode, 2);
  EXPECT_EQ(RunTool({"doc", "render", home.File("none.zep"), out}, home.Path()).exitCode, 1);
}

TEST(ToolDocRender, RefusesToReplaceAnInputAndSlidesItCannotDraw) {
  zephra::testing::TempHome home;
  const std::string show = home.Write("copy.zep", zephra::testing::ReadAll(kSample));
  const std::string link = home.File("link.zep");
  ASSERT_EQ(::symlink(show.c_str(), link.c_str()), 0);
  const std::string bytes = zephra::testing::ReadAll(show);
  // The show's own path, a symlink to it and a path with a ./ step all name the same file, and
  // each must be refused.
  for (const std::string& out : {show, link, home.Path() + "/./copy.zep"}) {
    const auto r = RunTool({"doc", "render", show, out}, home.Path());
    EXPECT_EQ(r.exitCode, 1) << out;
    EXPECT_EQ(r.err.rfind("error 52: The output " + out + " is one of the inputs of this command", 0), 0u) << r.err;
    // The refusal comes before anything is written, so the input keeps its bytes.
    EXPECT_EQ(zephra::testing::ReadAll(show), bytes) << out;
  }
  // A show block with a name but no Slide block.
  const auto empty = RunTool({"doc", "render", home.Write("empty.zep", "BLOCK SlideShow\r\nNAME=x\r\nEND\r\n"),
                              home.File("e.png")},
                             home.Path());
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_EQ(empty.err, "error 5: The slide show " + home.File("empty.zep") + " has no slides to draw. (doc render)\n");

  std::string many = "BLOCK SlideShow\r\n\tBLOCK Slide\r\n";
  // 2001 empty icons in one slide, one more than the limit the error states.
  for (int i = 0; i < 2001; ++i) many += "\t\tBLOCK Icon\r\n\t\tEND\r\n";
  const auto crowded = RunTool({"doc", "render", home.Write("many.zep", many + "\tEND\r\nEND\r\n"), home.File("m.png")},
                               home.Path());
  EXPECT_EQ(crowded.exitCode, 1);
  EXPECT_EQ(crowded.err, "error 5: Slide 1 holds 2001 icons; a slide is drawn with at most 2000. (RenderSlide)\n");
}
