#pragma once
// The PDF report of one logged run: a title page (part, show, date, worst state and how many
// values ended in each state), every slide drawn as the live monitor shows it, then the run's
// report lines in the fixed-pitch font; every page numbered in its footer.

#include <QPagedPaintDevice>
#include <string>
#include <vector>

#include "document/slide_show.h"

namespace zephra::report {

struct RunReportHeading {
  std::string part;  // empty: the show's part program or description stands in
  double timestamp = 0;  // OLE date of the run; 0 for unknown
};

// The report lines of a logged run, rebuilt from the values its show holds: for every icon
// with a result a blank line, "DIM <feature>", the column header and one line per value.
std::vector<std::string> RunReportLines(const document::SlideShow& show);

// Writes the report to path (a new PDF). Needs a QApplication and the picture components
// registered (the slides are drawn with their pictures). Returns the number of pages.
int WriteRunReport(const document::SlideShow& show, const RunReportHeading& heading, const std::string& path);
// Paints the same report on a printer (or any paged device), landscape. Returns the pages.
int PaintRunReport(QPagedPaintDevice& device, const document::SlideShow& show, const RunReportHeading& heading);

}  // namespace zephra::report
