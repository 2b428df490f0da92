/*
 * Runs the tool's picture info and picture render commands on the fixture pictures in emf, wmf,
 * svg, png and bmp form and checks their output text, exit codes and error messages. RunTool
 * returns the exit code, standard output and standard error. A picture that cannot be read or
 * written ends with code 1, and bad arguments end with code 2. The last test runs the tool through
 * a shell with every display variable removed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QImage>
#include <cstdio>

#include "picture_writer.h"
#include "render_support.h"
#include "support/temp_home.h"
#include "tools/run_tool.h"

using namespace zephra::testing;

namespace {

std::string Fixture(const std::string& name) { return std::string(ZEPHRA_TEST_DATA_DIR) + "/graphics/" + name; }

}  // namespace

TEST(PictureTool, InfoTellsKindFormatAndSizeOfEveryKind) {
  TempDir dir;
  // Dropping the first 22 bytes leaves part.wmf without its placeable header.
  const std::string plain = dir.Write("plain.wmf", ReadAll(Fixture("part.wmf")).substr(22));
  BmpSpec spec;
  spec.width = 2;
  spec.height = 1;
  spec.pixels = Row24({0xFF0000, 0x00FF00});
  // A 2 x 1 bitmap with two pixels, saved without an extension.
  const std::string bmp = dir.Write("tiny", MakeBmp(spec));  // no extension: known by content
  const struct {
    std::string file;
    std::string out;
  } cases[] = {
      {Fixture("part.emf"), "kind: metafile\nformat: emf\nwidth: 242\nheight: 162\n"},
      {Fixture("part.wmf"), "kind: metafile\nformat: wmf-placeable\nwidth: 240\nheight: 160\n"},
      // Without its placeable header the frame is the window, one pixel per unit.
      {plain, "kind: metafile\nformat: wmf\nwidth: 2999\nheight: 1999\n"},
      {Fixture("part.svg"), "kind: metafile\nformat: svg\nwidth: 240\nheight: 160\n"},
      {Fixture("part.png"), "kind: bitmap\nformat: png\nwidth: 240\nheight: 160\n"},
      {bmp, "kind: bitmap\nformat: bmp\nwidth: 2\nheight: 1\n"},
  };
  // Each case must exit with 0, print exactly the expected lines and write nothing to standard
  // error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ToolResult r = RunTool({"picture", "info", c.file});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

// Without --size, the picture is drawn at its own size on a transparent background. With --size
// 480x200 and a white background, every format is stretched to fill the size given.
TEST(PictureTool, RendersAtItsOwnSizeOrStretchedToTheSizeGiven) {
  TempDir dir;
  ASSERT_EQ(RunTool({"picture", "render", Fixture("part.wmf"), dir.File("own.png")}).exitCode, 0);
  const QImage own(QString::fromStdString(dir.File("own.png")));
  EXPECT_EQ(own.size(), QSize(240, 160));
  EXPECT_EQ(own.pixelColor(5, 5).alpha(), 0) << "the background stays transparent";
  EXPECT_TRUE(Near(own.pixel(40, 40), QColor(200, 200, 200))) << Describe(own.pixel(40, 40));

  for (const char* name : {"part.emf", "part.wmf", "part.svg", "part.png"}) {
    SCOPED_TRACE(name);
    const ToolResult r =
        RunTool({"picture", "render", Fixture(name), dir.File("big.png"), "--size", "480x200", "--background", "white"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QImage big(QString::fromStdString(dir.File("big.png")));
    ASSERT_EQ(big.size(), QSize(480, 200));
    // A bore's centre (60, 70) of 240 x 160 lands at (120, 87) when stretched to 480 x 200.
    EXPECT_TRUE(Near(big.pixel(120, 87), Qt::white)) << Describe(big.pixel(120, 87));
    // (80, 50) maps back to (40, 40) on the 240 x 160 picture, the same grey point that the
    // own-size drawing checks.
    EXPECT_TRUE(Near(big.pixel(80, 50), QColor(200, 200, 200))) << Describe(big.pixel(80, 50));
  }
}

TEST(PictureTool, ErrorsAndUsage) {
  TempDir dir;
  const std::string text = dir.Write("notes.txt", "These are notes about a part, not a picture of it.\n");
  // A text file is recognised as neither a metafile nor a bitmap, so info fails with code 1 and
  // this exact message.
  ToolResult r = RunTool({"picture", "info", text});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "error 5000: Unable to convert DIB to bitmap, error = 1002 (VRDGraphics.Bitmap)\n");
  r = RunTool({"picture", "render", dir.File("missing.emf"), dir.File("out.png")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "error 5000: Fail in file open. Error 2 (VRDGraphics.Metafile)\n");
  // A render that fails leaves no output file behind.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.File("out.png"))));
  // The lines below check code 2 for a missing action, a missing file, a zero size and an unknown
  // background colour.
  EXPECT_EQ(RunTool({"picture"}).exitCode, 2);
  EXPECT_EQ(RunTool({"picture", "info"}).exitCode, 2);
  EXPECT_EQ(RunTool({"picture", "render", Fixture("part.emf"), dir.File("x.png"), "--size", "0x10"}).exitCode, 2);
  EXPECT_EQ(RunTool({"picture", "render", Fixture("part.emf"), dir.File("x.png"), "--background", "nope"}).exitCode, 2);
  EXPECT_NE(RunTool({"picture", "--help"}).out.find("usage: zephra picture info FILE"), std::string::npos);
}

// A named pipe given as input makes both actions fail with an "error 52: " message. The next
// checks refuse an output path that equals the input and leave the input unchanged. A 32767 x
// 32767 size is refused before any output file is made.
TEST(PictureTool, PipesInputsAsOutputsAndHugeSizesAreRefusedAtOnce) {
  TempDir dir;
  const std::string fifo = dir.File("pipe.wmf");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const char* action : {"info", "render"}) {
    std::vector<std::string> args{"picture", action, fifo};
    if (std::string(action) == "render") args.push_back(dir.File("out.png"));
    const ToolResult r = RunTool(args);
    EXPECT_EQ(r.exitCode, 1) << action;
    EXPECT_EQ(r.err.rfind("error 52: ", 0), 0u) << r.err;
  }
  const std::string copy = dir.Write("part.emf", zephra::testing::ReadAll(Fixture("part.emf")));
  const ToolResult same = RunTool({"picture", "render", copy, copy});
  EXPECT_EQ(same.exitCode, 1);
  EXPECT_EQ(same.err.rfind("error 52: The output ", 0), 0u) << same.err;
  EXPECT_EQ(zephra::testing::ReadAll(copy), zephra::testing::ReadAll(Fixture("part.emf")));
  const ToolResult huge = RunTool({"picture", "render", copy, dir.File("big.png"), "--size", "32767x32767"});
  EXPECT_EQ(huge.exitCode, 1);
  EXPECT_NE(huge.err.find("an image of 32767 x 32767 pixels is larger than the largest drawn"), std::string::npos)
      << huge.err;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.File("big.png"))));
}

TEST(PictureTool, WorksWithoutADisplay) {
  TempDir dir;
  // Removes QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY from the tool's environment and merges
  // standard error into the pipe, so any warning makes output non-empty.
  const std::string command = "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(ZEPHRA_TOOL) +
                              "' picture render '" + Fixture("part.emf") + "' '" + dir.File("out.png") + "' 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buf[256];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << output;
  EXPECT_EQ(output, "");
  // With no size given, the emf is drawn at its own 242 x 162.
  EXPECT_EQ(QImage(QString::fromStdString(dir.File("out.png"))).size(), QSize(242, 162));
}
