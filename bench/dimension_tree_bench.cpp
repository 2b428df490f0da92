// The editor's dimension window building its tree for a generated part program of 50 000
// commands (location groups and single dimensions), the main window posting the status text of
// every command, beside reading the same commands through the host without a tree (the
// members the build reads: item, dimension flag, type, dimension object, identifier or text).
// bench-libs: zephra_editor zephra_hostsim Qt6::Widgets

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/component_registry.h"
#include "common/host_interface.h"
#include "common/paths.h"
#include "common/program.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "editor/editor_support.h"
#include "editor/form_main.h"
#include "hostsim/host_registration.h"

namespace {

using zephra::common::Dispatch;
using zephra::common::Variant;
namespace h = zephra::common::host;

// Each group writes five Dimension blocks (types 1000, 1002, 1003, 1005 and 1001), so 6000 groups
// give 30 000 commands.
constexpr int kGroups = 6000;    // header, X, Y, D, end: 30 000 commands
constexpr int kSingles = 20000;  // 50 000 commands in all

std::string ProgramText() {
  std::string s = "BLOCK PartProgram\r\n\tPARTNAME=BENCH\r\n\tSEED=1\r\n";
  // Appends one Dimension block, writing ID only for a non-empty id, and axis, nominal and
  // tolerances only when an axis is given, so header and end blocks carry neither.
  auto dim = [&](int type, const std::string& id, const char* axis) {
    s += "\tBLOCK Dimension\r\n\t\tTYPE=" + std::to_string(type) + "\r\n";
    if (!id.empty()) s += "\t\tID=" + id + "\r\n";
    if (axis) s += std::string("\t\tAXIS=") + axis + "\r\n\t\tNOMINAL=10\r\n\t\tPLUSTOL=0.05\r\n\t\tMINUSTOL=0.05\r\n";
    s += "\tEND\r\n";
  };
  for (int g = 0; g < kGroups; ++g) {
    dim(1000, "LOC" + std::to_string(g), nullptr);
    dim(1002, "", "X");
    dim(1003, "", "Y");
    dim(1005, "", "D");
    dim(1001, "", nullptr);
  }
  // 20 000 single dimensions of type 1111, each with its own DIA identifier and a D axis.
  for (int i = 0; i < kSingles; ++i) dim(1111, "DIA" + std::to_string(i), "D");
  return s + "END\r\n";
}

// Made once by TheWorld on first use; its members keep the application, the host objects and the
// editor form alive for every benchmark in the process.
struct World {
  std::string dir, program;
  std::unique_ptr<QApplication> app;
  std::shared_ptr<Dispatch> host, programs;
  std::unique_ptr<zephra::editor::FormMain> form;

  World() {
    char pattern[] = "/tmp/zephra-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    ::setenv("ZEPHRA_HOME", dir.c_str(), 1);
    // Static because QApplication keeps referring to argc and argv for its whole life, which
    // outlasts this constructor.
    static int argc = 1;
    static char name[] = "dimension_tree_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
    zephra::common::SetCurrentProgram(zephra::common::ProgramKind::Editor);
    zephra::common::SetLanguage(zephra::common::kLanguageEnglish);
    zephra::common::SetPrompts(std::make_shared<zephra::common::ScriptedPrompts>());
    program = dir + "/bench.prg";
    // Written to disk because both benchmarks open the program by its path.
    zephra::common::WriteFileAtomically(program, ProgramText());
    // The host is registered before CreateObject asks for h::kProgId.
    zephra::hostsim::RegisterHost();
    host = zephra::common::CreateObject(h::kProgId);
    programs = host->Get(h::app::PartPrograms).ToObject();
    // The editor is given the host and its part-program collection before the form is constructed.
    zephra::editor::SetHostApplication(host, programs);
    form = std::make_unique<zephra::editor::FormMain>();
    form->SetWorkingFile(dir + "/bench.zep");
    form->OpenSlideShow();
    form->show();
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_BuildDimensionTree(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    // Each iteration builds the tree again from the program file; the result goes to DoNotOptimize
    // so the build is not dropped.
    benchmark::DoNotOptimize(w.form->DimensionWindow()->BuildList(w.program));
  }
  state.counters["commands"] = kGroups * 5 + kSingles;
  // The row count of the model's top level after the last build.
  state.counters["nodes"] = w.form->DimensionWindow()->Tree()->model()->rowCount();
}

void BM_ReadCommandsThroughHost(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    // The program is opened through the host on every pass, just as the tree build starts from the
    // file each time.
    auto part = w.programs->Call(h::programs::Open, {Variant(w.program), Variant(std::string(h::kOfflineMachine))})
                    .ToObject();
    auto commands = part->Get(h::part::Commands).ToObject();
    const int32_t count = commands->Get(h::commands::Count).ToLong();
    size_t text = 0;
    // The host's command collection is read by index from 1 up to Count.
    for (int32_t i = 1; i <= count; ++i) {
      auto command = commands->Call(h::commands::Item, {Variant(i)}).ToObject();
      // Commands that are no dimension and location ends are skipped; axis commands inside the
      // location range add the length of their display text, all others the length of the
      // dimension's identifier, so every read has a result the optimiser must keep.
      if (!command->Get(h::command::IsDimension).ToBool()) continue;
      const int32_t type = command->Get(h::command::Type).ToLong();
      if (type == h::type::LocationEnd) continue;
      auto dcmd = command->Get(h::command::DimensionCommand).ToObject();
      if (type >= h::type::LocationAxisFirst && type <= h::type::LocationAxisLast) {
        text += command->Get(h::command::DisplayText).ToString().size();
      } else {
        text += dcmd->Get(h::dimension::Id).ToString().size();
      }
    }
    benchmark::DoNotOptimize(text);
  }
  state.counters["commands"] = kGroups * 5 + kSingles;
}

// The reference is registered first, so it runs before the tree build.
BENCHMARK(BM_ReadCommandsThroughHost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDimensionTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
