/*
 * An on-screen numeric keypad dialog. The constructor creates the prompt, the white number box and
 * fifteen keys. Prepare sizes and places them in twips converted to pixels, sets the texts and
 * clears the entry. Each key press edits the text buffer through Key, and Enter accepts the
 * dialog. GetLong and GetUnsignedLong chain Prepare, a modal exec and Result, which converts the
 * buffer to a 32-bit integer. In secure mode the box shows one asterisk per typed character
 * instead of the digits.
 */
#include "shell/windows/form_keypad.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <cmath>

#include "common/automation_error.h"
#include "common/gui/gui_font.h"
#include "common/gui/message_text.h"
#include "common/number_text.h"
#include "common/string_res.h"
#include "shell/shell_app.h"
#include "shell/shell_messages.h"

namespace zephra::shell {

namespace {
// Object names double as key identifiers: Key compares the name a button carries with this table
// to find its digit.
const char* const kDigitNames[10] = {"cmdZero", "cmdOne", "cmdTwo", "cmdThree", "cmdFour",
                                      "cmdFive", "cmdSix", "cmdSeven", "cmdEight", "cmdNine"};
using common::gui::Msg;
}  // namespace

// Delegates with default metrics, then fills them from the screen; the delegated constructor has
// already created every widget.
FormKeypad::FormKeypad(QWidget* parent) : FormKeypad(common::gui::ScreenRes(), common::gui::TwipsPerPixel(), parent) {
  metrics_.InitializeFromScreen();
}

FormKeypad::FormKeypad(const common::gui::ScreenRes& metrics, int32_t twipsPerPixel, QWidget* parent)
    : QDialog(parent), metrics_(metrics), tpp_(twipsPerPixel > 0 ? twipsPerPixel : 15) {
  setObjectName("FormKeypad");
  // A title bar without close, minimise or maximise buttons, kept above other windows.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
  lblPrompt_ = new QLabel(this);
  lblPrompt_->setObjectName("lblPrompt");
  lblPrompt_->setWordWrap(true);
  picNumber_ = new QWidget(this);
  picNumber_->setObjectName("picNumber");
  picNumber_->setAutoFillBackground(true);
  QPalette pal = picNumber_->palette();
  pal.setColor(QPalette::Window, Qt::white);
  picNumber_->setPalette(pal);
  lblNumber_ = new QLabel(picNumber_);
  lblNumber_->setObjectName("lblNumber");
  lblNumber_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (int d = 0; d < 10; ++d) digits_[d] = MakeKey(kDigitNames[d], QString::number(d));
  cmdPeriod_ = MakeKey("cmdPeriod", ".");
  cmdSign_ = MakeKey("cmdSign", "+/-");
  cmdClear_ = MakeKey("cmdClear", QString());
  cmdDel_ = MakeKey("cmdDel", QString());
  cmdEnter_ = MakeKey("cmdEnter", QString());
}

QPushButton* FormKeypad::MakeKey(const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, this);
  b->setObjectName(name);
  b->setAutoDefault(false);
  // Keys never take focus or become the default button, so the keyboard's Return does not press
  // whichever key was clicked last.
  b->setFocusPolicy(Qt::NoFocus);
  const QString key = QString::fromLatin1(name);
  // The key's name is captured by value; Key dispatches on that name.
  connect(b, &QPushButton::clicked, this, [this, key] { Key(key); });
  return b;
}

// Twips to pixels, rounded to nearest: at 15 twips per pixel, 1380 twips become 92 pixels.
int FormKeypad::Px(double twips) const { return static_cast<int>(std::lround(twips / tpp_)); }

void FormKeypad::Prepare(const std::string& prompt, bool allowSign) {
  common::gui::ApplyGuiFont(this);
  setWindowTitle(Msg(msg::KeypadCaption));
  cmdClear_->setText(Msg(msg::KeyClear));
  cmdDel_->setText(Msg(msg::KeyDelete));
  cmdEnter_->setText(Msg(msg::KeyEnter));
  const int w = metrics_.CmdButtonWidth();
  const int h = metrics_.CmdButtonHeight();
  QFont keyFont = font();
  keyFont.setPointSize(metrics_.CmdButtonFontSize());
  // Columns start at 120 twips and sit one button width plus 120 twips apart; rows start at 1380,
  // below the prompt and the number box. Example with w = 1000: columns at 120, 1240, 2360 and
  // 3480 twips.
  const int cols[4] = {120, w + 240, 2 * w + 360, 3 * w + 480};
  const int rows[4] = {1380, h + 1500, 2 * h + 1620, 3 * h + 1740};
  // Row by row, as on a phone keypad upside down; the empty slot under Enter is the room its tall
  // key fills.
  QPushButton* grid[4][4] = {{digits_[7], digits_[8], digits_[9], cmdClear_},
                             {digits_[4], digits_[5], digits_[6], cmdDel_},
                             {digits_[1], digits_[2], digits_[3], cmdEnter_},
                             {digits_[0], cmdPeriod_, cmdSign_, nullptr}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      QPushButton* b = grid[r][c];
      if (!b) continue;
      b->setFont(keyFont);
      // Enter spans two rows: two heights plus the 120-twip gap, reaching 15 twips past the bottom
      // of the row below.
      const int height = b == cmdEnter_ ? 2 * h + 135 : h;
      b->setGeometry(Px(cols[c]), Px(rows[r]), Px(w), Px(height));
    }
  }
  // Four keys plus three 120-twip gaps, so the prompt and the number box line up with the outer
  // edges of the keys.
  const int boxWidth = 4 * w + 360;
  lblPrompt_->setGeometry(Px(120), Px(120), Px(boxWidth), Px(600));
  picNumber_->setGeometry(Px(120), Px(780), Px(boxWidth), Px(480));
  lblNumber_->setGeometry(Px(60), 0, Px(4 * w + 160), Px(480));
  QFont numberFont(QStringLiteral("Liberation Mono"));
  numberFont.setStyleHint(QFont::Monospace);
  numberFont.setPointSize(20);
  numberFont.setBold(true);
  lblNumber_->setFont(numberFont);
  // The frame is the window manager's; the client area carries the 240 twips of margin.
  setFixedSize(Px(boxWidth + 240), Px(rows[3] + h + 120));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centred on the primary screen's available area; without a screen, the position is left as it
    // is.
    move(screen->availableGeometry().center() - rect().center());
  }
  // The keypad never produces a fraction: both entry modes disable the period.
  cmdPeriod_->setEnabled(false);
  // Only GetLong passes true here, so only a signed entry can get a minus.
  cmdSign_->setEnabled(allowSign);
  // Cleared on every Prepare, so a keypad used again starts empty.
  text_.clear();
  lblPrompt_->setText(QString::fromStdString(prompt));
  ShowNumber();
}

void FormKeypad::Key(const QString& key) {
  if (key == "cmdClear") {
    text_.clear();
  } else if (key == "cmdDel") {
    if (!text_.empty()) text_.pop_back();
  } else if (key == "cmdSign") {
    // The sign key toggles a leading minus: "12" becomes "-12" and back. A minus is only ever
    // inserted at the front, so erasing the first character removes it.
    if (text_.find('-') == std::string::npos) {
      text_.insert(text_.begin(), '-');
    } else {
      text_.erase(text_.begin());
    }
  } else if (key == "cmdPeriod") {
    text_ += '.';
  } else if (key == "cmdEnter") {
    // Enter on an empty entry means zero, both on the display and in Result.
    if (text_.empty()) text_.assign(1, '0');
    ShowNumber();
    accept();
    return;
  } else {
    for (int d = 0; d < 10; ++d) {
      if (key == kDigitNames[d]) {
        text_ += static_cast<char>('0' + d);
        // A zero typed first is dropped, so "0" then "5" gives "5"; after a minus, "-0" is kept.
        if (text_ == "0") text_.clear();  // no lone leading zero
      }
    }
  }
  ShowNumber();
}

void FormKeypad::ShowNumber() {
  if (!lblNumber_) return;
  // In secure mode "1234" shows as "****", so the exit code is never on the screen.
  lblNumber_->setText(secure_ ? QString(static_cast<int>(text_.size()), QLatin1Char('*')) : QString::fromStdString(text_));
}

int32_t FormKeypad::Result() const {
  // A lone "-" or an overflowing number does not convert: the error is shown and the result is 0.
  try {
    // An empty buffer converts as "0", so a dialog closed without typing returns 0; "-42" gives
    // -42.
    return common::Variant(text_.empty() ? std::string("0") : text_).ToLong();
  } catch (const common::AutomationError& e) {
    ShowError(e);
    return 0;
  }
}

// Result is returned whether the dialog was accepted or rejected; exec's own return value is not
// looked at.
int32_t FormKeypad::GetLong(const std::string& prompt) {
  Prepare(prompt, true);
  exec();
  return Result();
}

int32_t FormKeypad::GetUnsignedLong(const std::string& prompt) {
  Prepare(prompt, false);
  exec();
  return Result();
}

}  // namespace zephra::shell
