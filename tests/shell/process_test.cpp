// A second zephra-shell started while one runs brings the first to the front and ends at once.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>

#include "common/gui/single_instance.h"
#include "common/settings_store.h"
#include "support/temp_home.h"

namespace zephra::testing {
namespace {

QProcess* StartShell(const std::string& home) {
  auto* p = new QProcess;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZEPHRA_HOME", QString::fromStdString(home));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ZEPHRA_REPORT_FIRST_PAINT", "1");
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

void End(QProcess& p) {
  p.terminate();
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(5000);
  }
}

std::string ClassValue(const std::string& path) {
  common::SettingsStore& store = common::SettingsStore::Current();
  const auto key = store.FindKey(common::SettingsStore::HiveRoot(common::Hive::ClassesRoot), path);
  return key ? store.GetValue(*key, "").value_or("") : std::string();
}

TEST(ShellProcess, TheMenuIsPaintedWithoutTheMonitorsLibrariesButWithTheirClassRegistrations) {
  TempHome home;
  std::unique_ptr<QProcess> shell(StartShell(home.Path()));
  ASSERT_TRUE(shell->waitForStarted(10000));
  QByteArray out;
  while (!out.contains("painted") && shell->waitForReadyRead(20000)) out += shell->readAllStandardOutput();
  ASSERT_TRUE(out.contains("painted")) << shell->readAllStandardError().toStdString();

  // The monitors, print support and the result store's client are loaded by the first run only.
  QFile maps(QStringLiteral("/proc/%1/maps").arg(shell->processId()));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QByteArray mapped = maps.readAll();
  for (const char* library : {"libzephra_monitor.so", "libzephra_report.so", "libQt6PrintSupport", "libpq.so"}) {
    EXPECT_FALSE(mapped.contains(library)) << library;
  }

  // Their class registrations are written all the same, naming the libraries as servers.
  const std::string folder = QFileInfo(QStringLiteral(ZEPHRA_SHELL_BIN)).absolutePath().toStdString();
  const std::string monitorServer = "CLSID\\{8C7E2A41-3B5D-4F1A-9E62-0D4C1B7A5E30}\\InprocServer32";
  const std::string shellServer = "CLSID\\{8C4F2A71-3D5E-4B90-9E17-6A2C0B5D9F31}\\LocalServer32";
  EXPECT_EQ(ClassValue(shellServer), folder + "/zephra-shell");
  EXPECT_EQ(ClassValue(monitorServer), folder + "/libzephra_monitor");
  EXPECT_EQ(ClassValue("ZEPReport.ReportMonitor\\CLSID"), "{4D2B9F17-6A3E-4C58-B1D0-7E9A3C5F2B84}");
  EXPECT_EQ(ClassValue("VRDGraphics.Metafile\\CLSID"), "{27A406EB-6FB1-11D0-B80D-0020AFE698D0}");
  End(*shell);
}

}  // namespace
}  // namespace zephra::testing
