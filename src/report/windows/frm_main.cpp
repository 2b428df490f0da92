/*
 * Shows the lines kept by ReportLines in a fixed-pitch list, with Print and Close buttons.
 * Initialize must run before the window is used: it stores the owner, sets the captions and button
 * sizes, and places the window from twips. The owner feeds the window through NewReport,
 * UpdateReport, UpdateComment and OnObjectExecuted. Each of these updates lines_ first, then
 * Refill copies only the lines the list does not yet hold. Closing only asks the owner to hide the
 * window until Terminate sets unloading_, hands the owner the final geometry in twips and
 * schedules deletion.
 */
#include "frm_main.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QPainter>

#include "common/gui/gui_font.h"
#include "common/gui/screen_res.h"
#include "common/host_interface.h"
#include "common/string_res.h"
#include "report/report_monitor.h"

namespace zephra::report {

using common::gui::TwipsToPixels;

FrmMain::FrmMain() : QWidget(nullptr) {
  setObjectName("frmMain");
  setWindowFlags(Qt::Window);
  List1 = new QListWidget(this);
  List1->setObjectName("List1");
  QFont mono("Courier New");
  mono.setStyleHint(QFont::TypeWriter);
  mono.setFixedPitch(true);
  mono.setPointSizeF(9.75);
  List1->setFont(mono);
  List1->setUniformItemSizes(true);
  cmdPrint = new QPushButton(this);
  cmdPrint->setObjectName("cmdPrint");
  cmdClose = new QPushButton(this);
  cmdClose->setObjectName("cmdClose");
  connect(cmdPrint, &QPushButton::clicked, this, [this] { PrintReport(); });
  connect(cmdClose, &QPushButton::clicked, this, [this] {
    // owner_ stays null until Initialize, so before that the Close button does nothing.
    if (owner_) owner_->HideDisplay(true);
  });
  setWhatsThis(QString::number(kHelpTopicReport));
}

void FrmMain::Initialize(ReportMonitor* owner, int16_t left, int16_t top, int16_t width, int16_t height) {
  owner_ = owner;
  // Load: captions, the fonts of the suite, button sizes from the screen metrics.
  common::gui::ApplyGuiFont(this);
  // The family and size are set again here, on top of whatever ApplyGuiFont left on the list.
  QFont mono = List1->font();
  mono.setFamily("Courier New");
  mono.setPointSizeF(9.75);
  List1->setFont(mono);
  setWindowTitle(QString::fromStdString(common::GetMessage(kMsgReportCaption)));
  cmdPrint->setText(QString::fromStdString(common::GetMessage(kMsgPrint)));
  cmdClose->setText(QString::fromStdString(common::GetMessage(kMsgClose)));
  metrics_.InitializeFromScreen();
  QFont bf = cmdPrint->font();
  bf.setPointSize(metrics_.CmdButtonFontSize());
  for (QPushButton* b : {cmdPrint, cmdClose}) {
    b->setFont(bf);
    b->resize(TwipsToPixels(metrics_.CmdButtonWidth()), TwipsToPixels(metrics_.CmdButtonHeight()));
  }
  // A window too small for its buttons would leave the list a negative height.
  setMinimumSize(2 * cmdPrint->width() + TwipsToPixels(480), cmdPrint->height() + TwipsToPixels(480));
  move(TwipsToPixels(left), TwipsToPixels(top));
  // A saved size smaller than the minimum is raised to it.
  resize(std::max(TwipsToPixels(width), minimumWidth()), std::max(TwipsToPixels(height), minimumHeight()));
  Layout();
}

void FrmMain::Layout() {
  const int cw = width();
  const int ch = height();
  // The 240 twips are 120 above and 120 below the button row; the clamp at zero holds while the
  // window is smaller than its minimum.
  const int listH = std::max(ch - cmdPrint->height() - TwipsToPixels(240), 0);
  List1->setGeometry(0, 0, cw, listH);
  // The buttons sit right-aligned: Print starts at cw minus both widths minus 240 twips, Close 120
  // twips after Print, so Close ends 120 twips from the right edge.
  cmdPrint->move(cw - cmdPrint->width() - cmdClose->width() - TwipsToPixels(240), listH + TwipsToPixels(120));
  cmdClose->move(cmdPrint->x() + cmdPrint->width() + TwipsToPixels(120), cmdPrint->y());
}

void FrmMain::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Layout();
}

void FrmMain::closeEvent(QCloseEvent* e) {
  // While unloading, or before an owner exists, the close really closes.
  if (unloading_ || !owner_) {
    e->accept();
    return;
  }
  // The operator's close only hides the window.
  e->ignore();
  owner_->HideDisplay(true);
}

void FrmMain::Refill() {
  const auto& lines = lines_.Lines();
  // The list only grows between new reports; add what is new.
  if (static_cast<size_t>(List1->count()) > lines.size()) List1->clear();
  for (size_t i = static_cast<size_t>(List1->count()); i < lines.size(); ++i) {
    List1->addItem(QString::fromStdString(lines[i]));
  }
  if (List1->count() > 0) List1->scrollToBottom();
}

void FrmMain::NewReport(common::Dispatch& partProgram) {
  setWindowTitle(QString::fromStdString(common::GetMessage(kMsgReportCaption) + ": " +
                                        partProgram.Get(common::host::part::PartName).ToString()));
  // Clearing before lines_.NewReport makes Refill add the new report from its first line.
  List1->clear();
  lines_.NewReport(partProgram);
  Refill();
}

void FrmMain::UpdateReport(common::Dispatch& dimension) {
  lines_.UpdateReport(dimension);
  Refill();
}

void FrmMain::UpdateComment(common::Dispatch& comment) {
  lines_.UpdateComment(comment);
  Refill();
}

void FrmMain::OnObjectExecuted(common::Dispatch& command, common::Dispatch& partProgram) {
  // Only a new report resets the title and the list; every other outcome just appends.
  if (lines_.OnObjectExecuted(command, partProgram) == ReportLines::Outcome::NewReport) {
    setWindowTitle(QString::fromStdString(common::GetMessage(kMsgReportCaption) + ": " +
                                          partProgram.Get(common::host::part::PartName).ToString()));
    List1->clear();
  }
  Refill();
}

// Reads the list itself, so it returns what the window shows.
std::vector<std::string> FrmMain::Lines() const {
  std::vector<std::string> out;
  for (int i = 0; i < List1->count(); ++i) out.push_back(List1->item(i)->text().toStdString());
  return out;
}

int FrmMain::PrintReport() {
  common::gui::PrintTarget target = common::gui::OpenPrintTarget(common::gui::ReadPrinterSettings(), "report");
  QPrinter& printer = *target.printer;
  // Full page puts the origin at the paper's edge, so the twip margins are measured from there.
  printer.setFullPage(true);
  QPainter painter;
  // If painting cannot start, nothing is printed, 0 is returned and lastPrint_ keeps its old
  // value.
  if (!painter.begin(&printer)) return 0;
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSize(10);
  painter.setFont(font);
  // 1440 twips make an inch; at 600 dpi the left margin is 150 pixels, the top 270 and the line
  // pitch 90 (0.15 inch).
  const double perTwip = printer.resolution() / 1440.0;
  const double left = 360 * perTwip;
  const double top = 648 * perTwip;
  const double pitch = 216 * perTwip;
  int count = 0;
  int pages = 1;
  for (int i = 0; i < List1->count(); ++i) {
    ++count;
    if (count > kLinesPerPage) {
      printer.newPage();
      ++pages;
      count = 1;
    }
    // The top margin is where the first line's text stands.
    painter.drawText(QPointF(left, top + (count - 1) * pitch + painter.fontMetrics().ascent()), List1->item(i)->text());
  }
  painter.end();
  lastPrint_ = target.Where();
  return pages;
}

void FrmMain::Terminate() {
  unloading_ = true;
  if (owner_) {
    // The position is taken from the frame, the size from the client area; each is clamped into
    // int16_t twips for the owner.
    int16_t l = static_cast<int16_t>(std::clamp<double>(common::gui::PixelsToTwips(frameGeometry().x()), INT16_MIN, INT16_MAX));
    int16_t t = static_cast<int16_t>(std::clamp<double>(common::gui::PixelsToTwips(frameGeometry().y()), INT16_MIN, INT16_MAX));
    int16_t w = static_cast<int16_t>(std::clamp<double>(common::gui::PixelsToTwips(width()), INT16_MIN, INT16_MAX));
    int16_t h = static_cast<int16_t>(std::clamp<double>(common::gui::PixelsToTwips(height()), INT16_MIN, INT16_MAX));
    owner_->FormClosing(l, t, w, h);
  }
  // Clearing owner_ lets later close events through; deleteLater waits for the event loop.
  owner_ = nullptr;
  hide();
  deleteLater();
}

}  // namespace zephra::report
