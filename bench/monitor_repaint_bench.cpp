// A result reaching the live monitor until its icon is repainted, on a 1920 x 1080 slide with
// 200 icons, beside repainting that one icon alone in the same window: only the icon whose value
// changed may be drawn, so the first should cost little more than the second.
// bench-libs: zephra_monitor Qt6::Widgets

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/component_registry.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "document/fake_dimension.h"
#include "document/slide_show.h"
#include "document/view/slide_view.h"
#include "graphics/graphics_components.h"
#include "monitor/common_monitor.h"

namespace {

using zephra::common::Dispatch;
namespace monitor = zephra::monitor;

constexpr int kIcons = 200;
constexpr int kWatched = 117;  // the icon whose results arrive

std::string ShowText() {
  std::string s = "BLOCK SlideShow\n\tNAME=Bench\n\tBLOCK Slide\n\t\tNAME=Panel\n\t\tENABLED=True\n";
  for (int i = 0; i < kIcons; ++i) {
    s += "\t\tBLOCK Icon\n\t\t\tFEATURENAME=F" + std::to_string(i) + "\n\t\t\tDIMENSIONTYPE=9\n\t\t\tLEFT=" +
         std::to_string(10 + (i % 20) * 49) + "\n\t\t\tTOP=" + std::to_string(80 + (i / 20) * 90) +
         "\n\t\t\tDISPLAYDIGITS=3\n\t\t\tBLOCK Value\n\t\t\t\tTYPE=DA\n\t\t\t\tAXISLETTER=D\n\t\t\t\tSYMBOL=1\n"
         "\t\t\t\tCOLUMN=4\n\t\t\t\tPERCENTAGE=0.8\n\t\t\t\tFORMAT=3\n\t\t\tEND\n\t\tEND\n";
  }
  return s + "\tEND\nEND\n";
}

class NullOwner : public monitor::MonitorOwner {
 public:
  void HideDisplay(bool) override {}
  void FormClosing(int16_t&, int16_t&, int16_t&, int16_t&) override {}
  void ShowShell() override {}
  void CancelPartProg() override {}
  bool SetQuarvexActive() override { return false; }
  bool HasHostApplication() const override { return false; }
  void SignalError(int32_t, const std::string&, const std::string&) override {}
  void PostPartStatus(int32_t) override {}
  std::shared_ptr<Dispatch> Context() const override { return nullptr; }
};

struct Fixture {
  Fixture() {
    char pattern[] = "/tmp/zephra-bench-XXXXXX";
    home = ::mkdtemp(pattern);
    ::setenv("ZEPHRA_HOME", home.c_str(), 1);
    zephra::common::SetLanguage(zephra::common::kLanguageEnglish);
    zephra::graphics::RegisterGraphicsComponents(false);
    show = home + "/bench.zep";
    std::ofstream(show) << ShowText();
    controller.Initialize(&owner, "ShowMonitor0", "", "", "", 0, 0, 0, 28800, 19200, false, false);
    controller.Window()->resize(1920, 1080 + 140);
    controller.SetVisible(true);
    controller.ShowStart(show);
    QApplication::processEvents();
    // The slide area as the operator's screen has it.
    controller.Window()->picSlideView->resize(1920, 1080);
    QApplication::processEvents();
    icon = controller.Window()->picSlideView->findChild<QWidget*>("picIconView_" + QString::number(kWatched + 1));
  }
  ~Fixture() {
    controller.Terminate();
    QApplication::processEvents();
    std::filesystem::remove_all(home);
  }
  std::shared_ptr<zephra::testing::FakeDimension> Result(double measured) {
    auto d = std::make_shared<zephra::testing::FakeDimension>("D", measured, 10, 0.1, 0.1);
    d->Named("F" + std::to_string(kWatched), 1101, kWatched, 1);
    return d;
  }
  std::string home;
  std::string show;
  NullOwner owner;
  monitor::CommonMonitor controller;
  QWidget* icon = nullptr;
};

// Made at the first benchmark and ended by main while the application still exists: the
// monitor's windows must go before it does.
std::unique_ptr<Fixture>& FixtureSlot() {
  static std::unique_ptr<Fixture> f;
  return f;
}
Fixture& TheFixture() {
  if (!FixtureSlot()) FixtureSlot() = std::make_unique<Fixture>();
  return *FixtureSlot();
}

void BM_ResultToIconRepainted(benchmark::State& state) {
  Fixture& f = TheFixture();
  const int hostPaints = f.controller.SlideViewObject()->HostPaintCount();
  // Alternate results, so every one changes the icon.
  auto good = f.Result(10.01);
  auto bad = f.Result(10.5);
  bool flip = false;
  for (auto _ : state) {
    f.controller.UpdateReport((flip = !flip) ? bad : good);
    QApplication::processEvents();
  }
  state.counters["slide repaints"] = f.controller.SlideViewObject()->HostPaintCount() - hostPaints;
  state.counters["icons"] = kIcons;
}

void BM_OneIconRepaintAlone(benchmark::State& state) {
  Fixture& f = TheFixture();
  if (!f.icon) {
    state.SkipWithError("the watched icon has no window");
    return;
  }
  const int hostPaints = f.controller.SlideViewObject()->HostPaintCount();
  for (auto _ : state) {
    f.icon->update();
    QApplication::processEvents();
  }
  // The slide area shows through under an icon window, so Qt paints that part of it with the
  // icon in both cases; the figure says the result adds no other repaint.
  state.counters["slide repaints"] = f.controller.SlideViewObject()->HostPaintCount() - hostPaints;
}

BENCHMARK(BM_ResultToIconRepainted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneIconRepaintAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  zephra::common::SetPrompts(std::make_shared<zephra::common::ConsolePrompts>());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FixtureSlot().reset();
  return 0;
}
