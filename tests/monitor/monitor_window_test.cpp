// The live monitor on its real windows, driven by the host stand-in running small programs.

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "common/gui/color.h"
#include "common/gui/help_window.h"
#include "common/gui/screen_res.h"
#include "common/string_res.h"
#include "document/slide_show.h"
#include "document/view/slide_view.h"
#include "monitor/windows/form_statistics.h"
#include "monitor/monitor_fixture.h"
#include "store/outbox.h"

namespace zephra::testing {
namespace {

using monitor::View;

// Reads the button's background from its palette, which is where the monitor's state colours are
// compared.
QColor ButtonColour(QPushButton* b) { return b->palette().color(QPalette::Button); }
// Converts a colour number to QColor through the monitor's own helper. It casts to unsigned first
// so that values compare bit for bit.
QColor Colour(int32_t c) { return common::gui::ToQColor(static_cast<uint32_t>(c)); }

// Monitor fixture with one helper that writes a show file into the temporary home. Slide 1 of that
// show holds an icon for FEAT1 and slide 2 one for FEAT2.
class LiveMonitorTest : public MonitorTest {
 protected:
  // Two slides: FEAT1 on the first, FEAT2 on the second.
  std::string TwoSlideShow(const std::string& name = "Bracket") {
    // Returns the written path. The show's NAME is the given name, which appears quoted in the
    // window's show title.
    return home.Write(name + ".zep", ShowText(name, {{"FEAT1"}, {"FEAT2"}}));
  }
};

// Each case runs one program through a two-slide show and expects several things. The first event
// is the show line, and exactly one part-status line for the case is posted. lblStatus shows the
// case's message, the window is shown with Visible saved as "1", and the hide line follows
// Terminate.
TEST_F(LiveMonitorTest, RunPostsWindowShownAndThePartStatusOfItsWorstState) {
  struct Case {
    double feat1, feat2;
    std::string status;  // the EventPartStatus line, empty for none
    int32_t message;
  };
  // Tolerance 0.1 with the warning band near the limit: 10.0 is good, 10.095 a warning, 10.5 out.
  const Case cases[] = {{10.0, 10.0, "2 9", 30109}, {10.0, 10.095, "2 10", 30110}, {10.5, 10.0, "2 11", 30111}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Events left by the previous case's Terminate are cleared so that index 0 is this case's
    // first event.
    context->events.clear();
    // Each case starts hidden (the one before left the window shown in the settings).
    Set("USER_ZEP\\Layout\\ZEPMonitor", "Visible", "0");
    // The file name comes from the status: "2 9".substr(2) gives "9", so the cases write p9.prg,
    // p10.prg and p11.prg.
    OpenProgram(Dim("FEAT1", c.feat1) + Dim("FEAT2", c.feat2), "p" + c.status.substr(2) + ".prg");
    auto live = CreateLive();
    EXPECT_TRUE(context->events.empty());  // loaded hidden: nothing to say yet
    Run(live, TwoSlideShow());
    // At least the show line and the part-status line are expected.
    ASSERT_GE(context->events.size(), 2u);
    EXPECT_EQ(context->events[0], "8 2 ShowMonitor0");
    EXPECT_EQ(context->Count(c.status), 1u);
    EXPECT_EQ(Window(live).lblStatus->text().toStdString(), common::GetMessage(c.message));
    EXPECT_TRUE(Window(live).isVisible());
    EXPECT_EQ(Get("USER_ZEP\\Layout\\ZEPMonitor", "Visible"), "1");
    live->Terminate();
    EXPECT_EQ(context->events.back(), "8 3 ShowMonitor0");
  }
}

// A program with only a status block produces no results. The run shows the window but posts no
// part-status line, and lblStatus shows the same message as before any run.
TEST_F(LiveMonitorTest, RunWithoutResultsPostsNoPartStatus) {
  OpenProgram("\tBLOCK Status\n\t\tTEXT=nothing measured\n\tEND\n");
  auto live = CreateLive();
  Run(live, TwoSlideShow());
  EXPECT_EQ(context->events, std::vector<std::string>{"8 2 ShowMonitor0"});
  EXPECT_EQ(Window(live).lblStatus->text().toStdString(), common::GetMessage(30108));
}

// FullScreen in the ShowMonitor0 key makes the window frameless. After Initialize the window is
// built but hidden, with the labels, buttons and title it has before any program has run.
TEST_F(LiveMonitorTest, FullScreenWindowBeforeTheFirstRun) {
  Set("USER_ZEP\\ShowMonitor0", "FullScreen", "1");
  OpenProgram(Dim("FEAT1", 10));
  auto live = CreateLive();
  auto& w = Window(live);
  EXPECT_EQ(w.objectName(), "frmZEPMonitor");
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(w.isVisible());  // loaded, then hidden
  EXPECT_EQ(w.lblShowTitle->text().toStdString(), common::GetMessage(30115));
  EXPECT_EQ(w.lblTimeStamp->text().toStdString(), common::GetMessage(30108));
  EXPECT_EQ(w.lblNumber->text().toStdString(), common::GetMessage(30153));
  EXPECT_FALSE(w.cmdReport->isEnabled());
  // isVisibleTo(&w) judges the button against its window, so the check is meaningful while the
  // window itself is hidden.
  EXPECT_FALSE(w.cmdAverage->isVisibleTo(&w));
  EXPECT_EQ(w.cmdNext->text().toStdString(), common::GetMessage(30066));
  EXPECT_EQ(w.windowTitle().toStdString(), common::GetMessage(30071));
}

// Each Toggle flips the visibility and the saved Visible flag and posts a show or hide line.
// Closing the window is refused and handled as a hide.
TEST_F(LiveMonitorTest, ToggleTwiceReturnsToTheFirstStateAndPostsEachTime) {
  OpenProgram(Dim("FEAT1", 10));
  auto live = CreateLive();
  ASSERT_FALSE(Window(live).isVisible());
  live->ProcessMessage(ev::MsgToggle, Variant());
  EXPECT_TRUE(Window(live).isVisible());
  EXPECT_EQ(Get("USER_ZEP\\Layout\\ZEPMonitor", "Visible"), "1");
  live->ProcessMessage(ev::MsgToggle, Variant());
  EXPECT_FALSE(Window(live).isVisible());
  EXPECT_EQ(Get("USER_ZEP\\Layout\\ZEPMonitor", "Visible"), "0");
  EXPECT_EQ(context->events, (std::vector<std::string>{"8 2 ShowMonitor0", "8 3 ShowMonitor0"}));
  // The operator's close button only hides the window, as Hide does.
  live->ProcessMessage(ev::MsgShow, Variant());
  QCloseEvent close;
  QApplication::sendEvent(&Window(live), &close);
  // The close event is ignored, so the window is hidden rather than closed. Visible becomes "0"
  // and a second hide line is posted.
  EXPECT_FALSE(close.isAccepted());
  EXPECT_FALSE(Window(live).isVisible());
  EXPECT_EQ(Get("USER_ZEP\\Layout\\ZEPMonitor", "Visible"), "0");
  EXPECT_EQ(context->Count("8 3 ShowMonitor0"), 2u);
  // Shown again and asked to show: only brought to the front, no second event.
  live->ProcessMessage(ev::MsgShow, Variant());
  live->ProcessMessage(ev::MsgShow, Variant());
  // The three show lines come from the first toggle, from the Show before the close and from the
  // first of the two Shows here; the second Show adds none.
  EXPECT_EQ(context->Count("8 2 ShowMonitor0"), 3u);
}

// HideDisplay(false) hides the window but leaves the saved Visible at "1". HideDisplay(true) also
// writes "0".
TEST_F(LiveMonitorTest, HideDisplayWritesVisibleOnlyWhenAsked) {
  OpenProgram(Dim("FEAT1", 10));
  auto live = CreateLive();
  live->ProcessMessage(ev::MsgShow, Variant());
  ASSERT_EQ(Get("USER_ZEP\\Layout\\ZEPMonitor", "Visible"), "1");
  live->CallByName("HideDisplay", {Variant(false)});
  EXPECT_FALSE(Window(live).isVisible());
  EXPECT_EQ(Get("USER_ZEP\\Layout\\ZEPMonitor", "Visible"), "1");
  live->CallByName("HideDisplay", {Variant(true)});
  EXPECT_EQ(Get("USER_ZEP\\Layout\\ZEPMonitor", "Visible"), "0");
  // Posted both times, also when it was hidden already.
  EXPECT_EQ(context->Count("8 3 ShowMonitor0"), 2u);
}

// Visible "1" saved before Initialize shows the window at once and posts one show line without any
// run.
TEST_F(LiveMonitorTest, SavedVisibleFlagShowsTheWindowAtInitialize) {
  Set("USER_ZEP\\Layout\\ZEPMonitor", "Visible", "1");
  OpenProgram(Dim("FEAT1", 10));
  auto live = CreateLive();
  EXPECT_TRUE(Window(live).isVisible());
  EXPECT_EQ(context->events, std::vector<std::string>{"8 2 ShowMonitor0"});
}

// With an empty show name the out-of-tolerance FEAT1 still runs. The slide area is hidden,
// navigation, print and help stay off, no History.log is written and no part-status line for the
// rejected run is posted.
TEST_F(LiveMonitorTest, RunWithoutSlideShowHidesTheSlideAreaAndLogsNothing) {
  const std::string dir = UseHistoryFolder();
  OpenProgram(Dim("FEAT1", 10.5));
  auto live = CreateLive();
  Run(live, "");
  auto& w = Window(live);
  EXPECT_FALSE(w.picSlideView->isVisible());
  EXPECT_EQ(w.lblNumber->text().toStdString(), common::GetMessage(30153));
  for (QPushButton* b : {w.cmdPrevious, w.cmdNext, w.cmdJump, w.cmdPrint, w.cmdHelp}) {
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/History.log"));
  EXPECT_EQ(context->Count("2 11"), 0u);
  // Navigation stays off after a command.
  w.cmdMenu->click();
  EXPECT_FALSE(w.cmdNext->isEnabled());
  EXPECT_EQ(context->Count("8 4 ZEPMonitor.Monitor"), 1u);
}

// The show set before a run is displayed ('Flange', slide 1 of 2), and SlideShowFile is empty
// again after the run. The next run without MsgSetSlideShow therefore shows no slides.
TEST_F(LiveMonitorTest, ShowNamedBeforeTheRunIsShownAndForgottenAfterIt) {
  OpenProgram(Dim("FEAT1", 10) + Dim("FEAT2", 10));
  auto live = CreateLive();
  Run(live, TwoSlideShow("Flange"));
  auto& w = Window(live);
  EXPECT_TRUE(w.picSlideView->isVisible());
  EXPECT_EQ(w.lblShowTitle->text().toStdString(), "'Flange'");
  EXPECT_EQ(w.lblNumber->text().toStdString(), "Slide 1 of 2");
  EXPECT_TRUE(Controller(live).Live().SlideShowFile().empty());
  // The next run without a new MsgSetSlideShow shows the empty display.
  bool ended = false;
  auto sink = std::make_shared<common::FunctionSink>([&](Dispatch&, common::DispId id, Args&) {
    if (id == h::part_event::OnEndExecution) ended = true;
  });
  const int cookie = program->Connect(sink);
  ASSERT_TRUE(program->Call(h::part::Execute).ToBool());
  ASSERT_TRUE(RunUntil([&] { return ended; }));
  program->Disconnect(cookie);
  EXPECT_FALSE(w.picSlideView->isVisible());
  EXPECT_EQ(w.lblNumber->text().toStdString(), common::GetMessage(30153));
}

// The damaged show raises one error prompt, hides the slide area and writes no log. The next run
// with a good show logs one run and posts the good status "2 9" once, without a second prompt.
TEST_F(LiveMonitorTest, DamagedShowShowsTheErrorBoxOnceAndLaterRunsAreFollowed) {
  const std::string dir = UseHistoryFolder();
  OpenProgram(Dim("FEAT1", 10) + Dim("FEAT2", 10));
  auto live = CreateLive();
  Run(live, home.Write("broken.zep", "BLOCK SlideShow\n\tBLOCK Icon\nEND\n"));
  EXPECT_EQ(Prompts().Records().size(), 1u);
  // rfind at position 0 tests that the title starts with "Error at ".
  EXPECT_EQ(Prompts().Records()[0].title.rfind("Error at ", 0), 0u);
  EXPECT_FALSE(Window(live).picSlideView->isVisible());
  EXPECT_FALSE(std::filesystem::exists(dir + "/History.log"));
  Run(live, TwoSlideShow());
  EXPECT_EQ(Prompts().Records().size(), 1u);
  EXPECT_TRUE(Window(live).picSlideView->isVisible());
  EXPECT_EQ(Controller(live).Live().CurrentHistory()->HistoryLogs().Count(), 1);
  EXPECT_EQ(context->Count("2 9"), 1u);
}

// Midway through, the program switches shows through a lower-case zep_slideshow to a name whose
// case differs from Side-B.ZEP in the default slide folder, then sends reset. Each switch and the
// end log what the run has reached so far.
TEST_F(LiveMonitorTest, LowerCaseSwitchAndResetDuringARunLogTheRunSoFar) {
  const std::string dir = UseHistoryFolder();
  Set(common::kUserKey, "DefaultSlideDirectory", home.Path());
  home.Write("Side-B.ZEP", ShowText("Side B", {{"FEAT2"}}));
  OpenProgram(Dim("FEAT1", 10) + "\tBLOCK Assignment\n\t\tVARIABLE=zep_slideshow\n\t\tVALUE=ln|side-b.zep\n\tEND\n" +
              Dim("FEAT2", 10.5) + "\tBLOCK Assignment\n\t\tVARIABLE=ZEP_SLIDESHOW\n\t\tVALUE=reset\n\tEND\n");
  auto live = CreateLive();
  Run(live, TwoSlideShow("Side A"));
  // Side A (good) at the switch, side B with its reject at RESET, side B again (empty) at the end.
  const auto& logs = Controller(live).Live().CurrentHistory()->HistoryLogs();
  ASSERT_EQ(logs.Count(), 3);
  EXPECT_EQ(logs.Item(3)->Name(), "Side A");
  EXPECT_EQ(logs.Item(2)->Name(), "Side B");
  // Only Side B's log holds FEAT2's reject, so its TOLERANCE differs from the 0 of the empty last
  // log.
  EXPECT_EQ(logs.Item(2)->TOLERANCE(), 5);
  EXPECT_EQ(logs.Item(1)->TOLERANCE(), 0);
  // The title ends on Side B, the show active when the run ended.
  EXPECT_EQ(Window(live).lblShowTitle->text().toStdString(), "'Side B' in 'Part History'");
  EXPECT_EQ(context->Count("2 9"), 1u);
  EXPECT_EQ(context->Count("2 11"), 1u);
}

TEST_F(LiveMonitorTest, AverageNeedsSampleSizeRunsAndThenTakesItsView) {
  UseHistoryFolder();
  Set(common::kUserKey, "SampleSize", "3");
  OpenProgram(Dim("FEAT1", 10) + Dim("FEAT2", 10.095));
  auto live = CreateLive();
  auto& w = Window(live);
  ASSERT_TRUE(w.cmdAverage->isVisibleTo(&w));
  const std::string show = TwoSlideShow();
  Run(live, show);
  Run(live, show);
  EXPECT_FALSE(w.cmdAverage->isEnabled());
  EXPECT_EQ(ButtonColour(w.cmdAverage), Colour(monitor::kGrey));
  // ButtonClick goes through the controller past the disabled button, to show that the click is
  // ignored before three runs.
  Controller(live).ButtonClick("Average");
  EXPECT_EQ(Controller(live).CurrentView(), View::Active);
  Run(live, show);
  EXPECT_TRUE(w.cmdAverage->isEnabled());
  EXPECT_EQ(ButtonColour(w.cmdAverage), Colour(65535));  // the warning colour
  w.cmdAverage->click();
  EXPECT_EQ(Controller(live).CurrentView(), View::Average);
  EXPECT_EQ(w.lblShowTitle->text().toStdString(), "'Bracket' - Average of 'Part History'");
  EXPECT_EQ(w.lblStatus->text().toStdString(), common::GetMessage(30110));
  // In the average view picActive shows the live run's status beside the average.
  EXPECT_TRUE(w.picActive->isVisible());
  EXPECT_EQ(w.lblActiveStatus->text().toStdString(), common::GetMessage(30110));
  w.grab().save(QString::fromStdString(ScreenshotPath("monitor-average.png")));
  // A click on the live-run panel returns to the active view.
  QTest::mouseClick(w.lblActiveTitle, Qt::LeftButton);
  EXPECT_EQ(Controller(live).CurrentView(), View::Active);
  EXPECT_FALSE(w.picActive->isVisible());
}

// FEAT1 on slide 1 is out, FEAT2 on slide 2 is good and FEAT3 on slide 3 is not measured. Jump
// moves to the out slide and then has nowhere else to go.
TEST_F(LiveMonitorTest, JumpWithNothingElseOutOfToleranceKeepsTheSlide) {
  OpenProgram(Dim("FEAT1", 10.5) + Dim("FEAT2", 10));
  auto live = CreateLive();
  Run(live, home.Write("three.zep", ShowText("Three", {{"FEAT1"}, {"FEAT2"}, {"FEAT3"}})));
  auto& c = Controller(live);
  auto& w = Window(live);
  c.ButtonClick("Next");
  EXPECT_EQ(c.ShowOfView()->CurrentPosition(), 2);
  EXPECT_TRUE(w.cmdJump->isEnabled());  // slide 1 is out
  c.ButtonClick("Jump");
  EXPECT_EQ(c.ShowOfView()->CurrentPosition(), 1);
  // On slide 1 the only out slide is the one shown, so Jump is disabled, and a further Jump
  // through the controller keeps position 1.
  EXPECT_FALSE(w.cmdJump->isEnabled());  // only the shown slide is out now
  c.ButtonClick("Jump");
  EXPECT_EQ(c.ShowOfView()->CurrentPosition(), 1);
  w.grab().save(QString::fromStdString(ScreenshotPath("monitor-active.png")));
}

// After two logged runs, History opens the run list, and selecting the second row shows that run
// in the history view with Report off. Back in the active view, Report posts a message that asks
// the context for the report monitor.
TEST_F(LiveMonitorTest, HistoryDialogsPickARunAndTheHistoryViewDisablesReport) {
  UseHistoryFolder();
  OpenProgram(Dim("FEAT1", 10.5) + Dim("FEAT2", 10));
  auto live = CreateLive();
  auto& w = Window(live);
  const std::string show = TwoSlideShow();
  Run(live, show);
  Run(live, show);
  ASSERT_TRUE(w.cmdHistory->isEnabled());
  // One history: FormHistorys returns it without a window; FormHistory opens.
  QTimer::singleShot(50, [&] {
    auto* dialog = qobject_cast<monitor::FormHistoryBase*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "FormHistory");
    EXPECT_FALSE(dialog->cmdSelect->isEnabled());
    // Select stays off until a row is clicked.
    QTest::mouseClick(dialog->Row(1), Qt::LeftButton);
    EXPECT_TRUE(dialog->cmdSelect->isEnabled());
    dialog->grab().save(QString::fromStdString(ScreenshotPath("form-history.png")));
    dialog->cmdSelect->click();
  });
  w.cmdHistory->click();
  EXPECT_EQ(Controller(live).CurrentView(), View::HistoryLog);
  ASSERT_NE(Controller(live).SelectedLog(), nullptr);
  // ID 1 belongs to the first of the two runs.
  EXPECT_EQ(Controller(live).SelectedLog()->ID(), 1);  // the second row: the older run
  EXPECT_FALSE(w.cmdReport->isEnabled());
  EXPECT_EQ(w.lblActiveStatus->text().toStdString(), common::GetMessage(30111));
  EXPECT_EQ(w.lblShowTitle->text().toStdString(), "Logged run of 'Bracket' in 'Part History'");
  // FEAT1 at 10.5 rejects both runs, so History takes the error colour.
  EXPECT_EQ(ButtonColour(w.cmdHistory), Colour(255));  // the run's error colour
  w.grab().save(QString::fromStdString(ScreenshotPath("monitor-history.png")));
  // Report in the active view asks the context to show the report monitor.
  Controller(live).ViewActive();
  EXPECT_TRUE(w.cmdReport->isEnabled());
  w.cmdReport->click();
  // The message arrives through PostMonitorMessage as the target name followed by the argument 1.
  EXPECT_EQ(context->messages, std::vector<std::string>{"ZEPReport.ReportMonitor 1"});
}

// A dimension whose measured value scatters from run to run around its nominal of 10.
std::string ScatteredDim(const std::string& id, double sigma) {
  return "\tBLOCK Dimension\n\t\tTYPE=1100\n\t\tID=" + id + "\n\t\tAXIS=D\n\t\tNOMINAL=10\n\t\tPLUSTOL=0.1\n\t\tMINUSTOL=0.1\n"
         "\t\tSIGMA=" + std::to_string(sigma) + "\n\tEND\n";
}

// The statistics button sits between Status and Report with 45-twip gaps. The view opens empty
// before any run, fills from the logged runs, follows slide changes and new runs, leaves out a
// damaged log with a warning, and is gone after Close.
TEST_F(LiveMonitorTest, StatisticsViewChartsTheSlidesCharacteristicsAndFollowsLoggedRuns) {
  // Without a history there is nothing to chart: the button stays away (the toolbar test).
  const std::string dir = UseHistoryFolder();
  OpenProgram(ScatteredDim("FEAT1", 0.06) + Dim("FEAT2", 10.02));
  auto live = CreateLive();
  auto& w = Window(live);
  live->ProcessMessage(ev::MsgShow, Variant());
  // The window is made 20000 twips wide so the toolbar has room for the statistics button.
  w.resize(common::gui::TwipsToPixels(20000), 700);
  QApplication::processEvents();
  ASSERT_TRUE(w.cmdRealTimeStats->isVisibleTo(&w));
  ASSERT_TRUE(w.cmdRealTimeStats->isEnabled());
  // In its place: left of Report, right of Status, with the small gap.
  const int bw = common::gui::TwipsToPixels(Controller(live).Metrics().CmdButtonWidth());
  // Each position may be off by 2 pixels because of twip-to-pixel rounding.
  EXPECT_NEAR(w.cmdReport->x() - (w.cmdRealTimeStats->x() + bw), common::gui::TwipsToPixels(45), 2);
  EXPECT_NEAR(w.cmdRealTimeStats->x() - (w.cmdStatus->x() + bw), common::gui::TwipsToPixels(45), 2);

  // Before any run the view opens and says there is nothing logged.
  w.cmdRealTimeStats->click();
  monitor::FormStatistics* view = Controller(live).StatisticsView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(view->Charts().empty());
  EXPECT_TRUE(view->lblEmpty->isVisibleTo(view));

  const std::string show = TwoSlideShow();
  // Twelve runs, each logged in the history folder.
  for (int i = 0; i < 12; ++i) Run(live, show);
  const auto& logs = Controller(live).Live().CurrentHistory()->HistoryLogs();
  ASSERT_EQ(logs.Count(), 12);
  w.grab().save(QString::fromStdString(ScreenshotPath("monitor-with-statistics-button.png")));
  // Every logged run refreshed the open view: slide 1 holds FEAT1 only.
  auto charts = view->Charts();
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_FALSE(view->lblEmpty->isVisibleTo(view));
  const document::Characteristic& feat1 = charts[0]->Shown();
  EXPECT_EQ(feat1.Key(), "FEAT1:D");
  ASSERT_EQ(feat1.samples.size(), 12u);
  // The newest sample is the newest run's, the charted numbers are the logged ones.
  EXPECT_EQ(feat1.samples.front().runId, 1);
  EXPECT_EQ(feat1.samples.back().runId, 12);
  const document::CharacteristicStatistics stats = document::ComputeStatistics(feat1);
  EXPECT_GT(stats.sigma, 0.0);
  // The upper limit is the nominal 10 plus the 0.1 plus tolerance.
  EXPECT_DOUBLE_EQ(stats.upper, 10.1);
  EXPECT_EQ(view->lblTitle->text().toStdString(), "Statistics of 'Slide 1' in 'Part History'");
  // Touch-sized: it covers the live window, the chart spans the view, Close is a toolbar button.
  EXPECT_EQ(view->size(), w.size());
  EXPECT_GE(charts[0]->height(), 260);
  // Close has the toolbar button height from the live window's metrics.
  EXPECT_EQ(view->cmdClose->height(), common::gui::TwipsToPixels(Controller(live).Metrics().CmdButtonHeight()));
  // The error colour marks points outside the tolerance: the chart holds the error colour when
  // a run was out, and the picture is left for a person to look at.
  QApplication::processEvents();
  view->grab().save(QString::fromStdString(ScreenshotPath("monitor-statistics.png")));

  // The next slide shows its own characteristic.
  Controller(live).ButtonClick("Next");
  charts = view->Charts();
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_EQ(charts[0]->Shown().Key(), "FEAT2:D");
  EXPECT_EQ(view->lblTitle->text().toStdString(), "Statistics of 'Slide 2' in 'Part History'");
  // FEAT2 was written with MEASURED 10.02, so each of its samples holds that value.
  EXPECT_DOUBLE_EQ(charts[0]->Shown().samples.back().measured, 10.02);
  // Another run adds its value while the view stays open; only the newest 50 are charted.
  Run(live, show);
  // Slide 2 is still shown, and the thirteenth run adds its sample.
  EXPECT_EQ(view->Charts()[0]->Shown().samples.size(), 13u);
  EXPECT_FALSE(view->lblWarning->isVisibleTo(view));
  // A damaged run file is left out and said so.
  std::ofstream(dir + "/Hst3.Log", std::ios::binary | std::ios::trunc) << "damaged";
  Controller(live).ButtonClick("Previous");
  ASSERT_EQ(view->Charts().size(), 1u);
  // Going back to slide 1 rebuilds the chart from the logs. Thirteen runs minus the damaged one
  // leave 12 samples, and the warning counts one.
  EXPECT_EQ(view->Charts()[0]->Shown().samples.size(), 12u);
  EXPECT_TRUE(view->lblWarning->isVisibleTo(view));
  EXPECT_EQ(view->lblWarning->text().toStdString(),
            "1 logged runs could not be read and are left out of the charts.");
  view->grab().save(QString::fromStdString(ScreenshotPath("monitor-statistics-skipped.png")));

  view->cmdClose->click();
  QApplication::processEvents();
  // Close deletes the view later, so deferred deletes are flushed before the controller's pointer
  // is checked as cleared.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Controller(live).StatisticsView(), nullptr);
}

// With a result store configured but unreachable, the runs wait in the outbox. All stations then
// shows the store's error and This station the local history. A scripted source then stands in for
// the store to check which source each switch asks.
TEST_F(LiveMonitorTest, StatisticsViewSwitchesBetweenThisStationAndAllStations) {
  UseHistoryFolder();
  // A store that cannot be reached: the runs are logged and wait in the outbox.
  Set("USER_ZEP", "ResultStore", "host=" + home.Path() + "/no-server user=zephra dbname=none");
  OpenProgram(ScatteredDim("FEAT1", 0.03) + Dim("FEAT2", 10.02));
  auto live = CreateLive();
  auto& w = Window(live);
  live->ProcessMessage(ev::MsgShow, Variant());
  w.resize(common::gui::TwipsToPixels(20000), 700);
  const std::string show = TwoSlideShow();
  for (int i = 0; i < 5; ++i) Run(live, show);
  EXPECT_EQ(Controller(live).Live().CurrentHistory()->HistoryLogs().Count(), 5);
  // Each of the five runs left one entry in the outbox.
  EXPECT_EQ(store::Outbox(store::Outbox::DefaultPath()).Count(), 5);

  w.cmdRealTimeStats->click();
  monitor::FormStatistics* view = Controller(live).StatisticsView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->optAllStations->isVisibleTo(view));
  QTest::mouseClick(view->optAllStations, Qt::LeftButton);
  // All stations asks the unreachable store, which leaves no chart and a warning that begins with
  // the cannot-be-reached text.
  EXPECT_TRUE(view->Charts().empty());
  EXPECT_TRUE(view->lblWarning->isVisibleTo(view));
  EXPECT_EQ(view->lblWarning->text().toStdString().rfind("The result store cannot be reached: ", 0), 0u);
  QTest::mouseClick(view->optThisStation, Qt::LeftButton);
  EXPECT_EQ(view->Charts().size(), 1u);
  EXPECT_FALSE(view->lblWarning->isVisibleTo(view));
  // Without a store the switch is not offered.
  view->SetStationsSource(nullptr, nullptr);
  EXPECT_FALSE(view->optThisStation->isVisibleTo(view));
  EXPECT_FALSE(view->optAllStations->isVisibleTo(view));

  // A scripted store: this station's five runs and another station's twenty; or no store.
  std::string unreachable;
  int asked = 0;
  // The first function is the source: it counts its calls in asked and throws the text in
  // unreachable when that is set. The second function refreshes the view through the controller.
  view->SetStationsSource(
      [&] {
        ++asked;
        if (!unreachable.empty()) throw std::runtime_error(unreachable);
        document::HistoryValues values;
        document::Characteristic c{"FEAT1", "D", {}};
        for (int i = 0; i < 25; ++i) {
          // i*7 mod 9 takes every value from 0 to 8, so the values spread from 9.96 to 10.04 in
          // steps of 0.01. For i = 1 this gives 7 - 4 = 3, so measured is 10.03.
          const double measured = 10.0 + 0.01 * ((i * 7) % 9 - 4);
          // The first field is the run ID from 1 to 25, and the deviation is measured minus the
          // nominal 10.
          c.samples.push_back({i + 1, 46000.0 + i, measured, 10.0, 0.1, 0.1, measured - 10.0, 1});
        }
        values.characteristics.push_back(c);
        return values;
      },
      [&] { Controller(live).RefreshStatistics(); });
  ASSERT_TRUE(view->optThisStation->isVisibleTo(view));
  EXPECT_EQ(view->optThisStation->text().toStdString(), "this station");
  EXPECT_EQ(view->optAllStations->text().toStdString(), "all stations");
  EXPECT_TRUE(view->optThisStation->isChecked());

  struct Case {
    QPushButton* press;
    std::string unreachable;
    size_t samples;   // of the FEAT1 chart; 0: no chart
    std::string warning;  // empty: hidden
    int asked;
  };
  // This station reads the local history, so asked stays at 1 in the second case and the five runs
  // are charted. The third case throws, so asked becomes 2, no chart remains and the warning ends
  // with the thrown text.
  const Case cases[] = {
      {view->optAllStations, "", 25, "", 1},
      {view->optThisStation, "", 5, "", 1},
      {view->optAllStations, "no route to host", 0, "The result store cannot be reached: no route to host", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press->objectName().toStdString() + " " + c.unreachable);
    unreachable = c.unreachable;
    QTest::mouseClick(c.press, Qt::LeftButton);
    EXPECT_TRUE(c.press->isChecked());
    EXPECT_EQ(asked, c.asked);
    const auto charts = view->Charts();
    ASSERT_EQ(charts.size(), c.samples ? 1u : 0u);
    if (c.samples) {
      EXPECT_EQ(charts[0]->Shown().samples.size(), c.samples);
    }
    EXPECT_EQ(view->lblWarning->isVisibleTo(view), !c.warning.empty());
    if (!c.warning.empty()) {
      EXPECT_EQ(view->lblWarning->text().toStdString(), c.warning);
    }
    // Only the all-stations chart is saved as a picture.
    if (c.samples == 25) {
      QApplication::processEvents();
      view->grab().save(QString::fromStdString(ScreenshotPath("monitor-statistics-all-stations.png")));
    }
  }
}

// Two configured histories, the second pointing at the default folder again, still give two
// histories. The folder list shows the default folder with one run, a folder without runs whose
// row cannot be selected, and grey rows beyond the list. cmdActive returns to the active view.
TEST_F(LiveMonitorTest, FolderDialogListsFoldersAndSelectsOnlyOnesWithRuns) {
  const std::string first = UseHistoryFolder("first");
  const std::string second = home.Path() + "/second";
  std::filesystem::create_directories(second);
  Set("USER_ZEP\\Historys", "NumberOfHistorys", "2");
  Set("USER_ZEP\\Historys", "Directory1", second);
  Set("USER_ZEP\\Historys", "Title1", "Second part");
  Set("USER_ZEP\\Historys", "Directory2", first);  // the same folder twice gives one history
  OpenProgram(Dim("FEAT1", 10));
  auto live = CreateLive();
  Run(live, TwoSlideShow());
  auto& w = Window(live);
  QTimer::singleShot(50, [&] {
    auto* dialog = qobject_cast<monitor::FormHistoryBase*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "FormHistorys");
    auto* date0 = dialog->Row(0)->findChild<QLabel*>("lblDate_0");
    // Row 0 is the default folder with its single logged run.
    EXPECT_EQ(date0->text(), "1 [parts]");
    EXPECT_EQ(dialog->Row(2)->palette().color(QPalette::Window), Colour(monitor::kGrey));  // beyond the list
    EXPECT_FALSE(dialog->cmdUp->isEnabled());
    EXPECT_FALSE(dialog->cmdDown->isEnabled());
    QTest::mouseClick(dialog->Row(1), Qt::LeftButton);  // the folder without runs
    EXPECT_FALSE(dialog->cmdSelect->isEnabled());
    QTest::mouseClick(dialog->Row(0), Qt::LeftButton);
    EXPECT_TRUE(dialog->cmdSelect->isEnabled());
    dialog->grab().save(QString::fromStdString(ScreenshotPath("form-historys.png")));
    dialog->cmdActive->click();
  });
  w.cmdHistory->click();
  EXPECT_EQ(Controller(live).CurrentView(), View::Active);
  EXPECT_EQ(Controller(live).Live().Histories()->Count(), 2);
}

// Seven runs: after two Downs the first shown run is 3. Row 4 then selects run 7 (3 + 4), the last
// run, which is why Down is off and Up on.
TEST_F(LiveMonitorTest, RunListScrollsFiveAtATime) {
  UseHistoryFolder();
  OpenProgram(Dim("FEAT1", 10));
  auto live = CreateLive();
  const std::string show = TwoSlideShow();
  for (int i = 0; i < 7; ++i) Run(live, show);
  // The dialog is built directly on the live window and filled by Prepare, without the modal call.
  monitor::FormHistory dialog(&Window(live));
  dialog.Prepare(Controller(live).Live().CurrentHistory());
  EXPECT_FALSE(dialog.cmdUp->isEnabled());
  EXPECT_TRUE(dialog.cmdDown->isEnabled());
  dialog.cmdDown->click();
  dialog.cmdDown->click();
  EXPECT_EQ(dialog.First(), 3);
  EXPECT_FALSE(dialog.cmdDown->isEnabled());
  EXPECT_TRUE(dialog.cmdUp->isEnabled());
  dialog.ClickRow(4);
  EXPECT_EQ(dialog.Selected(), 7);
  // Rows are 6000 twips wide and overlap by a pixel.
  EXPECT_EQ(dialog.Row(0)->width(), common::gui::TwipsToPixels(6000));
  // Each row starts one pixel above the bottom of the row before it.
  EXPECT_EQ(dialog.Row(1)->y(), dialog.Row(0)->height() - 1);
}

// Without OkPrintSlides, Print stays off. With it, each Print writes a new PDF under Prints and a
// screen.bmp in the home, leaves the screen.bmp under work untouched and asks nothing. The page
// rendered by pdftoppm shows the red title band across more than 80 % of its width.
TEST_F(LiveMonitorTest, PrintingIsOffUnlessAllowedAndThenWritesANewPdfAcrossThePage) {
  OpenProgram(Dim("FEAT1", 10.5) + Dim("FEAT2", 10));
  {
    auto live = CreateLive();
    Run(live, TwoSlideShow());
    EXPECT_FALSE(Window(live).cmdPrint->isEnabled());
    // The first monitor is terminated so the second reads the changed settings at its own
    // Initialize.
    live->Terminate();
  }
  Set("USER_ZEP\\ShowMonitor0", "OkPrintSlides", "1");
  Set("USER_ZEP\\ShowMonitor0", "FullScreen", "1");
  auto live = CreateLive();
  Run(live, TwoSlideShow());
  auto& w = Window(live);
  ASSERT_TRUE(w.cmdPrint->isEnabled());
  // A user's own screen.bmp where the server once wrote it is left alone.
  const std::string userFile = home.Write("work/screen.bmp", "mine");
  w.cmdPrint->click();
  EXPECT_NE(w.lblStatus->text().toStdString().find("Printed to "), std::string::npos);
  // The second print adds a second PDF rather than replacing the first, which the count of 2
  // confirms.
  w.cmdPrint->click();
  EXPECT_EQ(ReadAll(userFile), "mine");
  EXPECT_TRUE(std::filesystem::exists(home.Path() + "/screen.bmp"));
  const std::string pdf = Controller(live).LastPrintTarget();
  ASSERT_EQ(pdf.rfind(home.Path() + "/Prints/screen-", 0), 0u) << pdf;
  size_t pdfs = 0;
  for (const auto& e : std::filesystem::directory_iterator(home.Path() + "/Prints")) pdfs += e.path().extension() == ".pdf";
  EXPECT_EQ(pdfs, 2u);
  EXPECT_NE(w.lblStatus->text().toStdString().find(pdf), std::string::npos);
  EXPECT_TRUE(Prompts().Records().empty());

  // The page as a picture: the capture spans the printable width.
  const std::string png = home.Path() + "/page";
  // pdftoppm renders the single page at 40 dpi into page.png; any exit code other than 0 fails the
  // test.
  ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "40", "-png", "-singlefile", QString::fromStdString(pdf),
                                           QString::fromStdString(png)}),
            0);
  QImage page(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(page.isNull());
  page.save(QString::fromStdString(ScreenshotPath("printed-page.png")));
  // Find the red band of the title panel (the run is rejected) and measure its width.
  int firstRed = -1, lastRed = -1, redRow = -1;
  // Scans the upper half row by row and stops after the first row with a red pixel (red above 200,
  // green and blue below 60). firstRed and lastRed are the outermost red pixels of that row.
  for (int y = 0; y < page.height() / 2 && redRow < 0; ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
        if (firstRed < 0) {
          firstRed = x;
          redRow = y;
        }
        lastRed = x;
      }
    }
  }
  ASSERT_GE(redRow, 0) << "no title band on the page";
  // The band must be wider than eight tenths of the page.
  EXPECT_GT(lastRed - firstRed, page.width() * 8 / 10);
}

// With printing allowed and a logged run, Print asks Yes/No/Cancel. Cancel writes nothing, No
// writes the run's report as a four-page PDF, and Yes prints the screen as before.
TEST_F(LiveMonitorTest, PrintOffersTheReportOfTheLoggedRunBesideTheScreen) {
  UseHistoryFolder();
  Set("USER_ZEP\\ShowMonitor0", "OkPrintSlides", "1");
  OpenProgram(Dim("FEAT1", 10.5) + Dim("FEAT2", 10));
  auto live = CreateLive();
  auto& w = Window(live);
  Run(live, TwoSlideShow());
  ASSERT_TRUE(w.cmdPrint->isEnabled());
  // Counts the files in Prints whose names start with the prefix; the count is zero while the
  // folder does not exist yet.
  auto prints = [&](const std::string& prefix) {
    size_t n = 0;
    if (!std::filesystem::exists(home.Path() + "/Prints")) return n;
    for (const auto& e : std::filesystem::directory_iterator(home.Path() + "/Prints")) {
      n += e.path().filename().string().rfind(prefix, 0) == 0;
    }
    return n;
  };
  // Cancel prints nothing; the question names both choices.
  Prompts().AnswerButton(common::answer::Cancel);
  w.cmdPrint->click();
  ASSERT_EQ(Prompts().Records().size(), 1u);
  EXPECT_EQ(Prompts().Records()[0].text, common::GetMessage(monitor::msg::PrintChoice));
  // Masking with 15 compares only the button set within the options.
  EXPECT_EQ(Prompts().Records()[0].options & 15, common::mb::YesNoCancel);
  EXPECT_EQ(prints("screen-") + prints("report-"), 0u);
  // No: the run's report, title page, two slides and a page of report lines.
  Prompts().AnswerButton(common::answer::No);
  w.cmdPrint->click();
  const std::string pdf = Controller(live).LastPrintTarget();
  ASSERT_EQ(pdf.rfind(home.Path() + "/Prints/report-", 0), 0u) << pdf;
  const std::string bytes = ReadAll(pdf);
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  // "/Count 4" in the PDF's page tree means four pages.
  EXPECT_NE(bytes.find("/Count 4"), std::string::npos);
  EXPECT_NE(w.lblStatus->text().toStdString().find(pdf), std::string::npos);
  // Yes: the screen, as before.
  Prompts().AnswerButton(common::answer::Yes);
  w.cmdPrint->click();
  EXPECT_EQ(prints("screen-"), 1u);
  EXPECT_EQ(prints("report-"), 1u);
  const std::string png = home.Path() + "/report";
  // Renders only page 2, the first slide page, to check that it is landscape.
  ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "40", "-png", "-f", "2", "-l", "2", "-singlefile",
                                           QString::fromStdString(pdf), QString::fromStdString(png)}),
            0);
  QImage page(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(page.width(), page.height());  // landscape
  page.save(QString::fromStdString(ScreenshotPath("printed-report-slide.png")));
}

// A saved position 600 and 300 twips off the top-left corner is moved onto the screen. A window
// that starts 1000 twips before the right edge with a width of 4000 is pulled back so its right
// edge stays within the screen, allowing one pixel.
TEST_F(LiveMonitorTest, PlacementPartlyOffTheScreenIsMovedInside) {
  Set("USER_ZEP\\Layout\\ZEPMonitor", "Position", "-600|-300|6000|4000");
  OpenProgram(Dim("FEAT1", 10));
  auto live = CreateLive();
  auto& w = Window(live);
  EXPECT_GE(w.x(), 0);
  EXPECT_GE(w.y(), 0);
  QScreen* screen = QGuiApplication::primaryScreen();
  // The screen width is converted to twips so the saved position can be written in twips.
  const int sw = static_cast<int>(std::lround(common::gui::PixelsToTwips(screen->geometry().width())));
  live->Terminate();
  QApplication::processEvents();
  Set("USER_ZEP\\Layout\\ZEPMonitor", "Position", std::to_string(sw - 1000) + "|0|4000|3000");
  auto second = CreateLive();
  EXPECT_LE(Window(second).x() + Window(second).width(), screen->geometry().width() + 1);
}

// A Position with only left and top keeps the default size of 3900 by 2835 twips.
TEST_F(LiveMonitorTest, PositionWithTwoFieldsKeepsTheDefaultSize) {
  Set("USER_ZEP\\Layout\\ZEPMonitor", "Position", "100|200");
  OpenProgram(Dim("FEAT1", 10));
  auto live = CreateLive();
  EXPECT_EQ(live->Left(), 100);
  EXPECT_EQ(live->Top(), 200);
  EXPECT_EQ(live->Width(), 3900);
  EXPECT_EQ(live->Height(), 2835);
  // FormClosing at Terminate writes the window's placement back.
  live->Terminate();
  // Field 2 of the written position is the width. The expected value goes through pixels and back
  // because the window's width is kept in whole pixels.
  EXPECT_EQ(common::GetIntegerField(Get("USER_ZEP\\Layout\\ZEPMonitor", "Position"), 2, 0),
            static_cast<int16_t>(std::lround(common::gui::PixelsToTwips(common::gui::TwipsToPixels(3900)))));
}

// On a 20000-twip toolbar, Next sits at the right edge with a 45-twip margin. Print follows Menu
// with a 225-twip gap, Jump follows Print with 45, and Help shows left of Status. The statistics
// button is absent without a history. Narrow, tiny and etched-edge checks follow.
TEST_F(LiveMonitorTest, ToolbarOrderGapsAndTheHelpButtonOnANarrowWindow) {
  OpenProgram(Dim("FEAT1", 10));
  auto live = CreateLive();
  auto& w = Window(live);
  const common::gui::ScreenRes& m = Controller(live).Metrics();
  live->ProcessMessage(ev::MsgShow, Variant());
  w.resize(common::gui::TwipsToPixels(20000), 400);
  QApplication::processEvents();
  const int bw = common::gui::TwipsToPixels(m.CmdButtonWidth());
  // The expected x goes through twips and back to pixels so it rounds the same way as the layout.
  EXPECT_EQ(w.cmdNext->x(), common::gui::TwipsToPixels(common::gui::PixelsToTwips(w.picToolbar->width()) -
                                                       m.CmdButtonWidth() - 45));
  EXPECT_LT(w.cmdPrevious->x(), w.cmdNext->x());
  // Without history the Menu button follows Print with the wide gap.
  EXPECT_FALSE(w.cmdHistory->isVisibleTo(&w));
  EXPECT_NEAR(w.cmdPrint->x() - (w.cmdMenu->x() + bw), common::gui::TwipsToPixels(225), 2);
  EXPECT_NEAR(w.cmdJump->x() - (w.cmdPrint->x() + bw), common::gui::TwipsToPixels(45), 2);
  EXPECT_TRUE(w.cmdHelp->isVisibleTo(&w));
  EXPECT_LT(w.cmdHelp->x(), w.cmdStatus->x());
  EXPECT_FALSE(w.cmdRealTimeStats->isVisibleTo(&w));
  EXPECT_FALSE(w.cmdRealTimeStats->isEnabled());
  // Eight buttons and their gaps (540 twips) leave less than a button width for Help.
  w.resize(common::gui::TwipsToPixels(8 * m.CmdButtonWidth() + 900), 400);
  QApplication::processEvents();
  EXPECT_FALSE(w.cmdHelp->isVisibleTo(&w));
  EXPECT_FALSE(w.cmdHelp->isEnabled());
  // The etched edge along the top.
  EXPECT_EQ(w.findChild<QFrame*>("Line1_0")->geometry(), QRect(1, 0, w.picToolbar->width() - 1, 1));
  EXPECT_EQ(w.findChild<QFrame*>("Line1_1")->geometry(), QRect(1, 1, w.picToolbar->width() - 1, 1));
  // A tiny window still lays the main area out at 1000 by 1000 twips.
  w.resize(20, 20);
  QApplication::processEvents();
  EXPECT_GE(w.picMain->width(), common::gui::TwipsToPixels(1000));
  EXPECT_GE(w.picMain->height(), common::gui::TwipsToPixels(1000));
}

// CreateIcon names each icon with the lowest unused index, so deleting picIconView_1 frees index 1
// for the next icon.
TEST_F(LiveMonitorTest, CreateIconHandsOutTheFirstFreeIndexes) {
  OpenProgram(Dim("FEAT1", 10));
  auto live = CreateLive();
  auto& w = Window(live);
  auto* a = w.CreateIcon();
  auto* b = w.CreateIcon();
  EXPECT_EQ(a->objectName(), "picIconView_1");
  EXPECT_EQ(b->objectName(), "picIconView_2");
  delete a;
  EXPECT_EQ(w.CreateIcon()->objectName(), "picIconView_1");
}

// A Prompt block keeps the run waiting with both host dialogs open. Status aborts through the
// context, clears Running and turns Prompt off. Status itself stays on until Cancel on the panel
// ends the run on the host side, after which the host can no longer be fully raised.
TEST_F(LiveMonitorTest, StatusAbortsThroughTheContextAndPromptActivatesTheHost) {
  OpenProgram(Dim("FEAT1", 10) + "\tBLOCK Prompt\n\t\tTEXT=Load the part\n\tEND\n" + Dim("FEAT2", 10));
  auto live = CreateLive();
  live->ProcessMessage(ev::MsgSetSlideShow, Variant(std::vector<Variant>{Variant(TwoSlideShow())}));
  ASSERT_TRUE(program->Call(h::part::Execute).ToBool());
  auto& w = Window(live);
  // Waits for both window handles: the last dialog and the execution panel.
  ASSERT_TRUE(RunUntil([&] { return live->LastDialogWindow() != 0 && live->PanelWindow() != 0; }));
  EXPECT_TRUE(w.cmdPrompt->isEnabled());
  EXPECT_TRUE(w.cmdStatus->isEnabled());
  // Both host dialogs are open: activation succeeds.
  EXPECT_TRUE(live->SetQuarvexActive());
  w.cmdStatus->click();
  EXPECT_EQ(context->aborts, 1);
  EXPECT_FALSE(live->Running());
  EXPECT_FALSE(w.cmdPrompt->isEnabled());
  EXPECT_TRUE(w.cmdStatus->isEnabled());  // until the host's end of the run
  // Presses Cancel on the remembered panel window, which ends the run.
  host->CallByName(h::app::PressDialogButton, {Variant(live->PanelWindow()), Variant(h::dialog::ButtonCancel)});
  ASSERT_TRUE(RunUntil([&] { return !w.cmdStatus->isEnabled(); }));
  // Without open dialogs the host cannot be raised fully.
  EXPECT_FALSE(live->SetQuarvexActive());
}

// A show that names a help file and topic 12 opens that file at that topic. Once the file is
// removed, Help falls back to the server's English help at the results topic.
TEST_F(LiveMonitorTest, HelpOpensTheShowsHelpFileOrTheResultsTopic) {
  OpenProgram(Dim("FEAT1", 10));
  auto live = CreateLive();
  auto& w = Window(live);
  live->ProcessMessage(ev::MsgShow, Variant());
  const std::string help = home.Write("part-help.html", "<html><body><h2 id=\"12\">Bore</h2></body></html>");
  std::string text = ShowText("With help", {{"FEAT1"}});
  // Replacing zero characters inserts the two lines before the first slide block, at show level.
  text.replace(text.find("\tBLOCK Slide"), 0, "\tHELPFILE=" + help + "\n\tHELPTOPIC=12\n");
  Run(live, home.Write("help.zep", text));
  ASSERT_TRUE(w.cmdHelp->isEnabled());
  w.cmdHelp->click();
  ASSERT_NE(common::gui::CurrentHelpWindow(), nullptr);
  EXPECT_EQ(common::gui::CurrentHelpWindow()->CurrentFile(), help);
  EXPECT_EQ(common::gui::CurrentHelpWindow()->CurrentTopic(), 12);
  // A show whose help file is gone: the server's own help at the results topic.
  std::filesystem::remove(help);
  Controller(live).ButtonClick("Help");
  EXPECT_EQ(common::gui::CurrentHelpWindow()->CurrentTopic(), monitor::kHelpTopicResults);
  EXPECT_NE(common::gui::CurrentHelpWindow()->CurrentFile().find("zepENU.html"), std::string::npos);
  common::gui::CloseHelp();
}

// A host application of its own, for what the stand-in does not show: how often it was brought
// to the front, and a language query that fails.
class FakeApplication : public common::Dispatch {
 public:
  std::string TypeName() const override { return "FakeApplication"; }
  std::optional<DispId> IdOfName(std::string_view) const override { return std::nullopt; }
  // Only BringToFront and EventSource are answered. Every other member raises MemberNotSupported,
  // the language query among them, and the monitor then uses English.
  Variant Invoke(DispId id, common::InvokeKind, Args&) override {
    if (id == h::app::BringToFront) {
      ++broughtToFront;
      return Variant(true);
    }
    if (id == h::app::EventSource) return Variant(events);
    common::RaisePlatformError(common::err::MemberNotSupported, "FakeApplication");
  }
  class Events : public common::Dispatch {
   public:
    std::string TypeName() const override { return "FakeEvents"; }
    std::optional<DispId> IdOfName(std::string_view) const override { return std::nullopt; }
    // Accepts any call on the event source and returns an empty Variant.
    Variant Invoke(DispId, common::InvokeKind, Args&) override { return Variant(); }
  };
  std::shared_ptr<Dispatch> events = std::make_shared<Events>();
  int broughtToFront = 0;
};

class FakePart : public common::Dispatch {
 public:
  std::string TypeName() const override { return "FakePart"; }
  std::optional<DispId> IdOfName(std::string_view) const override { return std::nullopt; }
  Variant Invoke(DispId id, common::InvokeKind, Args&) override {
    if (id == h::part::Application) return Variant(std::static_pointer_cast<Dispatch>(app));
    return Variant();
  }
  std::shared_ptr<FakeApplication> app = std::make_shared<FakeApplication>();
};

// The fake program replaces the fixture's, so the monitor talks to FakeApplication. The
// execution-panel dialog is kept as PanelWindow and any other dialog as LastDialogWindow. A report
// of no dialog (0, 0) brings the host to the front once.
TEST_F(LiveMonitorTest, HostDialogsAreRememberedAndAnEmptyOneActivatesTheHost) {
  auto part = std::make_shared<FakePart>();
  program = part;
  auto live = CreateLive();  // the language query fails: English
  EXPECT_EQ(common::CurrentLanguageCode(), "ENU");
  live->OnOpenRemotePanelDialog2(h::dialog::ExecutionPanel, 8208);
  live->OnOpenRemotePanelDialog2(340, 8210);
  EXPECT_EQ(live->PanelWindow(), 8208);
  EXPECT_EQ(live->LastDialogWindow(), 8210);
  EXPECT_EQ(part->app->broughtToFront, 0);
  live->OnOpenRemotePanelDialog2(0, 0);
  EXPECT_EQ(part->app->broughtToFront, 1);
  // Prompt tries up to six times while the dialogs cannot be raised (they are no windows here).
  live->ProcessMessage(ev::MsgShow, Variant());
  Window(live).cmdPrompt->setEnabled(true);
  Window(live).cmdPrompt->click();
  // One earlier bring-to-front plus six tries from Prompt gives 7.
  EXPECT_EQ(part->app->broughtToFront, 7);
}

// A HistoryDirectory that does not exist makes Initialize post a line starting with 9 5000 and the
// message, and it leaves the History button hidden.
TEST_F(LiveMonitorTest, MissingHistoryFolderIsReportedToTheContext) {
  Set(common::kUserKey, "HistoryDirectory", home.Path() + "/no-such-folder");
  OpenProgram(Dim("FEAT1", 10));
  auto live = CreateLive();
  ASSERT_FALSE(context->events.empty());
  EXPECT_EQ(context->events[0].rfind("9 5000 " + common::GetMessage(30142) + " ", 0), 0u) << context->events[0];
  EXPECT_FALSE(Window(live).cmdHistory->isVisibleTo(&Window(live)));
}

}  // namespace
}  // namespace zephra::testing
