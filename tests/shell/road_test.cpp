// The whole road of one part run, started by pressing its button: zephra-shell --demo on a data
// home set up with the demo menu, with the real live and report monitors.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include "common/paths.h"
#include "support/temp_home.h"

namespace zephra::testing {
namespace {

std::string RunProgram(const QString& program, const QStringList& args, const std::string& home, int* rc) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZEPHRA_HOME", QString::fromStdString(home));
  env.remove("QT_QPA_PLATFORM");
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  p.setProcessEnvironment(env);
  p.start(program, args);
  p.waitForFinished(240000);
  *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
}

TEST(ShellRoad, ThePartRunsFromItsButtonToItsHistoryAndTheMenuComesBack) {
  TempHome home;
  int rc = 0;
  RunProgram(QStringLiteral(ZEPHRA_TOOL_BIN), {"setup"}, home.Path(), &rc);
  ASSERT_EQ(rc, 0);
  const std::string shots = home.File("shots");
  const std::string out = RunProgram(QStringLiteral(ZEPHRA_SHELL_BIN), {"--demo", QString::fromStdString(shots)}, home.Path(), &rc);
  EXPECT_EQ(rc, 0) << out;

  // The report of the run as the report monitor showed it.
  EXPECT_NE(out.find("Part: BRACKET-7"), std::string::npos) << out;
  EXPECT_NE(out.find("DIM FLAT1"), std::string::npos) << out;
  // The run logged in the bracket's history: its index and run files.
  const std::string history = common::JoinPath(common::JoinPath(home.Path(), "History"), "BRACKET-7");
  EXPECT_TRUE(common::FileExists(common::JoinPath(history, "History.log")));
  EXPECT_TRUE(common::FileExists(common::JoinPath(history, "Hst1.Log")));
  EXPECT_NE(out.find("BRACKET-7 side B"), std::string::npos) << out;

  // A picture of every step, the menu first and the menu again last.
  const QStringList pngs = QDir(QString::fromStdString(shots)).entryList({"*.png"}, QDir::Files, QDir::Name);
  ASSERT_GE(pngs.size(), 6) << out;
  EXPECT_TRUE(pngs.first().endsWith("menu.png"));
  EXPECT_TRUE(pngs.contains("02-start-dialog.png"));
  EXPECT_TRUE(pngs.last().endsWith("menu-back.png"));
  for (const QString& png : pngs) {
    QImage image(QString::fromStdString(shots) + "/" + png);
    EXPECT_FALSE(image.isNull()) << png.toStdString();
  }
}

}  // namespace
}  // namespace zephra::testing
