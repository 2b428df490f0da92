// zephra history DIR: the runs of a part history, read as the live monitor reads them, the
// average of the newest ones, their process statistics and their values for other programs.

#include <QImage>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

#include "cli.h"
#include "stats_table.h"
#include "common/number_text.h"
#include "common/variant.h"
#include "document/average.h"
#include "document/history.h"
#include "document/history_export.h"
#include "document/statistics.h"
#include "document/view/trend_chart.h"
#include "gui_app.h"
#include "common/paths.h"

namespace zephra::tools {
namespace {

// The trend chart of FEATURE:AXIS as a PNG picture.
int WriteChart(const document::HistoryValues& values, const std::string& key, const std::string& out) {
  const auto it = std::find_if(values.characteristics.begin(), values.characteristics.end(),
                               [&](const document::Characteristic& c) { return c.Key() == key; });
  if (it == values.characteristics.end()) {
    std::cerr << "error: no characteristic " << key << " in the runs read\n";
    return 1;
  }
  EnsureGuiApplication();
  const QImage image = document::TrendChartImage(*it, QSize(1200, 600));
  if (!image.save(QString::fromStdString(out), "PNG")) {
    std::cerr << "error: cannot write " << out << '\n';
    return 1;
  }
  return 0;
}

int RunHistory(Arguments& args) {
  ApplyLanguageOption(args);
  const auto averageOption = TakeOption(args, "--average");
  const bool stats = TakeFlag(args, "--stats");
  const bool csv = TakeFlag(args, "--csv");
  const auto exportOption = TakeOption(args, "--export");
  const auto chartOption = TakeOption(args, "--chart");
  const auto lastOption = TakeOption(args, "--last");
  RefuseUnknownOptions(args);
  DropEndOfOptions(args);
  const int modes = (averageOption ? 1 : 0) + (stats ? 1 : 0) + (exportOption ? 1 : 0) + (chartOption ? 1 : 0);
  if (modes > 1) throw UsageError("--average, --stats, --export and --chart exclude each other");
  if (csv && !stats) throw UsageError("--csv goes with --stats");
  if (lastOption && !stats && !exportOption && !chartOption) {
    throw UsageError("--last goes with --stats, --export or --chart");
  }
  if (exportOption && *exportOption != "csv" && *exportOption != "dfq") {
    throw UsageError("--export takes csv or dfq, not '" + *exportOption + "'");
  }
  const bool writesFile = exportOption || chartOption;
  if (args.size() != (writesFile ? 2u : 1u)) {
    throw UsageError(writesFile ? "history --export and --chart take DIR and OUT" : "history takes one DIR");
  }
  const auto sampleSize = static_cast<int16_t>(WholeNumberOption(averageOption, "--average", 0, -32768, 32767));
  const auto last = static_cast<int32_t>(WholeNumberOption(lastOption, "--last", 0, 1, 32767));

  document::ZEPHistory history;
  int16_t max = document::kDefaultHistoryMax;
  if (!history.Initialize({}, args[0], "", max)) throw *history.LastError();

  if (stats || exportOption || chartOption) {
    const document::HistoryValues values = document::CollectHistoryValues(history, last);
    PrintWarnings(values);
    if (stats) return PrintStatistics(values, csv);
    if (chartOption) return WriteChart(values, *chartOption, args[1]);
    const std::string bytes = *exportOption == "csv" ? document::HistoryCsv(values) : document::HistoryDfq(values);
    common::WriteFileAtomically(args[1], bytes);
    return 0;
  }

  if (!averageOption) {
    for (const auto& log : history.HistoryLogs()) {
      std::cout << log->ID() << '\t' << common::FormatDateTime(log->Timestamp()) << '\t' << log->TOLERANCE() << '\t'
                << log->Status() << '\t' << log->Name() << '\n';
    }
    return 0;
  }
  document::AverageShow average = document::ComputeAverage(history, sampleSize);
  if (!average) {
    std::cout << "no average: " << average.reason << '\n';
    return 1;
  }
  const std::string text = document::AverageShowText(*average.show);
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  return 0;
}

const CommandRegistrar registrar(
    "history", "list the runs of a part history, average or analyse the newest, export their values",
    "usage: zephra history [--lang LCID] DIR [--average N]\n"
    "       zephra history DIR --stats [--last N] [--csv]\n"
    "       zephra history DIR --export csv|dfq OUT [--last N]\n"
    "       zephra history DIR --chart FEATURE:AXIS OUT.png [--last N]\n\n"
    "Reads the part history in the folder DIR (its index History.log and run files\n"
    "Hst<ID>.Log) as the live monitor does and lists its runs newest first, one line each:\n"
    "ID<TAB>TIMESTAMP<TAB>TOLERANCE<TAB>STATUS<TAB>NAME (TOLERANCE 0 empty, 1 OK, 2 warning,\n"
    "5 error). A folder without History.log is an empty history.\n\n"
    "With --average N it prints instead the text form of the average show of the N newest\n"
    "runs (CR LF lines, as a slide-show file holds them): the newest run's show in which every\n"
    "value of the deviation column holds the mean of its samples in DEVIATION and VALUE and is\n"
    "classified against its tolerances once all N samples are in (TOLERANCE 0 otherwise).\n"
    "When there is no average (fewer than N runs, N below 2, a run file that cannot be read)\n"
    "it prints 'no average: REASON' and exits with 1.\n\n"
    "With --stats it prints the process statistics of every characteristic (an icon's feature\n"
    "name and axis, FEATURE:AXIS) over the runs that reported it, one line each in the order of\n"
    "the newest show: count, mean, sample standard deviation, minimum, maximum, range, number\n"
    "and percentage of measured values outside their run's tolerance limits, the lower and\n"
    "upper limit of the newest run, Cp, Cpk, the mean moving range and the individuals chart\n"
    "limits (mean -+ 2.66 MR) and moving-range upper limit (3.267 MR). '-' marks a number that\n"
    "needs more runs or a spread. --csv prints the same as RFC 4180 CSV with a header line\n"
    "(empty fields for '-'). --last N takes only the N newest runs of the index (a run\n"
    "whose file cannot be read counts among them).\n\n"
    "With --export csv it writes every run's values to OUT as CSV, one row per run and\n"
    "characteristic (RunID,Timestamp,Feature,Axis,Nominal,PlusTol,MinusTol,Measured,\n"
    "Deviation,State); with --export dfq in the AQDEF text transfer format (K-fields as\n"
    "listed in docs/FORMATS.md). A run file that cannot be read is skipped with a warning on\n"
    "stderr naming it.\n\n"
    "With --chart FEATURE:AXIS it draws the trend chart of that characteristic to OUT.png:\n"
    "its 50 newest measured values in run order, the nominal, the tolerance limits and the\n"
    "control limits as lines, values outside their tolerance in red, the newest one ringed,\n"
    "with Cp, Cpk, mean and sigma of the values shown beside it. A characteristic the runs do\n"
    "not hold fails with exit code 1.\n\n"
    "A folder that does not exist or a History.log that cannot be read fails with\n"
    "'error N: DESCRIPTION (SOURCE)' and exit code 1.\n",
    RunHistory);

}  // namespace
}  // namespace zephra::tools
