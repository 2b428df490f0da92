/*
 * Runs the status-monitor command over the sample program and compares its standard output, which
 * lists the events the monitor posts and the commands its buttons send, with exact expected text.
 * Screenshots are read back to check that each exists and is wider than 100 pixels.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "common/paths.h"
#include "run_tool.h"
#include "support/temp_home.h"

using zephra::testing::RunTool;

namespace {

// Show and hide events carry the monitor's full settings key and end in a newline, so whole
// outputs are built by concatenation.
const std::string kShown = "event 8 2 USER_ZEP\\ShowMonitor1\n";
const std::string kHidden = "event 8 3 USER_ZEP\\ShowMonitor1\n";

TEST(ToolStatusMonitor, PrintsWhatTheMonitorPostsAndPressesItsButtons) {
  zephra::testing::TempDir home;
  const std::string sample = zephra::common::ResourceDirectory() + "/samples/bracket.prg";
  const std::string shots = home.File("shots");

  auto r = RunTool({"status-monitor", sample, "--runs", "2", "--screenshot", shots}, home.Path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Shown at the start (visible by default), hidden when the context ends it.
  EXPECT_EQ(r.out, kShown + kHidden);
  for (const char* name : {"status-running.png", "status-ended.png"}) {
    const QImage image(QString::fromStdString(shots + "/" + name));
    EXPECT_FALSE(image.isNull()) << name;
    EXPECT_GT(image.width(), 100) << name;
  }

  // Clear and Abort pressed during the run reach the host through the context.
  r = RunTool({"status-monitor", sample, "--abort-run", "1", "--clear-errors"}, home.Path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The clear command is accepted before the abort, and the hide event still comes last.
  EXPECT_EQ(r.out, kShown + "command %&C accepted\nabort\n" + kHidden);

  // A run number of 0 for the abort is rejected as an argument, with exit code 2.
  r = RunTool({"status-monitor", sample, "--abort-run", "0"}, home.Path());
  EXPECT_EQ(r.exitCode, 2);
  r = RunTool({"status-monitor", "/no/such.prg"}, home.Path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("error 53"), std::string::npos) << r.err;
}

}  // namespace
