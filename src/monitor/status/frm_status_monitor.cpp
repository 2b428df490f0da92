/*
 * Drives the floating status window owned by a StatusMonitor. It shows the machine state and the
 * current or last program's name, start time and elapsed time, with Abort, Clear and Help buttons.
 * DisplayMonitor must come first: it loads captions, metrics and position once, then redoes the
 * layout from the metrics on each call. ProgramStart and ProgramEnd flip running_ and switch the
 * prompts between current and last-run wording, and the one-second timer rewrites the elapsed time
 * only while running. An operator's close hides the window through the owner, while Unload reports
 * the placement, detaches the owner and deletes the window later.
 */
#include "frm_status_monitor.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "common/automation_error.h"
#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/string_res.h"
#include "common/variant.h"
#include "monitor/status/status_monitor.h"

namespace zephra::monitor {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Msg(int32_t number) { return common::GetMessage(number); }

// The locale's long time form without a time zone.
std::string LongTime(std::chrono::system_clock::time_point t) {
  const QDateTime dt = QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
  QString format = QLocale::system().timeFormat(QLocale::LongFormat);
  // Qt's time-zone letter is removed and the leftover space trimmed, so a format such as "HH:mm:ss
  // t" becomes "HH:mm:ss".
  format.remove(QLatin1Char('t'));
  return QLocale::system().toString(dt.time(), format.trimmed()).toStdString();
}

// The window's design width: wide enough for the three toolbar buttons and their gaps.
int DesignWidthTwips(int buttonWidth) { return std::max(4500, 3 * buttonWidth + 720); }

}  // namespace

std::string FormatElapsed(int64_t seconds) {
  // Negative spans are shown as zero.
  if (seconds < 0) seconds = 0;
  const int64_t d = seconds / 86400;
  const int64_t r = seconds % 86400;
  const int64_t h = r / 3600;
  const int64_t m = (r % 3600) / 60;
  const int64_t c = (r % 3600) - 60 * m;
  auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  std::string out = " ";
  if (d != 0) out += std::to_string(d) + " ";
  // Hours are not padded and days appear only when non-zero: 90061 seconds gives " 1 1:01:01" and
  // 3725 gives " 1:02:05".
  out += std::to_string(h) + ":" + two(m) + ":" + two(c);
  return out;
}

FrmStatusMonitor::FrmStatusMonitor()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("frmStatusMonitor");
  auto label = [this](const char* name, bool bordered) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    if (bordered) {
      l->setFrameStyle(QFrame::Box | QFrame::Plain);
      l->setAutoFillBackground(true);
    }
    return l;
  };
  lblPromptCMM = label("lblPromptCMM", false);
  lblCMM = label("lblCMM", true);
  lblPromptName = label("lblPromptName", false);
  lblName = label("lblName", true);
  lblPromptStart = label("lblPromptStart", false);
  lblStart = label("lblStart", true);
  lblPromptElapsed = label("lblPromptElapsed", false);
  lblElapsed = label("lblElapsed", true);
  picToolbar = new QWidget(this);
  picToolbar->setObjectName("picToolbar");
  auto button = [this](const char* name) {
    auto* b = new QPushButton(picToolbar);
    b->setObjectName(name);
    // The toolbar buttons never take focus, so clicking them leaves focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  cmdAbort = button("cmdAbort");
  cmdClear = button("cmdClear");
  cmdHelp = button("cmdHelp");
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // Started only in Load; ticks while no program runs do nothing.
  Timer1->setInterval(1000);

  connect(cmdAbort, &QPushButton::clicked, this, [this] {
    // owner_ is null after Unload, so late clicks are dropped.
    if (owner_) owner_->AbortPart();
  });
  connect(cmdClear, &QPushButton::clicked, this, [this] {
    if (owner_) owner_->ClearErrors();
  });
  connect(cmdHelp, &QPushButton::clicked, this, [this] { common::gui::ShowHelpTopic(this, kHelpTopicStatusMonitor); });
  connect(Timer1, &QTimer::timeout, this, [this] { Tick(); });
}

FrmStatusMonitor::~FrmStatusMonitor() = default;

int FrmStatusMonitor::Px(double twips) const { return common::gui::TwipsToPixels(twips); }

void FrmStatusMonitor::DisplayMonitor(StatusMonitor* owner, const std::string& key, const std::string& name,
                                      int16_t left, int16_t top) {
  owner_ = owner;
  key_ = key;
  name_ = name;
  left_ = left;
  top_ = top;
  // left_ and top_ move the window only in that first Load. Later calls store them but keep the
  // window where it is.
  if (!loaded_) Load();
  // A monitor without a name keeps the window's own caption.
  if (!name_.empty()) setWindowTitle(Q(name_));
  Layout();
}

void FrmStatusMonitor::Load() {
  loaded_ = true;
  common::gui::ApplyGuiFont(this);
  // Must come before Layout, which sizes buttons and fonts from these metrics.
  metrics_.InitializeFromScreen();
  setWindowTitle(Q(Msg(status_msg::Caption)));
  lblPromptCMM->setText(Q(Msg(status_msg::PromptCMM)));
  lblCMM->setText(Q(Msg(status_msg::MachineIdle)));
  lblPromptName->setText(Q(Msg(status_msg::PromptName)));
  lblPromptStart->setText(Q(Msg(status_msg::PromptStart)));
  lblPromptElapsed->setText(Q(Msg(status_msg::PromptElapsed)));
  cmdAbort->setText(Q(Msg(status_msg::Abort)));
  cmdClear->setText(Q(Msg(status_msg::ClearErrors)));
  cmdHelp->setText(Q(Msg(status_msg::Help)));
  setProperty("HelpContextID", kHelpTopicStatusMonitor);
  move(Px(left_), Px(top_));
  Timer1->start();
}

void FrmStatusMonitor::Layout() {
  // The button sizes from the metrics are in twips and go through Px wherever they are used.
  const int bw = metrics_.CmdButtonWidth();
  const int bh = metrics_.CmdButtonHeight();
  for (QPushButton* b : {cmdAbort, cmdClear, cmdHelp}) {
    QFont f = b->font();
    f.setPointSize(metrics_.CmdButtonFontSize());
    b->setFont(f);
    b->resize(Px(bw), Px(bh));
  }
  QLabel* labels[] = {lblPromptCMM, lblCMM, lblPromptName, lblName, lblPromptStart, lblStart, lblPromptElapsed, lblElapsed};
  for (QLabel* l : labels) {
    QFont f = l->font();
    f.setPointSize(metrics_.CmdButtonFontSize());
    l->setFont(f);
  }
  const int widthPx = Px(DesignWidthTwips(bw));
  const int toolbarPx = Px(bh) + 6;
  const double tpp = common::gui::PixelsToTwips(1);
  // A prompt label is one line of its font high.
  const double promptH = lblPromptName->fontMetrics().height() * tpp;
  const double a = promptH + 90;
  // b is the width less 90 twips on each side, and c is half of it less 45. At 4500 twips b is
  // 4320 and c is 2115, so the right column starts at c + 180 = 2295 and ends at 4410, like the
  // full-width rows.
  const double b = widthPx * tpp - 180;
  const double c = std::round(b / 2 - 45);

  auto place = [this](QLabel* l, double left, double top, double width, double height) {
    l->setGeometry(Px(left), Px(top), Px(width), Px(height));
  };
  double top = 180;
  place(lblPromptCMM, 90, top, b, promptH);
  top += promptH + 30;
  place(lblCMM, 90, top, b, a);
  top += a + 90;
  place(lblPromptName, 90, top, b, promptH);
  top += promptH + 30;
  place(lblName, 90, top, b, a);
  top += a + 90;
  place(lblPromptStart, 90, top, c, promptH);
  place(lblPromptElapsed, c + 180, top, c, promptH);
  top += promptH + 30;
  place(lblStart, 90, top, c, a);
  place(lblElapsed, c + 180, top, c, a);
  // The height leaves room below the last row; the frame's caption is not part of the client
  // area here, so the 300 twips the original counted for it are left out.
  const int heightPx = toolbarPx + Px(top + a + 540 - 300);
  setFixedSize(widthPx, heightPx);
  // The toolbar fills the bottom strip, one button height plus 6 pixels tall.
  picToolbar->setGeometry(0, heightPx - toolbarPx, widthPx, toolbarPx);
  LayoutToolbar();
}

void FrmStatusMonitor::LayoutToolbar() {
  const int bw = Px(metrics_.CmdButtonWidth());
  // The buttons are right-aligned: Help ends 45 twips from the edge, Clear ends 225 twips left of
  // Help, and Abort ends 45 twips left of Clear.
  const int help = picToolbar->width() - bw - Px(45);
  cmdHelp->move(help, 5);
  cmdClear->move(help - bw - Px(225), 5);
  cmdAbort->move(help - 2 * bw - Px(270), 5);
}

void FrmStatusMonitor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The guard keeps a resize that arrives before the toolbar exists from touching it.
  if (picToolbar) LayoutToolbar();
}

void FrmStatusMonitor::ProgramStart(const std::string& name) {
  running_ = true;
  start_ = std::chrono::system_clock::now();
  lblPromptName->setText(Q(Msg(status_msg::PromptName)));
  lblPromptStart->setText(Q(Msg(status_msg::PromptStart)));
  lblPromptElapsed->setText(Q(Msg(status_msg::PromptElapsed)));
  lblName->setText(Q(name + " "));
  lblStart->setText(Q(LongTime(start_) + " "));
  // Shown until the first tick replaces it with FormatElapsed's text.
  lblElapsed->setText(" 00:00:00");
  lblCMM->setText(Q(Msg(status_msg::MachineRunning) + " "));
  cmdAbort->setEnabled(true);
  cmdClear->setEnabled(true);
}

void FrmStatusMonitor::ProgramEnd() {
  running_ = false;
  // The name, start and elapsed texts stay as they were, now under the last-run prompts.
  lblPromptName->setText(Q(Msg(status_msg::PromptLastName)));
  lblPromptStart->setText(Q(Msg(status_msg::PromptLastStart)));
  lblPromptElapsed->setText(Q(Msg(status_msg::PromptLastElapsed)));
  lblCMM->setText(Q(Msg(status_msg::MachineReady) + " "));
  cmdAbort->setEnabled(false);
  cmdClear->setEnabled(false);
}

void FrmStatusMonitor::Tick() { Tick(std::chrono::system_clock::now()); }

void FrmStatusMonitor::Tick(std::chrono::system_clock::time_point now) {
  if (!running_) return;
  // Truncated to whole seconds. The overload that takes a time point lets a caller drive the clock
  // directly.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - start_).count();
  lblElapsed->setText(Q(FormatElapsed(seconds)));
}

void FrmStatusMonitor::closeEvent(QCloseEvent* event) {
  // Set by Unload, so a close after unloading goes through.
  if (unloading_) {
    event->accept();
    return;
  }
  // The operator's close only hides the window; the monitor keeps it.
  event->ignore();
  if (owner_) owner_->HideDisplay(false);
}

void FrmStatusMonitor::Unload() {
  // Repeat calls return here, so the owner is told only once.
  if (unloading_) return;
  unloading_ = true;
  Timer1->stop();
  if (owner_) {
    // The placement is reported in twips, converted at the current twips-per-pixel rate.
    const double tpp = common::gui::PixelsToTwips(1);
    try {
      // Rounded to 16-bit integers as the owner takes them; a placement beyond them is not stored.
      const int16_t l = common::Variant(pos().x() * tpp).ToInt();
      const int16_t t = common::Variant(pos().y() * tpp).ToInt();
      const int16_t w = common::Variant(width() * tpp).ToInt();
      const int16_t h = common::Variant(height() * tpp).ToInt();
      owner_->FormClosing(l, t, w, h);
    } catch (const common::AutomationError&) {
    }
  }
  // Cleared before hiding, so no button or close handler reaches the owner again.
  owner_ = nullptr;
  hide();
  // The window is deleted once control returns to the event loop, so the caller must not use it
  // after that.
  deleteLater();
}

}  // namespace zephra::monitor
