/*
 * Builds and runs the modal dialog that confirms the start of a part entry, together with the
 * PreviewBox widget that draws the entry's picture. Prepare takes the MenuItem, sets texts and
 * fonts, loads the preview and lays out every child in twips, converting each coordinate with Px.
 * Prompt calls Prepare, runs exec and returns started_. Start writes the entry's history folder
 * and title under the USER_ZEP key before accepting, Cancel rejects, and Help opens the entry's
 * help topic. entry_ keeps the last prepared entry, so Start and Help act on it and Prepare must
 * run first.
 */
#include "shell/windows/form_start_part.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "common/gui/gui_font.h"
#include "common/gui/help_window.h"
#include "common/gui/message_text.h"
#include "common/prompts.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "graphics/metafile_picture.h"
#include "graphics/picture_file.h"
#include "shell/menu/menu.h"
#include "shell/shell_messages.h"

namespace zephra::shell {

namespace {
using common::gui::Msg;
// All layout sizes are in twips and pass through Px only at the end; at 15 twips per pixel this
// gap is 8 pixels.
constexpr int kGap = 120;          // twips between the dialog's parts
constexpr int kNameWidth = 6000;   // twips
constexpr int kPreviewHeight = 3600;
}  // namespace

PreviewBox::PreviewBox(QWidget* parent) : QWidget(parent) {}
PreviewBox::~PreviewBox() = default;

bool PreviewBox::Load(const std::string& file) {
  // Both the bitmap and the metafile are dropped first, so after a failed load no earlier picture
  // is drawn.
  image_ = QImage();
  metafile_.reset();
  const graphics::FileBytes data = graphics::MapFileBytes(file);
  if (!data.ok() || data.bytes.isEmpty()) return false;
  const graphics::PictureFormat format = graphics::SniffPictureFormat(graphics::AsBytes(data.bytes));
  // The format is sniffed from the bytes, not the file name; a metafile reports its natural size
  // at 96 dpi, and every other format goes to QImage's decoders.
  if (graphics::IsMetafileFormat(format)) {
    auto picture = std::make_unique<graphics::MetafilePicture>();
    if (!picture->Load(data.bytes).ok()) return false;
    natural_ = picture->Size96().toSize();
    metafile_ = std::move(picture);
  } else {
    if (!image_.loadFromData(data.bytes)) return false;
    natural_ = image_.size();
  }
  update();
  return true;
}

void PreviewBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (natural_.isEmpty()) return;
  // Scaled up or down to the largest size that keeps the picture's proportions, then centred; for
  // example, 200x100 in a 100x100 box becomes 100x50, drawn at y 25.
  QSizeF size = QSizeF(natural_).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
  const QRectF dest(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
  if (metafile_) {
    metafile_->Play(p, dest);
  } else {
    p.drawImage(dest, image_);
  }
}

FormStartPart::FormStartPart(QWidget* parent)
    : FormStartPart(common::gui::ScreenRes(), common::gui::TwipsPerPixel(), parent) {
  // The delegated constructor starts from default metrics, which are then read from the actual
  // screen.
  metrics_.InitializeFromScreen();
}

FormStartPart::FormStartPart(const common::gui::ScreenRes& metrics, int32_t twipsPerPixel, QWidget* parent)
    : QDialog(parent), metrics_(metrics), tpp_(twipsPerPixel > 0 ? twipsPerPixel : 15) {
  setObjectName("FormStartPart");
  // Only a title bar is requested, without close or system buttons, and the window stays above
  // others.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
  lblName_ = new QLabel(this);
  lblName_->setObjectName("lblName");
  lblName_->setAlignment(Qt::AlignCenter);
  lblName_->setWordWrap(true);
  picPreviewHost_ = new QWidget(this);
  picPreviewHost_->setObjectName("picPreviewHost");
  picPreview_ = new PreviewBox(picPreviewHost_);
  picPreview_->setObjectName("picPreview");
  cmdStart_ = new QPushButton(this);
  cmdStart_->setObjectName("cmdStart");
  cmdCancel_ = new QPushButton(this);
  cmdCancel_->setObjectName("cmdCancel");
  cmdHelp_ = new QPushButton(this);
  cmdHelp_->setObjectName("cmdHelp");
  // None of the buttons becomes the dialog's default button by taking focus.
  for (QPushButton* b : {cmdStart_, cmdCancel_, cmdHelp_}) b->setAutoDefault(false);
  connect(cmdStart_, &QPushButton::clicked, this, &FormStartPart::Start);
  connect(cmdCancel_, &QPushButton::clicked, this, &FormStartPart::Cancel);
  connect(cmdHelp_, &QPushButton::clicked, this, &FormStartPart::Help);
}

FormStartPart::~FormStartPart() = default;

// Rounds to the nearest pixel: at 15 twips per pixel, 120 twips gives 8 and 6000 gives 400.
int FormStartPart::Px(double twips) const { return static_cast<int>(std::lround(twips / tpp_)); }

void FormStartPart::Prepare(MenuItem& entry) {
  entry_ = &entry;
  // Reset on every preparation; closing with Escape rejects without reaching Cancel, so Prompt
  // would otherwise report an earlier Start.
  started_ = false;
  common::gui::ApplyGuiFont(this);
  setWindowTitle(Msg(msg::StartPartCaption));
  cmdStart_->setText(Msg(msg::Start));
  cmdCancel_->setText(Msg(msg::Cancel));
  cmdHelp_->setText(Msg(msg::Help));
  QFont buttonFont = font();
  buttonFont.setPointSize(metrics_.CmdButtonFontSize());
  const int bw = metrics_.CmdButtonWidth();
  const int bh = metrics_.CmdButtonHeight();
  for (QPushButton* b : {cmdStart_, cmdCancel_, cmdHelp_}) {
    b->setFont(buttonFont);
    b->resize(Px(bw), Px(bh));
  }

  QFont nameFont = font();
  nameFont.setBold(true);
  nameFont.setPointSize(metrics_.TitleFontSize() * 2 / 3);
  lblName_->setFont(nameFont);
  lblName_->setText(QString::fromStdString(entry.Caption()));
  const int nameLeft = kGap;
  // The label's wrapped height in pixels is turned back into twips, with 60 twips to spare and at
  // least 600; for example, 40 pixels at 15 twips per pixel gives 660 twips.
  const int nameHeight = std::max(600, lblName_->heightForWidth(Px(kNameWidth)) * tpp_ + 60);
  lblName_->setGeometry(Px(nameLeft), Px(kGap), Px(kNameWidth), Px(nameHeight));
  const int nameRight = nameLeft + kNameWidth;

  // A preview that fails to load is reported and cleared on the entry itself, so the check below
  // hides the preview area.
  if (!entry.Preview().empty() && !picPreview_->Load(entry.Preview())) {
    common::CurrentPrompts().ShowMessage(common::FormatMessage(msg::PreviewFailed, {entry.Preview()}),
                                         common::mb::Exclamation, common::ProgramTitle(common::CurrentProgram()));
    entry.SetPreview("");
  }
  int rowTop = kGap + nameHeight + kGap;
  if (entry.Preview().empty()) {
    picPreviewHost_->hide();
  } else {
    picPreviewHost_->setGeometry(Px(nameLeft), Px(rowTop), Px(kNameWidth), Px(kPreviewHeight));
    // Centred in the host area, at most its size.
    const QSize natural = picPreview_->NaturalSize();
    const QSize fit = natural.scaled(picPreviewHost_->size(), Qt::KeepAspectRatio);
    // Never enlarged: in the 400x240 host a 200x100 picture stays 200x100, while an 800x300 one
    // becomes 400x150.
    const QSize shown = natural.width() <= fit.width() && natural.height() <= fit.height() ? natural : fit;
    picPreview_->setGeometry((picPreviewHost_->width() - shown.width()) / 2,
                             (picPreviewHost_->height() - shown.height()) / 2, shown.width(), shown.height());
    picPreviewHost_->show();
    rowTop += kPreviewHeight + kGap;
  }

  // Buttons are right-aligned to the name's right edge: Help at the edge, then Cancel and Start to
  // its left, a gap apart. Without help, Cancel takes the edge. With a button width of 1200, Help
  // starts at 4920, Cancel at 3600 and Start at 2280 twips.
  int cancelRight = nameRight;
  const bool hasHelp = !entry.HelpFile().empty();
  cmdHelp_->setEnabled(hasHelp);
  cmdHelp_->setVisible(hasHelp);
  if (hasHelp) {
    cmdHelp_->move(Px(nameRight - bw), Px(rowTop));
    cancelRight = nameRight - bw - kGap;
  }
  cmdCancel_->move(Px(cancelRight - bw), Px(rowTop));
  cmdStart_->move(Px(cancelRight - bw - kGap - bw), Px(rowTop));
  setFixedSize(Px(nameRight + kGap), Px(rowTop + bh + kGap));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centred on the primary screen's available area.
    move(screen->availableGeometry().center() - rect().center());
  }
}

bool FormStartPart::Prompt(MenuItem& entry) {
  Prepare(entry);
  exec();
  return started_;
}

// The settings are written before accept, so they already exist when Prompt returns true.
void FormStartPart::Start() {
  if (entry_) {
    try {
      common::RegEntry reg;
      reg.OpenKey("USER_ZEP");
      // An empty value removes the setting, so the monitors fall back to their default folder.
      const std::pair<const char*, std::string> values[] = {{"ActiveHistoryDirectory", entry_->HistoryDir()},
                                                            {"ActiveHistoryTitle", entry_->HistoryTitle()}};
      for (const auto& [name, value] : values) {
        // Each value is handled on its own, so one that cannot be written or removed does not stop
        // the other.
        try {
          if (value.empty()) {
            reg.DeleteValue(name);
          } else {
            reg.SetString(name, value);
          }
        } catch (const std::exception&) {
        }
      }
    } catch (const std::exception&) {
      // The part starts anyway; the monitors then log to their default history.
    }
  }
  started_ = true;
  accept();
}

void FormStartPart::Cancel() {
  started_ = false;
  reject();
}

void FormStartPart::Help() {
  // Also covers a press before any Prepare, when entry_ is still null.
  if (entry_ && !entry_->HelpFile().empty()) {
    common::gui::ShowHelpFileTopic(this, entry_->HelpFile(), entry_->HelpTopic());
  }
}

}  // namespace zephra::shell
