#pragma once
// The live slide-show window's controller: one run after another on the slide view, the three
// views (the live run, the average of the newest logged runs, a logged run from the history),
// the title panel, the toolbar commands, the history dialogs and printing. Both window variants
// (full screen and sizable) only forward their events here. The run itself is the windowless
// LiveRun; this class observes it.

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>

#include "common/dispatch.h"
#include "common/gui/print_target.h"
#include "common/gui/screen_res.h"
#include "document/history.h"
#include "monitor/live/live_run.h"
#include "monitor/windows/form_history.h"
#include "monitor/windows/monitor_form.h"
#include "store/publisher.h"

namespace zephra::document {
class SlideView;
class SlideShow;
}  // namespace zephra::document

namespace zephra::monitor {

class MonitorForm;
class FormHistoryBase;
class FormStatistics;

// Message numbers of the live window.
namespace msg {
inline constexpr int32_t Cancel = 30005;
inline constexpr int32_t Help = 30008;
inline constexpr int32_t Close = 30013;
inline constexpr int32_t Previous = 30065;
inline constexpr int32_t Next = 30066;
inline constexpr int32_t Jump = 30067;
inline constexpr int32_t Report = 30068;
inline constexpr int32_t Prompt = 30069;
inline constexpr int32_t Menu = 30070;
inline constexpr int32_t WindowCaption = 30071;
inline constexpr int32_t Status = 30095;
inline constexpr int32_t Select = 30098;
inline constexpr int32_t Active = 30099;
inline constexpr int32_t Up = 30100;
inline constexpr int32_t Down = 30101;
inline constexpr int32_t HistoryCaption = 30102;
inline constexpr int32_t Print = 30103;
inline constexpr int32_t History = 30104;
inline constexpr int32_t RunningSince = 30105;   // (start)
inline constexpr int32_t MeasuredAt = 30106;     // (time)
inline constexpr int32_t RealTimeStats = 30151;
inline constexpr int32_t NoSlideShow = 30153;
inline constexpr int32_t SlideOf = 30154;        // (position, count)
inline constexpr int32_t AverageCaption = 30166;
inline constexpr int32_t UnnamedShow = 30167;
inline constexpr int32_t ActiveHistory = 30168;  // (history title)
inline constexpr int32_t AverageTitle = 30169;
inline constexpr int32_t AverageOf = 30170;      // (history title)
inline constexpr int32_t HistoryOf = 30171;      // (history title)
inline constexpr int32_t LoggedRun = 30172;      // (show name)
inline constexpr int32_t LoggedRunOf = 30173;    // (show name, history title)
inline constexpr int32_t AverageSpan = 30174;    // (oldest, newest)
inline constexpr int32_t DefaultHistoryTitle = 30175;
inline constexpr int32_t StatisticsOf = 30181;    // (slide name, history title)
inline constexpr int32_t PrintChoice = 30195;
inline constexpr int32_t PrintedTo = 30645;      // (PDF path or printer)
}  // namespace msg

inline constexpr int32_t kHelpTopicResults = 31007;
inline constexpr int32_t kHelpTopicLiveWindow = 31011;
inline constexpr int32_t kHelpTopicReport = 31012;
inline constexpr int32_t kHelpTopicHistory = 31013;

// Fixed colours (0x00BBGGRR).
inline constexpr int32_t kGrey = 0xC0C0C0;
inline constexpr int32_t kWhite = 0xFFFFFF;

// What the controller asks of the component that owns it.
class MonitorOwner {
 public:
  virtual ~MonitorOwner() = default;
  virtual void HideDisplay(bool saveVisible) = 0;
  virtual void FormClosing(int16_t& left, int16_t& top, int16_t& width, int16_t& height) = 0;
  virtual void ShowShell() = 0;
  virtual void CancelPartProg() = 0;
  virtual bool SetQuarvexActive() = 0;
  virtual bool HasHostApplication() const = 0;
  virtual void SignalError(int32_t number, const std::string& source, const std::string& text) = 0;
  virtual void PostPartStatus(int32_t subCode) = 0;
  virtual std::shared_ptr<common::Dispatch> Context() const = 0;
};

enum class View { Active, Average, HistoryLog };

// Brings a window to the front where the window system lets programs do that.
void RaiseWindow(QWidget* window);

// The date-time as the user's locale shows a general date.
std::string GeneralDate(double oleDate);

class CommonMonitor : public LiveRunObserver {
 public:
  CommonMonitor();
  ~CommonMonitor() override;
  CommonMonitor(const CommonMonitor&) = delete;
  CommonMonitor& operator=(const CommonMonitor&) = delete;

  // The component's calls.
  void Initialize(MonitorOwner* owner, const std::string& key, const std::string& name, const std::string& dir,
                  const std::string& title, int16_t size, int16_t left, int16_t top, int16_t width, int16_t height,
                  bool fullScreen, bool okPrintSlides);
  void Settings(const std::string& name, int32_t ok, int32_t empty, int32_t warning, int32_t warningPlus,
                int32_t warningMinus, int32_t error, int32_t errorPlus, int32_t errorMinus);
  void ShowStart(const std::string& file);
  void ShowEnd();
  void UpdateReport(std::shared_ptr<common::Dispatch> dimension);
  bool PromptActive() const { return promptActive_; }
  void SetPromptActive(bool v);
  bool StatusActive() const { return statusActive_; }
  void SetStatusActive(bool v);
  bool Visible() const;
  void SetVisible(bool v);
  void ShowDisplay();
  void SetActive();
  void Terminate();

  // The windowless run the component drives with the host's events.
  LiveRun& Live() { return live_; }
  // How many times a run (re)started; the component shows the window after each.
  int StartCount() const { return startCount_; }

  // The forms' calls.
  void FormLoad();
  void FormResize();
  void FormUnload();
  void HideMonitor();
  void MainResize();
  void TitleResize();
  void ActiveResize();
  void ToolbarResize();
  void ButtonClick(const std::string& key);
  void ViewActive();
  void SendToBottom();
  void DisplaySlide();
  void RefreshTitle();

  // State, for the window and for tests.
  MonitorForm* Window() const { return window_; }
  document::SlideView* SlideViewObject() const { return slideView_.get(); }
  View CurrentView() const { return view_; }
  document::SlideShow* ShowOfView();
  bool HistoryEnabled() const { return live_.HistoryEnabled(); }
  bool AverageEnabled() const { return live_.AverageEnabled(); }
  int32_t AverageState() const { return live_.AverageState(); }
  const std::shared_ptr<document::ZEPHistoryLog>& SelectedLog() const { return selectedLog_; }
  FormHistoryBase* OpenHistoryDialog() const { return historyDialog_; }
  // The statistics view while it is open.
  FormStatistics* StatisticsView() const;
  // Shows the slide on view in an open statistics view again (a run was logged, the slide
  // changed, the operator switched between this station and all stations).
  void RefreshStatistics();
  const common::gui::ScreenRes& Metrics() const { return metrics_; }
  int32_t StateColor(int32_t state) const;
  bool Terminating() const { return terminating_; }
  // The last thing printed went here (a PDF path or a printer's name).
  const std::string& LastPrintTarget() const { return lastPrint_; }
  // Shows a logged run in the history-log view (the History command's last step).
  std::string RunFileOf(const document::ZEPHistoryLog& log) const;
  void ShowLog(std::shared_ptr<document::ZEPHistoryLog> log);
  // Prints the screen as the Print command does; the error box on failure.
  void PrintScreen();
  // The logged run Print offers a report of: the run on view in the history-log view, the
  // newest run of the current history once the live run has ended; none in the average view.
  std::shared_ptr<document::ZEPHistoryLog> ReportableLog() const;
  // Prints the report of a logged run (title page, slides, report lines); the error box on
  // failure.
  void PrintRunReport(const document::ZEPHistoryLog& log);
  // Logs to this one history whatever the settings say (the tool's --history).
  void UseHistory(std::shared_ptr<document::ZEPHistory> history);

  // LiveRunObserver.
  void ShowStarted() override;
  void ResultsArrived() override;
  void ShowEnded(const RunEnd&) override;
  void PartStatus(int32_t subCode) override;
  void SignalError(int32_t number, const std::string& source, const std::string& text) override;

 private:
  void PlaceWindow();
  void SetNavigation();
  void BrowseHistory();
  void OpenStatistics();
  bool Average();
  void ErrorBoxOf(const common::AutomationError& e);
  std::string StatusOfState(int32_t state) const;

  MonitorOwner* owner_ = nullptr;
  QPointer<MonitorForm> window_;
  std::unique_ptr<document::SlideView> slideView_;
  common::gui::ScreenRes metrics_;
  LiveRun live_;
  // Publishes every logged run when a result store is configured; the part of the last one.
  std::unique_ptr<store::ResultPublisher> publisher_;
  std::string publishedPart_;
  std::unique_ptr<document::SlideShow> logShow_;
  View view_ = View::Active;
  std::shared_ptr<document::ZEPHistoryLog> selectedLog_;
  QPointer<FormHistoryBase> historyDialog_;
  QPointer<FormStatistics> statisticsView_;
  bool promptActive_ = false;
  bool statusActive_ = false;
  bool terminating_ = false;
  bool loaded_ = false;
  bool fullScreen_ = false;
  bool printAllowed_ = false;
  int startCount_ = 0;
  std::string key_;
  std::string name_;
  std::string defaultDir_;
  std::string defaultTitle_;
  int16_t left_ = 0, top_ = 6165, width_ = 3900, height_ = 2835;
  int32_t colors_[8] = {65280, 16776960, 65535, 65535, 65535, 255, 255, 255};
  common::gui::PrinterSettings printer_;
  std::string lastPrint_;
  std::string activeDir_;
  std::string activeTitle_;
  bool helpWanted_ = false;
};

}  // namespace zephra::monitor
