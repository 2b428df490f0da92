/*
 * Produces the printed run report of a slide show: a title page with the part, show, date, worst
 * status and value counts per tolerance state, then one page per slide as the monitor shows it,
 * then the text report lines paged in a fixed-pitch font. RunReportLines builds the text
 * independently of painting. PaintRunReport draws on any paged device, and WriteRunReport paints
 * into an in-memory PDF before writing the file in one call. The total page count is worked out
 * before anything is drawn, so every footer can show it.
 */
#include "run_report.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontDatabase>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "common/automation_error.h"
#include "common/paths.h"
#include "common/string_res.h"
#include "common/variant.h"
#include "document/document_io.h"
#include "document/slide.h"
#include "document/view/slide_render.h"
#include "report/lines/report_lines.h"

namespace zephra::report {

namespace {

using common::Variant;

constexpr int32_t kMsgReportTitle = 30183;
constexpr int32_t kMsgShow = 30184;
constexpr int32_t kMsgDate = 30185;
constexpr int32_t kMsgWorst = 30186;
constexpr int32_t kMsgValuesPerState = 30187;
constexpr int32_t kMsgCountOK = 30188;
constexpr int32_t kMsgCountWarning = 30189;
constexpr int32_t kMsgCountError = 30190;
constexpr int32_t kMsgCountEmpty = 30191;
constexpr int32_t kMsgCountNotEvaluated = 30192;
constexpr int32_t kMsgPage = 30193;
constexpr int32_t kMsgReportLines = 30194;
constexpr int32_t kMsgStatusEmpty = 30108;  // the part statuses, in the order empty, OK, warning, error
constexpr int32_t kMsgStatusOK = 30109;
constexpr int32_t kMsgStatusWarning = 30110;
constexpr int32_t kMsgStatusError = 30111;

// Formats a numbered message with its arguments into a QString.
QString Text(int32_t number, std::initializer_list<Variant> args = {}) {
  return QString::fromStdString(common::FormatMessage(number, args));
}

std::string RunDate(double oleDate) {
  // A timestamp of 0 means none and prints a dash.
  if (oleDate == 0) return "-";
  // The value counts days from 1899-12-30, with the fraction as the time of day, rounded to
  // milliseconds: 1.5 gives 1899-12-31 12:00, shown in the locale's short format.
  const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
  return QLocale().toString(base.addMSecs(static_cast<qint64>(std::llround(oleDate * 86400000.0))),
                            QLocale::ShortFormat)
      .toStdString();
}

int32_t StatusMessage(int32_t worst) {
  // Any folded state other than OK, warning or error, such as empty, maps to the empty status
  // text.
  switch (document::FoldTolerance(worst)) {
    case document::tolerance::OK: return kMsgStatusOK;
    case document::tolerance::Warning: return kMsgStatusWarning;
    case document::tolerance::Error: return kMsgStatusError;
    default: return kMsgStatusEmpty;
  }
}

}  // namespace

std::vector<std::string> RunReportLines(const document::SlideShow& show) {
  std::vector<std::string> lines;
  for (const auto& slide : show.Slides()) {
    for (const auto& icon : slide->Icons()) {
      // An icon gets its blank line, DIM heading and column header only before its first non-empty
      // value; an icon whose values are all empty adds no lines.
      bool headed = false;
      for (const auto& value : icon->Values()) {
        if (value->TOLERANCE() == document::tolerance::Empty) continue;
        if (!headed) {
          lines.emplace_back();
          lines.push_back("DIM " + icon->FeatureName());
          lines.push_back(ReportLines::ColumnHeader());
          headed = true;
        }
        std::string axis = value->AxisLetter();
        // Pads the axis letter with spaces to kAxisWidth; a longer one is replaced by kAxisWidth
        // stars, so the number columns stay aligned.
        axis = axis.size() > static_cast<size_t>(kAxisWidth) ? std::string(kAxisWidth, '*')
                                                             : axis + std::string(kAxisWidth - axis.size(), ' ');
        std::string line = axis + ReportLines::NumberColumn(value->Nominal()) +
                           ReportLines::NumberColumn(value->PlusTol()) + ReportLines::NumberColumn(value->MinusTol()) +
                           ReportLines::NumberColumn(value->Measured()) + ReportLines::NumberColumn(value->Deviation());
        // The out-of-tolerance column appears only when that value is nonzero.
        if (value->OutTol() != 0.0) line += ReportLines::NumberColumn(value->OutTol());
        lines.push_back(line);
      }
    }
  }
  return lines;
}

int WriteRunReport(const document::SlideShow& show, const RunReportHeading& heading, const std::string& path) {
  // Written whole into memory first, so a failed report never leaves half a file over an old one.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setResolution(150);
  pdf.setTitle(Text(kMsgReportTitle) + " - " + QString::fromStdString(show.Name()));
  const int pages = PaintRunReport(pdf, show, heading);
  buffer.close();
  common::WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  // Returns the page count PaintRunReport computed; if painting throws, the exception leaves
  // before anything is written.
  return pages;
}

int PaintRunReport(QPagedPaintDevice& pdf, const document::SlideShow& show, const RunReportHeading& heading) {
  pdf.setPageOrientation(QPageLayout::Landscape);
  pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
  QPainter p;
  // A device that cannot be painted on raises an AutomationError instead of yielding an empty
  // report.
  if (!p.begin(&pdf)) {
    throw common::AutomationError(common::err::PathFileAccessError, "report", "the report cannot be printed");
  }
  const QRect page(0, 0, pdf.width(), pdf.height());
  const int dpi = pdf.logicalDpiY();
  // Converts points to device pixels: at the writer's 150 dpi, 12 pt gives 12*150/72 = 25.
  auto points = [&](double pt) { return static_cast<int>(pt * dpi / 72.0); };
  QFont body = p.font();
  body.setPixelSize(points(12));
  QFont big = body;
  big.setPixelSize(points(22));
  big.setBold(true);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPixelSize(points(9));
  // The footer band is reserved at the page bottom and kept out of the content area.
  const int footerHeight = points(20);
  const QRect content(page.left(), page.top(), page.width(), page.height() - footerHeight);

  const std::vector<std::string> lines = RunReportLines(show);
  p.setFont(fixed);
  const int lineHeight = QFontMetrics(fixed, &pdf).lineSpacing();
  const int headingHeight = points(30);
  // At least one line per page, so a page too short for a line still makes progress and the
  // division below never divides by zero.
  const int linesPerPage = std::max(1, (content.height() - headingHeight) / lineHeight);
  const int slideCount = show.Slides().Count();
  // Rounds up: 45 lines at 40 per page need 2 pages; no lines need no pages.
  const int linePages = lines.empty() ? 0 : static_cast<int>((lines.size() + linesPerPage - 1) / linesPerPage);
  // Title page plus one per slide plus the line pages, e.g. 1 + 3 + 2 = 6; known before painting,
  // so each footer reads page n of 6.
  const int pages = 1 + slideCount + linePages;
  int pageNo = 0;
  auto startPage = [&] {
    // The device starts on its first page, so a new page is added only from the second on.
    if (pageNo > 0) pdf.newPage();
    ++pageNo;
    p.setFont(body);
    p.setPen(Qt::black);
    // The footer is drawn first on each page in the body font; each section then sets the font it
    // needs.
    p.drawText(QRect(page.left(), page.bottom() - footerHeight, page.width(), footerHeight),
               Qt::AlignHCenter | Qt::AlignBottom, Text(kMsgPage, {Variant(pageNo), Variant(pages)}));
  };

  // The title page.
  startPage();
  int32_t counts[5] = {};  // OK, warning, error, empty, not evaluated
  for (const auto& slide : show.Slides()) {
    for (const auto& icon : slide->Icons()) {
      for (const auto& value : icon->Values()) {
        const int32_t state = value->TOLERANCE();
        // Not-evaluated and empty are counted before folding; every other state is folded, and any
        // result other than OK or warning lands in the error count.
        if (state == document::tolerance::NotEvaluated) {
          ++counts[4];
        } else if (state == document::tolerance::Empty) {
          ++counts[3];
        } else {
          const int32_t folded = document::FoldTolerance(state);
          ++counts[folded == document::tolerance::OK ? 0 : folded == document::tolerance::Warning ? 1 : 2];
        }
      }
    }
  }
  std::string part = heading.part;
  if (part.empty()) {
    // Falls back to the part program's file name without folder or extension, e.g.
    // /progs/housing.zpp gives housing, and to the show's description when there is no part
    // program.
    part = !show.PartProgram().empty() ? std::filesystem::path(show.PartProgram()).stem().string() : show.Description();
  }
  // y advances in fixed steps: the title, four heading lines, a gap, then the five counts
  // indented.
  int y = points(40);
  p.setFont(big);
  p.drawText(QRect(0, y, page.width(), points(40)), Qt::AlignLeft, Text(kMsgReportTitle));
  y += points(60);
  p.setFont(body);
  const int step = points(22);
  for (const QString& line : {QString::fromStdString(common::FormatMessage(kMsgHeaderPart, {Variant(part)})),
                              Text(kMsgShow, {Variant(show.Name())}),
                              Text(kMsgDate, {Variant(RunDate(heading.timestamp))}),
                              Text(kMsgWorst, {Variant(common::GetMessage(StatusMessage(show.WorstTolerance())))})}) {
    p.drawText(QPoint(0, y), line);
    y += step;
  }
  y += step;
  p.drawText(QPoint(0, y), Text(kMsgValuesPerState));
  y += step;
  const int32_t countMessages[5] = {kMsgCountOK, kMsgCountWarning, kMsgCountError, kMsgCountEmpty,
                                    kMsgCountNotEvaluated};
  for (int i = 0; i < 5; ++i) {
    p.drawText(QPoint(points(20), y), Text(countMessages[i], {Variant(counts[i])}));
    y += step;
  }

  // Every slide as the monitor shows it.
  for (int32_t n = 1; n <= slideCount; ++n) {
    // Slides are numbered from 1 for Item and RenderSlide.
    startPage();
    p.setFont(body);
    p.drawText(QRect(0, 0, page.width(), headingHeight), Qt::AlignLeft | Qt::AlignTop,
               QString::fromStdString(show.Slides().Item(n)->Name()));
    const QRect area(0, headingHeight, content.width(), content.height() - headingHeight);
    // The monitor's slide area has this shape; the picture is drawn at its size and scaled.
    QSize size(1024, 668);
    const QImage image = document::RenderSlide(show, n, size, document::RenderView::Monitor);
    // KeepAspectRatio fits the whole picture inside the area, leaving space on one side rather
    // than distorting it; the gray frame outlines the scaled picture.
    const QSize fitted = image.size().scaled(area.size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(area.topLeft(), fitted), image);
    p.setPen(Qt::gray);
    p.drawRect(QRect(area.topLeft(), fitted));
    p.setPen(Qt::black);
  }

  // The report lines.
  for (int i = 0; i < linePages; ++i) {
    startPage();
    p.setFont(body);
    p.drawText(QRect(0, 0, page.width(), headingHeight), Qt::AlignLeft | Qt::AlignTop, Text(kMsgReportLines));
    p.setFont(fixed);
    const int ascent = QFontMetrics(fixed, &pdf).ascent();
    for (int k = 0; k < linesPerPage; ++k) {
      // Line i*linesPerPage+k; the last page stops at the end of the list.
      const size_t index = static_cast<size_t>(i) * linesPerPage + k;
      if (index >= lines.size()) break;
      // drawText at a point places the baseline, so the ascent is added to put each line's top at
      // its row.
      p.drawText(QPoint(0, headingHeight + k * lineHeight + ascent), QString::fromStdString(lines[index]));
    }
  }
  p.end();
  // The count returned is the one the footers showed: the title page, one page per slide and the
  // line pages.
  return pages;
}

}  // namespace zephra::report
