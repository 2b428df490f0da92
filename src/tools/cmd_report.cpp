// zephra report RUNFILE OUT.pdf: the PDF report of one logged run.

#include <filesystem>
#include <iostream>

#include "cli.h"
#include "gui_app.h"
#include "common/paths.h"
#include "document/history.h"
#include "document/message_profile.h"
#include "document/slide_show.h"
#include "graphics/graphics_components.h"
#include "report/run_report.h"

namespace zephra::tools {

namespace {

// The run's date and the part's history title come from the index of the folder the run file
// lies in, when that index lists it.
report::RunReportHeading HeadingFromHistory(const std::string& runFile) {
  // The heading returned when the folder's history cannot be initialized or does not list the file
  // keeps its default fields.
  report::RunReportHeading heading;
  const std::filesystem::path file(runFile);
  document::ZEPHistory history;
  int16_t max = 0;
  // A bare file name such as "Hst1.Log" has an empty parent, so the current folder "." is searched
  // instead.
  if (!history.Initialize({}, file.parent_path().empty() ? "." : file.parent_path().string(), "", max)) return heading;
  for (const auto& log : history.HistoryLogs()) {
    std::error_code ec;
    // equivalent compares the files themselves, so different spellings of the same path still
    // match. The error_code form yields false instead of throwing, for example when a listed run
    // file does not exist.
    if (std::filesystem::equivalent(log->RunFile(history.Directory()), file, ec)) {
      // Only the timestamp comes from the history; the part field is left for --part.
      heading.timestamp = log->Timestamp();
      break;
    }
  }
  return heading;
}

int RunReport(Arguments& args) {
  std::optional<std::string> part = TakeOption(args, "--part");
  RefuseUnknownOptions(args);
  if (args.size() != 2) throw UsageError("report takes RUNFILE and OUT.pdf");
  // The output is refused over the input before anything is read.
  common::RefuseOutputOverInput(args[1], {args[0]}, "report");
  document::SlideShow show(document::MessageProfile::Monitor());
  // The run file is loaded before the GUI application starts and before components are registered.
  show.LoadFromFile(args[0]);
  report::RunReportHeading heading = HeadingFromHistory(args[0]);
  // --part replaces whatever part name the heading holds. Without it the field stays as
  // HeadingFromHistory left it.
  if (part) heading.part = *part;
  EnsureGuiApplication(true);
  graphics::RegisterGraphicsComponents(false);
  // WriteRunReport returns the page count, which is printed as "OUT: N pages".
  const int pages = report::WriteRunReport(show, heading, args[1]);
  std::cout << args[1] << ": " << pages << " pages\n";
  return 0;
}

const CommandRegistrar registrar(
    "report", "write the PDF report of one logged run",
    "usage: zephra report [--lang LCID] RUNFILE OUT.pdf [--part NAME]\n\n"
    "Reads the run file RUNFILE (a Hst<ID>.Log of a part history, or any slide show holding\n"
    "results) and writes OUT.pdf, A4 landscape: a title page with the part, the show, the\n"
    "run's date (from the History.log of the run file's folder when it lists the file), the\n"
    "worst state and how many values ended OK, in warning, in error, without result and not\n"
    "evaluated; then every slide drawn as the live monitor shows it; then the run's report\n"
    "lines (DIM, column header, one line per value) in the fixed-pitch font. Every page\n"
    "carries its number in the footer. The part is --part, else the show's part program's\n"
    "name, else its description. Prints 'OUT: N pages'.\n",
    RunReport);

}  // namespace

}  // namespace zephra::tools
