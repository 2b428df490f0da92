// The report monitor on its real window, driven by the host stand-in.

#include <QApplication>
#include <QCloseEvent>
#include <QProcess>
#include <QTest>

#include "common/gui/screen_res.h"
#include "monitor/monitor_fixture.h"
#include "report/windows/frm_main.h"

namespace zephra::testing {
namespace {

class ReportMonitorTest : public MonitorTest {
 protected:
  // The object is kept in monitors before Initialize runs, so it stays held even when Initialize
  // fails.
  std::shared_ptr<report::ReportMonitor> CreateReport() {
    auto d = common::CreateObject(ev::kReportMonitorProgId);
    monitors.push_back(d);
    EXPECT_TRUE(d->CallByName("Initialize", {Variant(program), Variant(context), Variant(ev::kReportMonitorKey)}).ToBool());
    return std::dynamic_pointer_cast<report::ReportMonitor>(d);
  }
  void RunProgram() {
    bool ended = false;
    // The sink only sets ended on the end-of-execution event, and RunUntil waits for that flag.
    auto sink = std::make_shared<common::FunctionSink>([&](Dispatch&, common::DispId id, Args&) {
      if (id == h::part_event::OnEndExecution) ended = true;
    });
    const int cookie = program->Connect(sink);
    ASSERT_TRUE(program->Call(h::part::Execute).ToBool());
    ASSERT_TRUE(RunUntil([&] { return ended; }));
    // Disconnecting by cookie keeps this sink, which captures locals by reference, from being
    // called after RunProgram returns.
    program->Disconnect(cookie);
  }
  static std::string PdfText(const std::string& pdf, int page) {
    // Runs pdftotext on one page and returns its standard output; the tests read empty output as
    // no such page.
    QProcess p;
    p.start("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), QString::fromStdString(pdf), "-"});
    p.waitForFinished();
    return p.readAllStandardOutput().toStdString();
  }
};

TEST_F(ReportMonitorTest, RunFillsTheListAndStartsAnewEachRun) {
  // One dimension and one comment block, so the list should hold a dimension row and the comment
  // line.
  OpenProgram(Dim("FEAT1", 10.25) + "\tBLOCK Comment\n\t\tKIND=1\n\t\tLINE=Turn the part over.\n\tEND\n");
  auto report = CreateReport();
  report::FrmMain& w = *report->Window();
  EXPECT_EQ(w.windowTitle().toStdString(), "Report Monitor");
  RunProgram();
  // Two runs but a single copy of the lines expected: each run starts the list anew.
  RunProgram();
  const std::vector<std::string> expected = {
      "Part: PART-1", "Revision: A", "Serial number: 7", "", "DIM FEAT1", report::ReportLines::ColumnHeader(),
      "D        10.0000      0.1000      0.1000     10.2500      0.2500      0.1500", "", "Turn the part over."};
  EXPECT_EQ(w.Lines(), expected);
  // The title gains the part name after a run.
  EXPECT_EQ(w.windowTitle().toStdString(), "Report Monitor: PART-1");
  EXPECT_EQ(w.List1->font().family().toStdString(), "Courier New");
  EXPECT_FALSE(w.isVisible());  // shown only on request
  w.resize(700, 500);
  w.show();
  // Events are processed after showing so the grab captures the window at its new size.
  QApplication::processEvents();
  w.grab().save(QString::fromStdString(ScreenshotPath("report.png")));
}

TEST_F(ReportMonitorTest, MessagesShowAndHideWithoutEventsButClosingPostsWindowHidden) {
  OpenProgram(Dim("FEAT1", 10));
  auto report = CreateReport();
  report::FrmMain& w = *report->Window();
  report->ProcessMessage(ev::MsgShow, Variant());
  EXPECT_TRUE(w.isVisible());
  report->ProcessMessage(ev::MsgToggle, Variant());
  EXPECT_FALSE(w.isVisible());
  report->ProcessMessage(ev::MsgToggle, Variant());
  EXPECT_TRUE(w.isVisible());
  report->ProcessMessage(ev::MsgHide, Variant());
  EXPECT_FALSE(w.isVisible());
  // Show, hide and toggle by message post nothing.
  EXPECT_TRUE(context->events.empty());
  report->ProcessMessage(ev::MsgShow, Variant());
  // The Close button hides the window and posts once.
  w.cmdClose->click();
  EXPECT_FALSE(w.isVisible());
  report->ProcessMessage(ev::MsgShow, Variant());
  QCloseEvent close;
  QApplication::sendEvent(&w, &close);  // the operator's close button
  // The close event is ignored, so the window object survives, but it is hidden and posts the same
  // line as cmdClose.
  EXPECT_FALSE(close.isAccepted());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(context->events, (std::vector<std::string>{"8 3 ShowMonitor2", "8 3 ShowMonitor2"}));
}

TEST_F(ReportMonitorTest, PlacementIsReadAndWrittenBackAndTheButtonsSitBelowTheList) {
  // The third field, 9000, is the width in twips.
  Set("USER_ZEP\\Layout\\ZEPReport", "Position", "150|300|9000|6000");
  OpenProgram(Dim("FEAT1", 10));
  auto report = CreateReport();
  report::FrmMain& w = *report->Window();
  using common::gui::TwipsToPixels;
  EXPECT_EQ(w.width(), TwipsToPixels(9000));
  // The list fills the width and the height less one button and 240 twips. The buttons sit 120
  // twips below it and 120 twips apart, with Close ending 120 twips from the right edge.
  EXPECT_EQ(w.List1->geometry(), QRect(0, 0, w.width(), w.height() - w.cmdPrint->height() - TwipsToPixels(240)));
  EXPECT_EQ(w.cmdPrint->y(), w.List1->height() + TwipsToPixels(120));
  EXPECT_EQ(w.cmdClose->x(), w.cmdPrint->x() + w.cmdPrint->width() + TwipsToPixels(120));
  EXPECT_EQ(w.cmdClose->x() + w.cmdClose->width() + TwipsToPixels(120), w.width());
  report->Terminate();
  // Terminate writes the width back into field 2. It is expected as twips converted to pixels and
  // back, then rounded, so only the width that survives pixel rounding is stored.
  EXPECT_EQ(common::GetIntegerField(Get("USER_ZEP\\Layout\\ZEPReport", "Position"), 2, 0),
            static_cast<int16_t>(std::lround(common::gui::PixelsToTwips(TwipsToPixels(9000)))));
}

TEST_F(ReportMonitorTest, ReportOf130ItemsPrintsOnTwoPagesOf65Lines) {
  OpenProgram(Dim("FEAT1", 10));
  auto report = CreateReport();
  report::FrmMain& w = *report->Window();
  for (int i = 1; i <= 130; ++i) w.List1->addItem(QString("line %1").arg(i, 3, 10, QChar('0')));
  // PrintReport returns the page count: 130 lines at 65 a page give 2.
  EXPECT_EQ(w.PrintReport(), 2);
  const std::string pdf = w.LastPrintTarget();
  // An rfind at position 0 is a prefix test: the PDF lies in the temporary home's Prints folder
  // and its name starts with "report-".
  ASSERT_EQ(pdf.rfind(home.Path() + "/Prints/report-", 0), 0u) << pdf;
  const std::string first = PdfText(pdf, 1);
  const std::string second = PdfText(pdf, 2);
  EXPECT_NE(first.find("line 001"), std::string::npos);
  EXPECT_NE(first.find("line 065"), std::string::npos);
  EXPECT_EQ(first.find("line 066"), std::string::npos);
  EXPECT_NE(second.find("line 066"), std::string::npos);
  EXPECT_NE(second.find("line 130"), std::string::npos);
  EXPECT_TRUE(PdfText(pdf, 3).empty());
  // A second print never replaces the first.
  w.cmdPrint->click();
  EXPECT_NE(w.LastPrintTarget(), pdf);
  EXPECT_TRUE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace zephra::testing
