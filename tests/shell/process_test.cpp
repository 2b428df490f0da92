// A second zephra-shell started while one runs brings the first to the front and ends at once.

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>

#include "common/gui/single_instance.h"
#include "support/temp_home.h"

namespace zephra::testing {
namespace {

QProcess* StartShell(const std::string& home) {
  auto* p = new QProcess;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZEPHRA_HOME", QString::fromStdString(home));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p->setProcessEnvironment(env);
  p->start(QStringLiteral(ZEPHRA_SHELL_BIN), {});
  return p;
}

bool Listening(const QString& name) {
  QLocalSocket probe;
  probe.connectToServer(name);
  const bool ok = probe.waitForConnected(100);
  probe.abort();
  return ok;
}

TEST(ShellProcess, ASecondStartEndsAndLeavesTheFirstRunning) {
  TempHome home;
  const QString name = common::gui::SingleInstance::ServerName("zephra-shell");
  std::unique_ptr<QProcess> first(StartShell(home.Path()));
  ASSERT_TRUE(first->waitForStarted(10000));
  bool up = false;
  for (int i = 0; i < 200 && !up && first->state() == QProcess::Running; ++i) {
    first->waitForFinished(50);
    up = Listening(name);
  }
  ASSERT_TRUE(up) << first->readAllStandardError().toStdString();

  std::unique_ptr<QProcess> second(StartShell(home.Path()));
  ASSERT_TRUE(second->waitForFinished(15000));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_NE(second->readAllStandardError().toStdString().find("another shell"), std::string::npos);
  // The second start never reached the host: only the first one's start-up wrote the host's
  // folder, and the first is still there.
  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_TRUE(Listening(name));

  // Another data home is another suite: its shell starts on its own.
  TempHome other;
  std::unique_ptr<QProcess> third(StartShell(other.Path()));
  ASSERT_TRUE(third->waitForStarted(10000));
  EXPECT_FALSE(third->waitForFinished(1500));

  for (auto* p : {first.get(), third.get()}) {
    p->terminate();
    if (!p->waitForFinished(5000)) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
}

}  // namespace
}  // namespace zephra::testing
