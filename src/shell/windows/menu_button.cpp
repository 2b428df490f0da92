/*
 * Draws and hit-tests the picture buttons of the main menu. A MenuCell widget paints through its
 * MenuButton and emits clicked with its index when a left press is released inside it.
 * MenuButton::Initialize ties a MenuItem to a cell and loads the picture as a bitmap or a
 * metafile. Move places the cell and the button rectangle. Paint draws the frame, the picture and
 * the wrapped caption, keeping metafiles as rasters through PictureRaster. MenuButtonCollection
 * owns the buttons at 1-based positions.
 */
#include "shell/windows/menu_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "common/gui/color.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "common/text.h"
#include "graphics/bitmap.h"
#include "graphics/metafile.h"
#include "shell/menu/menu.h"
#include "shell/shell_messages.h"
#include "shell/windows/picture_raster.h"

namespace zephra::shell {

namespace {
constexpr uint32_t k3DHighlight = 0x80000014;
constexpr uint32_t kButtonShadow = 0x80000010;
constexpr uint32_t kButtonText = 0x80000012;
constexpr uint32_t kGrayText = 0x80000011;
}  // namespace

MenuCell::MenuCell(int index, QWidget* parent) : QWidget(parent), index_(index) {
  setObjectName(QStringLiteral("picButton_%1").arg(index));
  setAttribute(Qt::WA_Hover, false);
}

void MenuCell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (button_) button_->Paint(p);
  if (!marker_.isNull()) p.drawPixmap(markerAt_, marker_);
}

void MenuCell::mousePressEvent(QMouseEvent* event) {
  // Any other mouse button clears the flag, so a right press followed by a left release is not a
  // click.
  pressed_ = event->button() == Qt::LeftButton;
}

void MenuCell::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  lastRelease_ = event->position().toPoint();
  // A release outside the cell is no press of it, as for any button.
  if (rect().contains(lastRelease_)) emit clicked(index_);
}

MenuButton::MenuButton() = default;
MenuButton::~MenuButton() { Terminate(); }

void MenuButton::Initialize(MenuItem& item, MenuCell& cell) {
  item_ = &item;
  cell_ = &cell;
  cell.SetButton(this);
  pictureFile_ = item.Graphic();
  // No picture, or a name ending in a path separator such as "pics/", leaves the button without a
  // picture and shows no message.
  if (pictureFile_.empty() || pictureFile_.back() == '/' || pictureFile_.back() == '\\') return;
  bool loaded = false;
  if (common::FileExists(pictureFile_)) {
    const std::string upper = common::ToUpperAscii(pictureFile_);
    try {
      // The extension is compared case-insensitively: "x.bmp" loads as a bitmap, and every other
      // name loads as a metafile.
      if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".BMP") == 0) {
        auto bitmap = std::make_shared<graphics::Bitmap>();
        bitmap->LoadFile(pictureFile_, 0);
        bitmap_ = bitmap;
      } else {
        auto metafile = std::make_shared<graphics::Metafile>();
        metafile->LoadFile(pictureFile_, 0);
        metafile_ = metafile;
      }
      loaded = true;
    } catch (const std::exception&) {
      bitmap_.reset();
      metafile_.reset();
    }
  }
  // A missing file or a failed load is reported once; because the entry's graphic is cleared too,
  // a later Initialize of that entry returns early.
  if (!loaded) {
    common::CurrentPrompts().ShowMessage(common::FormatMessage(msg::PictureFailed, {pictureFile_}), common::mb::Exclamation,
                                         common::ProgramTitle(common::CurrentProgram()));
    item.SetGraphic("");
    pictureFile_.clear();
  }
}

void MenuButton::Move(QRect cell, QRect button) {
  // The button rectangle is in the cell's coordinates, since Paint draws with the cell's painter;
  // the cell's rectangle is in its parent's coordinates.
  rect_ = button;
  if (cell_) {
    cell_->setGeometry(cell);
    cell_->update();
  }
}

void MenuButton::Paint(QPainter& p) const {
  if (!item_ || rect_.isEmpty()) return;
  const QRect r = rect_;
  // Frame: light top and left, black right and bottom with a shadow line inside.
  p.setPen(common::gui::ToQColor(k3DHighlight));
  p.drawLine(r.left(), r.top(), r.right(), r.top());
  p.drawLine(r.left(), r.top(), r.left(), r.bottom());
  p.setPen(Qt::black);
  p.drawLine(r.right(), r.top(), r.right(), r.bottom());
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  p.setPen(common::gui::ToQColor(kButtonShadow));
  p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
  p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);

  // Without a picture its width counts as 8, which puts the caption 24 pixels in.
  int pictureWidth = 8;
  QRect pictureRect;
  if (bitmap_) {
    const int w = std::min(bitmap_->Width(), r.width());
    const int h = std::min(bitmap_->Height(), r.height());
    // A bitmap wider than the button is drawn from the left edge, and one taller than it from the
    // bottom. In a 60-high button, a 40-high bitmap sits at top + 10, while an 80-high one gives
    // top - 1, which the next line moves to top + 8.
    const bool wideCapped = bitmap_->Width() > r.width();
    const bool highCapped = bitmap_->Height() > r.height();
    pictureWidth = w;
    const int x = r.left() + (wideCapped ? 0 : 8);
    int y = highCapped ? r.bottom() - h : r.top() + (r.height() - h) / 2;
    if (y < r.top()) y = r.top() + 8;
    pictureRect = QRect(x, y, w, h);
    p.drawImage(pictureRect, bitmap_->Image());
  } else if (metafile_) {
    // The square is 16 pixels less than the button's height: a 64-high button gives a 48-pixel
    // square at left + 8, top + 8.
    const int side = std::max(0, r.height() - 16);
    pictureWidth = side;
    pictureRect = QRect(r.left() + 8, r.top() + (r.height() - side) / 2, side, side);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn into its square keeping its proportions, as a picture of a part should look.
    const QSizeF natural = metafile_->Picture().Size96();
    QRectF dest = pictureRect;
    if (!natural.isEmpty()) {
      const QSizeF fit = natural.scaled(pictureRect.size(), Qt::KeepAspectRatio);
      // A 2:1 picture in a 48-pixel square becomes 48x24, placed 12 pixels down.
      dest = QRectF(pictureRect.left() + (side - fit.width()) / 2, pictureRect.top() + (side - fit.height()) / 2,
                    fit.width(), fit.height());
    }
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The raster is used only while the painter merely translates; a scaled or rotated painter
    // plays the metafile directly.
    if (p.transform().type() <= QTransform::TxTranslate) {
      // Played once per size and kept as a raster, here and across starts.
      if (raster_.isNull() || rasterDest_ != dest || raster_.devicePixelRatio() != dpr) {
        raster_ = PictureRaster(pictureFile_, dest, dpr, [this, dest](QPainter& q) {
          q.setRenderHint(QPainter::Antialiasing);
          q.setRenderHint(QPainter::SmoothPixmapTransform);
          metafile_->Picture().Play(q, dest);
        });
        rasterDest_ = dest;
      }
      // PictureRaster's image covers dest.toAlignedRect(), so it is drawn at that rectangle's
      // corner.
      p.drawImage(dest.toAlignedRect().topLeft(), raster_);
    } else {
      metafile_->Picture().Play(p, dest);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
  }
  const int textLeft = r.left() + pictureWidth + 16;
  // This is the room right of the picture, less an 8-pixel right margin: a 300-wide button with a
  // 48-pixel picture leaves 228 pixels, starting 64 pixels in.
  const int textWidth = r.width() - 8 - (pictureWidth + 16);
  if (textWidth > 0) {
    p.setPen(common::gui::ToQColor(enabled_ ? kButtonText : kGrayText));
    p.setFont(cell_ ? cell_->font() : p.font());
    const QString caption = QString::fromStdString(item_->Caption());
    // Measured in a very tall box of the text width to get the wrapped height, which then centres
    // the caption vertically.
    const QRect bound = p.fontMetrics().boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, caption);
    const QRect textRect(textLeft, r.top() + (r.height() - bound.height()) / 2, textWidth, bound.height());
    p.drawText(textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, caption);
  }
}

bool MenuButton::HitTest(int x, int y) const {
  // The range runs one pixel past the right and bottom edges, and the test is always false while
  // the button is disabled.
  return enabled_ && x >= rect_.left() && x <= rect_.right() + 1 && y >= rect_.top() && y <= rect_.bottom() + 1;
}

void MenuButton::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (cell_) {
    cell_->setEnabled(enabled);
    cell_->update();
  }
}

// Tests the cell's own hidden flag, so a cell inside a hidden parent still counts as visible.
bool MenuButton::Visible() const { return cell_ && !cell_->isHidden(); }

void MenuButton::SetVisible(bool visible) {
  if (cell_) cell_->setVisible(visible);
}

void MenuButton::Terminate() {
  // A second call, such as the destructor's after ClearAll, only resets pointers that are already
  // null.
  bitmap_.reset();
  metafile_.reset();
  if (cell_) {
    cell_->SetButton(nullptr);
    cell_->hide();
    // The cell goes when the event loop comes back; its name goes now, so the cell of the same
    // entry in the menu shown next is the one found by it.
    cell_->setObjectName(QString());
    cell_->deleteLater();
    cell_ = nullptr;
  }
  item_ = nullptr;
}

void MenuButtonCollection::Remove(int position) {
  // Positions are 1-based, and one out of range is ignored; erasing destroys the button, whose
  // destructor terminates it.
  if (position < 1 || position > Count()) return;
  buttons_.erase(buttons_.begin() + (position - 1));
}

void MenuButtonCollection::ClearAll() {
  for (auto& b : buttons_) b->Terminate();
  buttons_.clear();
}

void MenuButtonCollection::SetEnabled(bool enabled) {
  for (auto& b : buttons_) b->SetEnabled(enabled);
}

// Looks up a button by its cell's index, not by position; a button without a cell has index 0.
MenuButton* MenuButtonCollection::Find(int index) const {
  for (const auto& b : buttons_) {
    if (b->Index() == index) return b.get();
  }
  return nullptr;
}

void MenuButtonCollection::Terminate() {
  try {
    ClearAll();
  } catch (...) {
  }
}

}  // namespace zephra::shell
