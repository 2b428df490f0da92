/*
 * Drives the live monitor window. CommonMonitor owns a MonitorForm and a SlideView and receives
 * run events from live_, whose observer it becomes. It shows one of three views, held in view_:
 * the live show, the average of the current history, or a logged run chosen from a history. Every
 * view change goes through RefreshTitle, DisplaySlide and MainResize, which read view_ and live_
 * to set labels, colours and button states. Initialize must come first and builds the window
 * hidden. FormLoad then sets captions and fonts and sets loaded_, which FormResize waits for.
 * Terminate clears window_, owner_ and the slide view, and terminating_ stops an open history
 * dialog or a pending button click from touching the monitor afterwards.
 */
#include "common_monitor.h"

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "common/component_registry.h"
#include "common/default_settings.h"
#include "common/gui/color.h"
#include "common/gui/handle_table.h"
#include "common/gui/help_window.h"
#include "common/gui/wait_cursor.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "common/text.h"
#include "document/message_profile.h"
#include "document/slide.h"
#include "document/slide_show.h"
#include "document/view/slide_view.h"
#include "monitor/live/run_publishing.h"
#include "monitor/windows/form_history.h"
#include "monitor/windows/form_statistics.h"
#include "monitor/windows/monitor_form.h"
#include "report/run_report.h"
#include "store/pg.h"
#include "store/store_query.h"

namespace zephra::monitor {

using common::AutomationError;
using common::GetMessage;
using common::Variant;
using common::gui::TwipsToPixels;

namespace {

std::string Format(int32_t number, std::initializer_list<Variant> args) { return common::FormatMessage(number, args); }

// A name between apostrophes, trimmed; empty when the name is.
std::string Quoted(const std::string& name) {
  const std::string trimmed(common::TrimSpaces(name));
  // For example, "  Bracket " gives "'Bracket'". Callers test for an empty result to choose a
  // fallback title.
  return trimmed.empty() ? std::string() : "'" + trimmed + "'";
}

int Twips(int pixels) { return static_cast<int>(std::lround(common::gui::PixelsToTwips(pixels))); }

int16_t ToInt16(double v) {
  // The value is rounded and then clamped to the int16 range, so 40000.4 gives 32767 instead of
  // wrapping to a negative number.
  return static_cast<int16_t>(std::clamp<long>(std::lround(v), INT16_MIN, INT16_MAX));
}

// Both the Window and Button roles are set, so one call colours plain panels and push buttons
// alike. Auto-fill is needed for a plain QWidget to paint its palette background.
void SetBackground(QWidget* w, int32_t colour) {
  if (!w) return;
  QPalette pal = w->palette();
  const QColor c = common::gui::ToQColor(static_cast<uint32_t>(colour));
  pal.setColor(QPalette::Window, c);
  pal.setColor(QPalette::Button, c);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

void SetText(QLabel* l, const std::string& text) {
  l->setText(QString::fromStdString(text));
  // adjustSize makes the label's width match its new text, which TitleResize then reads to place
  // and clip labels.
  l->adjustSize();
}

}  // namespace

void RaiseWindow(QWidget* window) {
  if (!window) return;
  // Without a window system (offscreen) there is no stacking order to change.
  if (QGuiApplication::platformName() == "offscreen") return;
  window->raise();
  window->activateWindow();
}

std::string GeneralDate(double oleDate) {
  const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
  const QDateTime t = base.addMSecs(static_cast<qint64>(std::llround(oleDate * 86400000.0)));
  return QLocale().toString(t, QLocale::ShortFormat).toStdString();
}

// The observer registered here is cleared in the destructor, so live_ never calls back into a
// destroyed monitor.
CommonMonitor::CommonMonitor() { live_.SetObserver(this); }

CommonMonitor::~CommonMonitor() {
  live_.SetObserver(nullptr);
  // window_ is tested first because Terminate may already have set it to null. The form is
  // disconnected before it is deleted.
  if (window_) {
    window_->Disconnect();
    delete window_.data();
  }
}

void CommonMonitor::Initialize(MonitorOwner* owner, const std::string& key, const std::string& name,
                               const std::string& dir, const std::string& title, int16_t size, int16_t left,
                               int16_t top, int16_t width, int16_t height, bool fullScreen, bool okPrintSlides) {
  owner_ = owner;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  key_ = key;
  name_ = name;
  fullScreen_ = fullScreen;
  printAllowed_ = okPrintSlides;
  defaultDir_ = dir;
  defaultTitle_ = title;
  activeDir_ = dir;
  activeTitle_ = title;
  promptActive_ = statusActive_ = false;
  view_ = View::Active;

  // The sample size is set before the histories are initialized.
  live_.SetSampleSize(size);
  live_.InitializeHistories();
  // With a result store configured every logged run is published too: into the outbox in the
  // step that logs it, delivered in the background.
  publisher_ = store::ResultPublisher::FromSettings();
  // The callback records the part of each published run. OpenStatistics later uses it to query the
  // result store for that part.
  if (publisher_) PublishLoggedRuns(live_, *publisher_, [this](const std::string& part) { publishedPart_ = part; });

  window_ = new MonitorForm(fullScreen);
  MonitorForm& w = *window_;
  // The slide view exists before the window is connected: the full-screen variant loads (and
  // displays the slide) as soon as it is.
  slideView_ = std::make_unique<document::SlideView>();
  slideView_->Initialize(&w, w.picSlideView, document::LoadSymbolImages(), document::LoadKindImages());
  slideView_->SetLocked(true);
  slideView_->SetMonitorTexts(true);
  w.Connect(this);
  w.cmdHistory->setEnabled(HistoryEnabled());
  w.cmdHistory->setVisible(HistoryEnabled());
  // Average starts disabled; RefreshTitle enables it once live_ reports a known average state.
  w.cmdAverage->setEnabled(false);
  w.cmdAverage->setVisible(AverageEnabled());
  w.cmdPrompt->setEnabled(promptActive_);
  w.cmdStatus->setEnabled(statusActive_);
  // The statistics view reads the history, so it is offered whenever runs are logged.
  w.cmdRealTimeStats->setEnabled(HistoryEnabled());
  w.cmdRealTimeStats->setVisible(HistoryEnabled());

  // The screen metrics must be read before the button fonts and sizes below are derived from them.
  metrics_.InitializeFromScreen();
  QFont bf = w.font();
  bf.setPointSize(metrics_.CmdButtonFontSize());
  for (const auto& [k, b] : w.Buttons()) {
    b->setFont(bf);
    b->resize(TwipsToPixels(metrics_.CmdButtonWidth()), TwipsToPixels(metrics_.CmdButtonHeight()));
  }
  // Six spare pixels around buttons that ToolbarResize places at y = 5.
  w.picToolbar->setFixedHeight(TwipsToPixels(metrics_.CmdButtonHeight()) + 6);

  // Loaded but hidden.
  w.show();
  w.hide();
  // FormResize returns at once here, because loaded_ is set only by FormLoad.
  FormResize();
  printer_ = common::gui::ReadPrinterSettings();
}

void CommonMonitor::Settings(const std::string& name, int32_t ok, int32_t empty, int32_t warning, int32_t warningPlus,
                             int32_t warningMinus, int32_t error, int32_t errorPlus, int32_t errorMinus) {
  name_ = name;
  // The indices of colors_ follow the argument order: 0 ok, 1 empty, 2 warning, 3 warning plus, 4
  // warning minus, 5 error, 6 error plus, 7 error minus. StateColor, the history dialogs and the
  // statistics view depend on these indices.
  const int32_t c[8] = {ok, empty, warning, warningPlus, warningMinus, error, errorPlus, errorMinus};
  std::copy(std::begin(c), std::end(c), colors_);
  if (slideView_) {
    slideView_->ColorOK = ok;
    slideView_->ColorEmpty = empty;
    slideView_->ColorWarning = warning;
    slideView_->ColorWarningPlus = warningPlus;
    slideView_->ColorWarningMinus = warningMinus;
    slideView_->ColorError = error;
    slideView_->ColorErrorPlus = errorPlus;
    slideView_->ColorErrorMinus = errorMinus;
    slideView_->ForceRepaint();
  }
  PlaceWindow();
  RefreshTitle();
}

// States 0 (empty), 1 (ok), 2 (warning) and 5 (error) have colours. Any other state is grey. For
// example, state 2 gives colors_[2].
int32_t CommonMonitor::StateColor(int32_t state) const {
  switch (state) {
    case 0: return colors_[1];
    case 1: return colors_[0];
    case 2: return colors_[2];
    case 5: return colors_[5];
    default: return kGrey;
  }
}

// The same four states as StateColor; any other state gives an empty text.
std::string CommonMonitor::StatusOfState(int32_t state) const {
  switch (state) {
    case 0: return GetMessage(kMsgStatusEmpty);
    case 1: return GetMessage(kMsgStatusOK);
    case 2: return GetMessage(kMsgStatusWarning);
    case 5: return GetMessage(kMsgStatusError);
    default: return "";
  }
}

void CommonMonitor::ErrorBoxOf(const AutomationError& e) { ErrorBox(e); }

// --- runs ---

void CommonMonitor::ShowStart(const std::string& file) { live_.ShowStart(file); }

void CommonMonitor::ShowEnd() { live_.ShowEnd(); }

void CommonMonitor::UpdateReport(std::shared_ptr<common::Dispatch> dimension) { live_.UpdateReport(std::move(dimension)); }

void CommonMonitor::ShowStarted() {
  // A new run always brings the window back to the live view and drops any logged run. The slide
  // view stays empty until DisplaySlide.
  ++startCount_;
  view_ = View::Active;
  logShow_.reset();
  selectedLog_.reset();
  if (slideView_) slideView_->SetSlide(nullptr);
  SetActive();
  if (HistoryEnabled()) {
    // The user's saved active history wins. When its folder is empty, the default folder and title
    // are used together.
    activeDir_ = common::UserSetting("ActiveHistoryDirectory");
    activeTitle_ = common::UserSetting("ActiveHistoryTitle");
    if (activeDir_.empty()) {
      activeDir_ = defaultDir_;
      activeTitle_ = defaultTitle_;
    }
    // History is enabled only once the run has a current history to browse.
    if (window_) window_->cmdHistory->setEnabled(live_.CurrentHistory() != nullptr);
  }
  DisplaySlide();
  RefreshTitle();
  MainResize();
}

void CommonMonitor::ResultsArrived() {
  if (view_ != View::Active || !slideView_ || !window_) return;
  // Only the icons whose values changed are repainted; the title stays as it is.
  slideView_->TestRepaint();
  // Jump is enabled only when a show is loaded and some slide is out of tolerance.
  window_->cmdJump->setEnabled(live_.SlideShowLoaded() && live_.LiveShow().IsOutOfTolerance());
}

void CommonMonitor::ShowEnded(const RunEnd&) {
  RefreshTitle();
  MainResize();
  RefreshStatistics();
}

void CommonMonitor::PartStatus(int32_t subCode) {
  if (owner_) owner_->PostPartStatus(subCode);
}

void CommonMonitor::SignalError(int32_t number, const std::string& source, const std::string& text) {
  if (owner_) owner_->SignalError(number, source, text);
}

// --- state of the window ---

void CommonMonitor::SetPromptActive(bool v) {
  promptActive_ = v;
  if (window_) window_->cmdPrompt->setEnabled(v);
}

void CommonMonitor::SetStatusActive(bool v) {
  statusActive_ = v;
  if (window_) window_->cmdStatus->setEnabled(v);
}

bool CommonMonitor::Visible() const { return window_ && window_->isVisible(); }

void CommonMonitor::SetVisible(bool v) {
  if (!window_) return;
  if (v) {
    // The window is sized to the screen before the maximized state is asked for, because a window
    // manager may ignore that state.
    if (fullScreen_) {
      PlaceWindow();
      window_->setWindowState(Qt::WindowMaximized);
    }
    window_->show();
  } else {
    window_->hide();
  }
}

void CommonMonitor::ShowDisplay() {
  // While a history dialog is open and modal, that dialog is raised instead of the window behind
  // it.
  if (historyDialog_) {
    RaiseWindow(historyDialog_);
    return;
  }
  RaiseWindow(window_);
}

void CommonMonitor::SetActive() {
  if (window_ && window_->isVisible()) {
    if (QGuiApplication::platformName() != "offscreen") window_->activateWindow();
    window_->setFocus();
  }
}

void CommonMonitor::Terminate() {
  // terminating_ is set first, so BrowseHistory sees it when the nested exec ends below.
  terminating_ = true;
  // reject ends the history dialog's nested event loop; BrowseHistory then returns early.
  if (historyDialog_) historyDialog_->reject();
  historyDialog_ = nullptr;
  // Once window_ is null, every window method returns early.
  if (window_) window_->Unload();
  window_ = nullptr;
  slideView_.reset();
  logShow_.reset();
  owner_ = nullptr;
}

// --- the forms' events ---

void CommonMonitor::PlaceWindow() {
  if (!window_) return;
  if (fullScreen_) {
    // The whole screen, also where no window manager carries out the maximized state.
    if (QScreen* screen = QGuiApplication::primaryScreen()) window_->setGeometry(screen->geometry());
    return;
  }
  // A maximized, minimized or full-screen window keeps its geometry.
  if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect s = screen->geometry();
  const int sw = Twips(s.width());
  const int sh = Twips(s.height());
  // The saved twips are clamped onto the primary screen. With the screen 19200 wide, left_ 18000
  // and width_ 4000, the left edge moves to 19200 - 4000 = 15200.
  int l = std::max<int>(left_, 0);
  int t = std::max<int>(top_, 0);
  int w = std::min<int>(width_, sw);
  int h = std::min<int>(height_, sh);
  if (l + w > sw) l = sw - w;
  if (t + h > sh) t = sh - h;
  window_->move(s.x() + TwipsToPixels(l), s.y() + TwipsToPixels(t));
  window_->resize(TwipsToPixels(w), TwipsToPixels(h));
}

void CommonMonitor::FormLoad() {
  if (!window_) return;
  MonitorForm& w = *window_;
  PlaceWindow();
  QFont lf = w.lblShowTitle->font();
  lf.setPointSize(metrics_.LabelFontSize());
  for (QLabel* l : {w.lblNumber, w.lblShowTitle, w.lblStatus, w.lblTimeStamp, w.lblActiveTitle, w.lblActiveStatus}) {
    l->setFont(lf);
  }
  w.setWindowTitle(QString::fromStdString(GetMessage(msg::WindowCaption)));
  const std::pair<QPushButton*, int32_t> captions[] = {
      {w.cmdPrevious, msg::Previous}, {w.cmdNext, msg::Next},       {w.cmdJump, msg::Jump},
      {w.cmdReport, msg::Report},     {w.cmdRealTimeStats, msg::RealTimeStats},
      {w.cmdPrompt, msg::Prompt},     {w.cmdMenu, msg::Menu},       {w.cmdHelp, msg::Help},
      {w.cmdStatus, msg::Status},     {w.cmdPrint, msg::Print},     {w.cmdHistory, msg::History},
      {w.cmdAverage, msg::AverageCaption}};
  for (const auto& [b, n] : captions) b->setText(QString::fromStdString(GetMessage(n)));
  w.cmdPrint->setEnabled(printAllowed_);
  // An etched edge: the shadow line above the highlight line.
  SetBackground(w.line1[0], static_cast<int32_t>(0x80000010));
  SetBackground(w.line1[1], static_cast<int32_t>(0x80000014));
  // Only after this does FormResize lay anything out.
  loaded_ = true;
  RefreshTitle();
  DisplaySlide();
  FormResize();
}

void CommonMonitor::FormResize() {
  if (!window_ || !loaded_) return;
  MonitorForm& w = *window_;
  QFont sf = w.picSlideView->font();
  sf.setPointSize(metrics_.TitleFontSize());
  w.picSlideView->setFont(sf);
  const int toolbarH = w.picToolbar->height();
  // The toolbar stays pinned to the bottom edge at its fixed height.
  w.picToolbar->setGeometry(0, w.height() - toolbarH, w.width(), toolbarH);
  // The main panel is at least 1000 twips each way, even when the window is smaller.
  const int minimum = TwipsToPixels(1000);
  w.picMain->setGeometry(0, 0, std::max(w.width(), minimum), std::max(w.height() - toolbarH, minimum));
  w.picSlideView->update();
  MainResize();
  ToolbarResize();
}

void CommonMonitor::FormUnload() {
  if (window_ && owner_) {
    // The position comes from the frame and the size from the client area, both in twips, for the
    // owner to save.
    const QRect g = window_->frameGeometry();
    int16_t l = ToInt16(common::gui::PixelsToTwips(g.x()));
    int16_t t = ToInt16(common::gui::PixelsToTwips(g.y()));
    int16_t wd = ToInt16(common::gui::PixelsToTwips(window_->width()));
    int16_t ht = ToInt16(common::gui::PixelsToTwips(window_->height()));
    owner_->FormClosing(l, t, wd, ht);
  }
  slideView_.reset();
}

void CommonMonitor::HideMonitor() {
  if (owner_) owner_->HideDisplay(true);
}

void CommonMonitor::MainResize() {
  if (!window_) return;
  MonitorForm& w = *window_;
  const int mw = w.picMain->width();
  const int mh = w.picMain->height();
  // The active panel is as wide as its wider label plus 120 twips.
  const int aw = std::max(w.lblActiveTitle->width(), w.lblActiveStatus->width()) + TwipsToPixels(120);
  // Two text rows: the show title over the time stamp, and the status over the slide number.
  const int th = 2 * w.lblShowTitle->sizeHint().height();
  // In the active view the title takes the whole width; the live-run panel appears beside it
  // in the other views.
  w.picActive->setVisible(view_ != View::Active);
  w.picActive->setGeometry(mw - aw, 0, aw, th);
  // In other views the title panel leaves room for the active panel on the right.
  w.picTitle->setGeometry(0, 0, view_ == View::Active ? mw : mw - aw, th);
  w.picSlideView->setGeometry(0, th, mw, std::max(mh - th, 0));
  TitleResize();
  ActiveResize();
}

void CommonMonitor::TitleResize() {
  if (!window_) return;
  MonitorForm& w = *window_;
  const int t60 = TwipsToPixels(60);
  const int pw = w.picTitle->width();
  w.lblShowTitle->move(t60, 0);
  w.lblTimeStamp->move(t60, w.lblShowTitle->height());
  w.lblStatus->move(pw - w.lblStatus->width() - t60, 0);
  w.lblNumber->move(pw - w.lblNumber->width() - t60, w.lblStatus->height());
  // On a narrow window the texts on the left give way to the status and the slide number
  // rather than running under them.
  for (auto [left, right] : {std::pair{w.lblShowTitle, w.lblStatus}, std::pair{w.lblTimeStamp, w.lblNumber}}) {
    // Room for a left label ends a margin short of its right-hand neighbour, or of the panel edge
    // when that neighbour has no text. For example, with status at x 600, a margin of 4 and the
    // title at 4, the title is cut from its 700 hint to 592.
    const int room = (right->text().isEmpty() ? pw : right->x()) - t60 - left->x();
    left->resize(std::max(0, std::min(left->sizeHint().width(), room)), left->height());
  }
}

void CommonMonitor::ActiveResize() {
  if (!window_) return;
  MonitorForm& w = *window_;
  const int t60 = TwipsToPixels(60);
  w.lblActiveTitle->move(t60, 0);
  w.lblActiveStatus->move(t60, w.lblActiveTitle->height());
}

void CommonMonitor::ToolbarResize() {
  if (!window_) return;
  MonitorForm& w = *window_;
  const int bw = metrics_.CmdButtonWidth();
  // bw stays in twips for the arithmetic below; bh is already in pixels.
  const int bh = TwipsToPixels(metrics_.CmdButtonHeight());
  const int tw = Twips(w.picToolbar->width());
  struct Slot {
    QPushButton* button;
    int gap;
    bool present;
  };
  // The buttons are listed right to left, starting with Next at the right edge. A gap of 225
  // instead of 45 starts a new group.
  const Slot order[] = {
      {w.cmdNext, 0, true},
      {w.cmdPrevious, 45, true},
      {w.cmdJump, 45, true},
      {w.cmdPrint, 45, true},
      {w.cmdHistory, 225, HistoryEnabled()},
      {w.cmdAverage, 45, AverageEnabled()},
      {w.cmdMenu, 225, true},
      {w.cmdPrompt, 45, true},
      {w.cmdReport, 45, true},
      {w.cmdRealTimeStats, 45, w.cmdRealTimeStats->isEnabled()},
      {w.cmdStatus, 45, true},
  };
  int x = tw;
  bool first = true;
  for (const Slot& s : order) {
    if (!s.present) continue;
    // The first visible button uses gap 45 whatever its slot says. With tw 12000 and bw 1200, Next
    // goes at 10755 and Previous at 9510.
    x -= bw + (first ? 45 : s.gap);
    first = false;
    s.button->setGeometry(TwipsToPixels(x), 5, TwipsToPixels(bw), bh);
  }
  w.cmdHelp->setVisible(false);
  w.cmdHelp->setEnabled(false);
  // Help appears only if more than one button width is left. Even then it is enabled only when the
  // current slide offers help.
  if (x > bw) {
    // Room for Help left of Status.
    w.cmdHelp->setGeometry(TwipsToPixels(x - 45 - bw), 5, TwipsToPixels(bw), bh);
    w.cmdHelp->setVisible(true);
    w.cmdHelp->setEnabled(helpWanted_);
  }
  const int pw = w.picToolbar->width();
  // Two one-pixel lines run along the top of the toolbar.
  w.line1[0]->setGeometry(1, 0, std::max(pw - 1, 0), 1);
  w.line1[1]->setGeometry(1, 1, std::max(pw - 1, 0), 1);
}

document::SlideShow* CommonMonitor::ShowOfView() {
  document::SlideShow* show = nullptr;
  switch (view_) {
    case View::Active: show = &live_.LiveShow(); break;
    case View::Average: show = live_.AverageData().show.get(); break;
    case View::HistoryLog: show = logShow_.get(); break;
  }
  // A show fresh from a file has no current slide yet.
  if (show && show->CurrentPosition() == 0) show->MoveNext();
  return show;
}

void CommonMonitor::DisplaySlide() {
  if (!window_ || !slideView_) return;
  MonitorForm& w = *window_;
  // With no live show loaded, the slide area is hidden, navigation, print and help are disabled,
  // and the number label explains why.
  if (view_ == View::Active && !live_.SlideShowLoaded()) {
    w.picSlideView->hide();
    for (QPushButton* b : {w.cmdPrint, w.cmdPrevious, w.cmdNext, w.cmdJump, w.cmdHelp}) b->setEnabled(false);
    helpWanted_ = false;
    SetText(w.lblNumber, GetMessage(msg::NoSlideShow));
    TitleResize();
    RefreshStatistics();
    return;
  }
  document::SlideShow* show = ShowOfView();
  if (!show) return;
  w.picSlideView->show();
  common::gui::WaitCursor busy;
  QFont sf = w.picSlideView->font();
  sf.setPointSize(metrics_.TitleFontSize());
  w.picSlideView->setFont(sf);
  try {
    // ActiveSlide may throw; the view then shows no slide instead of failing.
    slideView_->SetSlide(show->ActiveSlide());
  } catch (const AutomationError&) {
    slideView_->SetSlide(nullptr);
  }
  w.cmdPrint->setEnabled(printAllowed_);
  w.cmdPrevious->setEnabled(!show->IsFirstSlide());
  w.cmdNext->setEnabled(!show->IsLastSlide());
  w.cmdJump->setEnabled(show->IsOutOfTolerance());
  helpWanted_ = show->HelpAvailable();
  // ToolbarResize decides visibility, so Help is enabled only where it has room.
  w.cmdHelp->setEnabled(helpWanted_ && w.cmdHelp->isVisible());
  // The cursor is restored before the labels change, once the slide is loaded.
  busy.Restore();
  // The slide number text is built from the current position and the slide count, for example 3
  // and 12.
  SetText(w.lblNumber, Format(msg::SlideOf, {Variant(show->CurrentPosition()), Variant(show->Slides().Count())}));
  TitleResize();
  RefreshStatistics();
}

void CommonMonitor::RefreshTitle() {
  if (!window_) return;
  MonitorForm& w = *window_;
  document::SlideShow& live = live_.LiveShow();
  const int32_t avgState = live_.AverageState();
  if (view_ == View::Active) {
    // A live show still named with the no-run-yet message means no run has started. That case
    // shows the bare name and status and disables Report.
    if (live.Name() != GetMessage(kMsgNoRunYet)) {
      std::string title = Quoted(live.Name()).empty() ? GetMessage(msg::UnnamedShow) : Quoted(live.Name());
      if (HistoryEnabled() && !Quoted(activeTitle_).empty()) {
        title += " " + Format(msg::ActiveHistory, {Variant(Quoted(activeTitle_))});
      }
      SetText(w.lblShowTitle, title);
      SetText(w.lblStatus, live_.StatusText());
      if (live_.Ended()) {
        // Start and end are day fractions. A difference of 0.0425 days gives 3672 seconds, shown
        // as 01:01:12.
        const long seconds = std::max(0L, std::lround((live_.EndTime() - live_.StartTime()) * 86400.0));
        char duration[32];
        std::snprintf(duration, sizeof duration, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
        SetText(w.lblTimeStamp,
                Format(msg::MeasuredAt, {Variant(GeneralDate(live_.StartTime()))}) + " (" + duration + ")");
      } else {
        SetText(w.lblTimeStamp, Format(msg::RunningSince, {Variant(GeneralDate(live_.StartTime()))}));
      }
      w.cmdReport->setEnabled(true);
    } else {
      SetText(w.lblShowTitle, live.Name());
      SetText(w.lblTimeStamp, live_.StatusText());
      SetText(w.lblStatus, "");
      w.cmdReport->setEnabled(false);
    }
    SetText(w.lblActiveTitle, "");
    SetText(w.lblActiveStatus, "");
    // In the live view both panels take the colour of the worst state of the run.
    SetBackground(w.picActive, StateColor(live_.WorstState()));
    SetBackground(w.picTitle, StateColor(live_.WorstState()));
  } else {
    const std::string h = live_.CurrentHistory() ? Quoted(live_.CurrentHistory()->Title()) : std::string();
    if (view_ == View::Average) {
      const auto& avg = live_.AverageData();
      const std::string n = avg.show ? Quoted(avg.show->Name()) : std::string();
      std::string title;
      // The average title uses whichever of the show name and the history title exist. With
      // neither, it is the plain average caption.
      if (!n.empty() && !h.empty()) {
        title = n + " - " + Format(msg::AverageOf, {Variant(h)});
      } else if (!n.empty()) {
        title = n + " - " + GetMessage(msg::AverageTitle);
      } else if (!h.empty()) {
        title = Format(msg::AverageOf, {Variant(h)});
      } else {
        title = GetMessage(msg::AverageTitle);
      }
      SetText(w.lblShowTitle, title);
      SetText(w.lblTimeStamp,
              Format(msg::AverageSpan, {Variant(GeneralDate(avg.oldest)), Variant(GeneralDate(avg.newest))}));
      SetText(w.lblStatus, StatusOfState(avgState));
    } else {
      const std::string n = logShow_ ? Quoted(logShow_->Name()) : std::string();
      std::string title;
      if (!n.empty() && !h.empty()) {
        title = Format(msg::LoggedRunOf, {Variant(n), Variant(h)});
      } else if (!n.empty()) {
        title = Format(msg::LoggedRun, {Variant(n)});
      } else if (!h.empty()) {
        title = Format(msg::HistoryOf, {Variant(h)});
      }
      SetText(w.lblShowTitle, title);
      SetText(w.lblTimeStamp,
              Format(msg::MeasuredAt, {Variant(selectedLog_ ? GeneralDate(selectedLog_->Timestamp()) : std::string())}));
      SetText(w.lblStatus, selectedLog_ ? selectedLog_->Status() : std::string());
    }
    // Outside the live view the title is grey, and the active panel shows the live run's name,
    // status and colour.
    SetBackground(w.picTitle, kGrey);
    SetText(w.lblActiveTitle, live.Name());
    SetText(w.lblActiveStatus, live_.StatusText());
    SetBackground(w.picActive, StateColor(live_.WorstState()));
    w.cmdReport->setEnabled(false);
  }
  // History takes the logged run's tolerance colour only while that run is on view.
  SetBackground(w.cmdHistory, view_ == View::HistoryLog && selectedLog_ ? StateColor(selectedLog_->TOLERANCE()) : kGrey);
  SetBackground(w.cmdAverage, StateColor(avgState));
  // Average is usable only for the four states that StateColor knows.
  w.cmdAverage->setEnabled(avgState == 0 || avgState == 1 || avgState == 2 || avgState == 5);
  TitleResize();
  ActiveResize();
}

// --- commands ---

void CommonMonitor::SetNavigation() {
  if (!window_) return;
  document::SlideShow* show = ShowOfView();
  if (!show) return;
  // noShow keeps Previous and Next disabled in the live view until a show is loaded, whatever the
  // position says.
  const bool noShow = view_ == View::Active && !live_.SlideShowLoaded();
  window_->cmdPrevious->setEnabled(!(show->IsFirstSlide() || noShow));
  window_->cmdNext->setEnabled(!(show->IsLastSlide() || noShow));
  window_->cmdJump->setEnabled(show->IsOutOfTolerance() && (live_.SlideShowLoaded() || view_ != View::Active));
}

void CommonMonitor::ButtonClick(const std::string& key) {
  try {
    if (key == "Previous" || key == "Next" || key == "Jump") {
      document::SlideShow* show = ShowOfView();
      if (show) {
        if (key == "Previous") show->MovePrevious();
        if (key == "Next") show->MoveNext();
        if (key == "Jump") show->MoveNextOutOfTol();
      }
      DisplaySlide();
    } else if (key == "History") {
      BrowseHistory();
    } else if (key == "RealTimeStats") {
      OpenStatistics();
    } else if (key == "Menu") {
      if (owner_) owner_->ShowShell();
    } else if (key == "Prompt") {
      if (owner_ && owner_->HasHostApplication()) {
        // The host is asked up to six times, stopping at the first success.
        for (int i = 0; i < 6; ++i) {
          if (owner_->SetQuarvexActive()) break;
        }
      }
    } else if (key == "Report") {
      if (owner_) {
        if (auto context = owner_->Context()) {
          context->CallByName("PostMonitorMessage",
                              {Variant("ZEPReport.ReportMonitor"), Variant(int16_t{1}), Variant(std::string())});
        }
      }
    } else if (key == "Status") {
      if (owner_) owner_->CancelPartProg();
    } else if (key == "Average") {
      // When no average can be computed, only the title is refreshed, so the Average button shows
      // the new state.
      if (Average()) {
        if (auto& show = live_.AverageData().show) show->MoveNext();
        view_ = View::Average;
        RefreshTitle();
        DisplaySlide();
        MainResize();
      } else {
        RefreshTitle();
      }
    } else if (key == "Print") {
      // With a logged run at hand, the report of the run is the second choice beside the
      // screen.
      if (auto log = ReportableLog()) {
        // Yes prints the screen, No prints the run report, and Cancel prints nothing.
        const int choice = common::CurrentPrompts().ShowMessage(
            GetMessage(msg::PrintChoice), common::mb::YesNoCancel | common::mb::Question, GetMessage(msg::Print));
        if (choice == common::answer::Yes) PrintScreen();
        if (choice == common::answer::No) PrintRunReport(*log);
      } else {
        PrintScreen();
      }
    } else if (key == "Help") {
      document::SlideShow* show = ShowOfView();
      // A help file is used only when it resolves to an existing file; otherwise the general
      // results topic opens.
      const std::string file = show ? common::HelpFileForName(show->HelpFilePath()) : std::string();
      if (!file.empty() && common::FileExists(file)) {
        const int32_t topic = show->ActiveHelpTopic();
        // A topic of zero or less is passed as 0.
        common::gui::ShowHelpFileTopic(window_, file, topic > 0 ? topic : 0);
      } else {
        common::gui::ShowHelpTopic(window_, kHelpTopicResults);
      }
    }
  } catch (const AutomationError&) {
    // A command that fails ends quietly.
  }
  // Skipped after Terminate, when the window is gone.
  if (!terminating_) SetNavigation();
}

bool CommonMonitor::Average() { return live_.ComputeAverage(); }

FormStatistics* CommonMonitor::StatisticsView() const { return statisticsView_; }

void CommonMonitor::OpenStatistics() {
  if (!window_ || !HistoryEnabled()) return;
  if (!statisticsView_) {
    auto* view = new FormStatistics(window_);
    // The view deletes itself when closed.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->SetErrorColor(colors_[5]);
    view->setWindowTitle(QString::fromStdString(GetMessage(msg::RealTimeStats)));
    if (publisher_) {
      // "All stations": the newest runs of the part across the plant, from the result store.
      view->SetStationsSource(
          [this] {
            // The part of the last published run comes first; the current history's title is the
            // fallback.
            std::string part = publishedPart_;
            if (part.empty() && live_.CurrentHistory()) part = live_.CurrentHistory()->Title();
            // Each refresh opens its own connection with a connect timeout.
            store::PgConnection c(store::WithConnectTimeout(store::ResultStoreSetting()));
            return store::ReadPartValues(c, part, document::kTrendChartValues);
          },
          [this] { RefreshStatistics(); });
    }
    statisticsView_ = view;
  }
  // Covers the live window, so the charts are as large as the slides.
  statisticsView_->setGeometry(window_->geometry());
  RefreshStatistics();
  statisticsView_->show();
  RaiseWindow(statisticsView_);
}

void CommonMonitor::RefreshStatistics() {
  if (!statisticsView_) return;
  const document::Slide* slide = nullptr;
  std::string slideName;
  // A slide is taken only when a show exists and, in the live view, only once one is loaded.
  // Otherwise the view gets a null slide.
  if (document::SlideShow* show = ShowOfView(); show && (view_ != View::Active || live_.SlideShowLoaded())) {
    try {
      slide = show->ActiveSlide().get();
      if (slide) slideName = slide->Name();
    } catch (const AutomationError&) {
      slide = nullptr;
    }
  }
  const auto& history = live_.CurrentHistory();
  const std::string historyTitle = history ? Quoted(history->Title()) : std::string();
  common::gui::WaitCursor busy;
  statisticsView_->ShowSlide(history.get(), slide,
                             QString::fromStdString(Format(msg::StatisticsOf, {Variant(Quoted(slideName)),
                                                                               Variant(historyTitle)})));
}

void CommonMonitor::BrowseHistory() {
  // Only one history dialog at a time; a second request while one is open is ignored.
  if (historyDialog_ || !window_) return;
  try {
    {
      FormHistorys folders(window_);
      folders.SetColors(colors_[1], colors_[0], colors_[2], colors_[5], kGrey, kWhite);
      // While the dialog runs, historyDialog_ lets ShowDisplay raise it and Terminate reject it.
      // It is cleared as soon as exec returns.
      historyDialog_ = &folders;
      auto picked = folders.SelectHistory(live_.Histories());
      historyDialog_ = nullptr;
      // Terminate may have run inside the modal loop; nothing more may be touched.
      if (terminating_) return;
      // Cancelling keeps the history that runs are logged to; only a pick changes it.
      if (picked) live_.SetCurrentHistory(picked);
      // Choosing the active entry returns to the live view, whether or not a history was picked.
      if (folders.ActiveSelected()) {
        ViewActive();
        return;
      }
      if (!picked) return;
    }
    // The second dialog lists the runs of the history that is now current.
    FormHistory runs(window_);
    runs.SetColors(colors_[1], colors_[0], colors_[2], colors_[5], kGrey, kWhite);
    historyDialog_ = &runs;
    auto log = runs.SelectLog(live_.CurrentHistory());
    historyDialog_ = nullptr;
    if (terminating_) return;
    if (log) {
      common::gui::WaitCursor busy;
      ShowLog(log);
    } else if (runs.ActiveSelected()) {
      ViewActive();
    }
  } catch (const AutomationError& e) {
    // Cleared on error too, so a later browse is not blocked by the guard above.
    historyDialog_ = nullptr;
    ErrorBoxOf(e);
  }
}

// A logged run's file is Hst<ID>.Log in its history's own folder, wherever the index says it was
// written; the logs the window offers are always those of the current history.
std::string CommonMonitor::RunFileOf(const document::ZEPHistoryLog& log) const {
  const auto& history = live_.CurrentHistory();
  // Without a current history, the name recorded in the index is used as it stands.
  return history ? log.RunFile(history->Directory()) : log.Filename();
}

void CommonMonitor::ShowLog(std::shared_ptr<document::ZEPHistoryLog> log) {
  // The window is shown first, so a logged run can be viewed while the monitor is hidden.
  SetVisible(true);
  auto show = std::make_unique<document::SlideShow>(document::kMonitorMessages);
  show->LoadFromFile(RunFileOf(*log));
  show->MoveNext();
  logShow_ = std::move(show);
  selectedLog_ = std::move(log);
  // The average is recomputed, so the Average button's colour matches the history that holds this
  // run.
  live_.ComputeAverage();
  view_ = View::HistoryLog;
  RefreshTitle();
  DisplaySlide();
  MainResize();
  if (window_) window_->update();
}

void CommonMonitor::UseHistory(std::shared_ptr<document::ZEPHistory> history) {
  if (history) {
    // A given history becomes both the default and the active one. A null history leaves both
    // unchanged but is still handed to live_.
    activeDir_ = defaultDir_ = history->Directory();
    activeTitle_ = defaultTitle_ = history->Title();
  }
  live_.UseHistory(std::move(history));
  if (!window_) return;
  window_->cmdHistory->setVisible(HistoryEnabled());
  window_->cmdHistory->setEnabled(HistoryEnabled());
  window_->cmdAverage->setVisible(AverageEnabled());
  window_->cmdRealTimeStats->setVisible(HistoryEnabled());
  window_->cmdRealTimeStats->setEnabled(HistoryEnabled());
  // The toolbar is laid out again because buttons may have appeared or vanished.
  ToolbarResize();
  RefreshTitle();
}

void CommonMonitor::ViewActive() {
  logShow_.reset();
  selectedLog_.reset();
  view_ = View::Active;
  if (HistoryEnabled() && live_.Histories()) {
    // A trailing separator is added before comparing with the history's Directory. Only a
    // different folder makes the history switch and the average be recomputed.
    const std::string dir = activeDir_.empty() ? std::string() : common::AddSeparator(activeDir_);
    if (!live_.CurrentHistory() || live_.CurrentHistory()->Directory() != dir) {
      // The history is looked up by folder alone, with an empty title.
      live_.SetCurrentHistory(live_.Histories()->FindHistory(activeDir_, ""));
      live_.ComputeAverage();
    }
  }
  RefreshTitle();
  DisplaySlide();
  MainResize();
}

void CommonMonitor::SendToBottom() {
  // The window goes behind the others, so the operator reaches what it covered.
  if (window_ && QGuiApplication::platformName() != "offscreen") window_->lower();
}

void CommonMonitor::PrintScreen() {
  if (!window_) return;
  // The page shows the run's own status, not the note of an earlier print.
  RefreshTitle();
  common::gui::WaitCursor busy;
  try {
    // The capture component is created by name and captures the main panel through its handle. It
    // saves to a bitmap, which is read back before printing.
    auto capture = common::CreateObject("VRDGraphics.ScreenCapture");
    const int32_t handle = common::gui::HandleTable::Instance().HandleOf(window_->picMain);
    if (!capture->CallByName("CaptureWindow", {Variant(handle)}).ToBool()) {
      throw AutomationError(5001, "Print", "The screen cannot be captured.");
    }
    // The capture file lives in the data home, never beside a user's files.
    const std::string bmp = common::JoinPath(common::DataHome(), "screen.bmp");
    if (!capture->CallByName("SaveToFile", {Variant(bmp)}).ToBool()) {
      throw AutomationError(common::err::PathNotFound, "Print", "The screen cannot be saved to '" + bmp + "'.");
    }
    QImage image(QString::fromStdString(bmp));
    if (image.isNull()) throw AutomationError(5000, "Print", "The captured screen cannot be read back.");
    window_->picPrint->setPixmap(QPixmap::fromImage(image));
    common::gui::PrintTarget target = common::gui::OpenPrintTarget(printer_, "screen");
    const std::string where = target.Where();
    QPainter painter;
    if (!painter.begin(target.printer.get())) {
      throw AutomationError(482, "Print", "The printer '" + where + "' cannot be opened.");
    }
    // Across the page's width, keeping the picture's proportions.
    const double scaleWidth = painter.viewport().width() * target.zoomPercent / 100.0;
    // With a viewport width of 4800 and zoom 50, the picture is 2400 wide. A main panel of 800 by
    // 600 gives a ratio of 0.75, so the height is 1800. A zero width uses a ratio of 1.
    const double ratio = window_->picMain->width() > 0
                             ? static_cast<double>(window_->picMain->height()) / window_->picMain->width()
                             : 1.0;
    painter.drawImage(QRectF(0, 0, scaleWidth, scaleWidth * ratio), image);
    painter.end();
    // The printer note replaces the status until the next RefreshTitle.
    lastPrint_ = where;
    SetText(window_->lblStatus, Format(msg::PrintedTo, {Variant(lastPrint_)}));
    TitleResize();
  } catch (const AutomationError& e) {
    busy.Restore();
    ErrorBoxOf(e);
  }
}

std::shared_ptr<document::ZEPHistoryLog> CommonMonitor::ReportableLog() const {
  // In the log view the run on screen is reported. In the live view the newest log is reported,
  // but only after the run has ended and the history has logs.
  if (view_ == View::HistoryLog) return selectedLog_;
  const auto& history = live_.CurrentHistory();
  if (view_ != View::Active || !live_.Ended() || !history || history->HistoryLogs().Count() == 0) return nullptr;
  // The collection is 1-based, with item 1 the newest.
  return history->HistoryLogs().Item(1);  // newest first
}

void CommonMonitor::PrintRunReport(const document::ZEPHistoryLog& log) {
  if (!window_) return;
  common::gui::WaitCursor busy;
  try {
    // The run is loaded into its own show, so the slide and position on screen are not disturbed.
    document::SlideShow show(document::kMonitorMessages);
    show.LoadFromFile(RunFileOf(log));
    report::RunReportHeading heading;
    if (live_.CurrentHistory()) heading.part = live_.CurrentHistory()->Title();
    heading.timestamp = log.Timestamp();
    common::gui::PrintTarget target = common::gui::OpenPrintTarget(printer_, "report");
    const std::string where = target.Where();
    report::PaintRunReport(*target.printer, show, heading);
    lastPrint_ = where;
    SetText(window_->lblStatus, Format(msg::PrintedTo, {Variant(lastPrint_)}));
    TitleResize();
  } catch (const AutomationError& e) {
    busy.Restore();
    ErrorBoxOf(e);
  }
}

}  // namespace zephra::monitor
