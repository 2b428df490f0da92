/*
 * Turns the statistics of each characteristic into a row of strings, then writes either CSV with
 * CRLF line ends or an aligned text table to stdout. A NaN statistic shows as "-" in the table and
 * as an empty field in CSV. PrintWarnings reports skipped run files on stderr on its own.
 */
#include "stats_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "document/history_export.h"

namespace zephra::tools {
namespace {

// Seven significant digits, "." whatever the locale; "-" where there is no number.
std::string TableNumber(double v) {
  // NaN marks a statistic that has no value.
  if (std::isnan(v)) return "-";
  char text[40];
  // General format with 7 significant digits, so 12.3456789 prints as 12.34568. 40 characters hold
  // any double at that precision.
  const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 7);
  return std::string(text, r.ptr);
}

// Full precision for other programs; an empty field where there is no number.
std::string CsvNumber(double v) { return std::isnan(v) ? std::string() : common::FormatDouble(v); }

}  // namespace

void PrintWarnings(const document::HistoryValues& values) {
  for (const auto& w : values.warnings) {
    std::cerr << "warning: run file skipped: " << w.file << ": " << w.reason << '\n';
  }
}

namespace {

// This order must match the order in which PrintStatistics fills each row.
constexpr const char* kStatsColumns[] = {"Characteristic", "N",   "Mean",  "Sigma", "Min",  "Max",
                                         "Range",          "Out", "Out%",  "LSL",   "USL",  "Cp",
                                         "Cpk",            "MR",  "LCL",   "UCL",   "MRUCL"};

}  // namespace

int PrintStatistics(const document::HistoryValues& values, bool csv) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& c : values.characteristics) {
    const auto s = document::ComputeStatistics(c);
    auto number = csv ? CsvNumber : TableNumber;
    // Out% is outShare times 100 unless it is NaN; for example, 0.025 becomes 2.5.
    rows.push_back({c.Key(), std::to_string(s.count), number(s.mean), number(s.sigma), number(s.minimum),
                    number(s.maximum), number(s.range), std::to_string(s.outOfTolerance),
                    number(std::isnan(s.outShare) ? s.outShare : 100 * s.outShare), number(s.lower), number(s.upper),
                    number(s.cp), number(s.cpk), number(s.movingRange), number(s.lowerControl),
                    number(s.upperControl), number(s.movingRangeUpper)});
  }
  constexpr size_t kColumns = std::size(kStatsColumns);
  if (csv) {
    std::string out;
    // The header names are written as they are; only the data cells below go through CsvField.
    for (size_t i = 0; i < kColumns; ++i) out += std::string(i ? "," : "") + kStatsColumns[i];
    out += "\r\n";
    for (const auto& row : rows) {
      for (size_t i = 0; i < kColumns; ++i) out += (i ? "," : "") + document::CsvField(row[i]);
      out += "\r\n";
    }
    std::cout << out;
    return 0;
  }
  // Aligned text: the name left, the numbers right, two blanks between columns.
  std::vector<size_t> width(kColumns);
  // Each column is as wide as its longest cell, header included.
  for (size_t i = 0; i < kColumns; ++i) width[i] = std::string(kStatsColumns[i]).size();
  for (const auto& row : rows) {
    for (size_t i = 0; i < kColumns; ++i) width[i] = std::max(width[i], row[i].size());
  }
  auto print = [&](const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < kColumns; ++i) {
      // The first column is padded after its text and every other column before it, with two extra
      // blanks. For example, width 5 and cell "12" give "     12".
      const std::string pad(width[i] - cells[i].size(), ' ');
      line += i == 0 ? cells[i] + pad : "  " + pad + cells[i];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::cout << line << '\n';
  };
  print(std::vector<std::string>(std::begin(kStatsColumns), std::end(kStatsColumns)));
  for (const auto& row : rows) print(row);
  return 0;
}

}  // namespace zephra::tools
