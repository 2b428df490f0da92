/*
 * Helpers shared by the manager's dialogs. Dialogs give positions in twips and convert each one
 * with Px, place themselves with CentreOnScreen and build buttons with MakeButton. Key and focus
 * filters are event filters whose QObject parent is the line edit they watch, so they are deleted
 * along with it. PictureBox creates a picture-library component by name, loads the file into it,
 * has it draw into a white pixmap, scales that to fit the parent and centres itself there.
 */
#include "manager/windows/dialog_support.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "common/component_registry.h"
#include "common/gui/handle_table.h"
#include "common/gui/screen_res.h"
#include "common/string_res.h"
#include "graphics/graphics_components.h"
#include "graphics/metafile.h"
#include "graphics/picture_file.h"

namespace zephra::manager {

using common::Variant;

// Delegates to TwipsToPixels, and every dialog coordinate goes through it.
int Px(double twips) { return common::gui::TwipsToPixels(twips); }

void CentreOnScreen(QWidget* window) {
  // A window not yet placed on a screen falls back to the primary screen. With no screen at all,
  // the window is not moved.
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // The frame size includes the title bar but may be invalid before the window is shown, in which
  // case the client size is used. Example: an available area of 1920x1040 at (0,0) and a size of
  // 400x200 give (760,420), by integer division.
  const QSize size = window->frameSize().isValid() ? window->frameSize() : window->size();
  window->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // Without this, a button that gets the focus in a QDialog would become the default for Enter.
  // Only a button given setDefault answers Enter.
  b->setAutoDefault(false);
  return b;
}

namespace {

// Swallows a key press by returning true when the predicate refuses any character of its text.
// Every other event reaches the line edit unchanged.
class KeyFilter : public QObject {
 public:
  KeyFilter(QLineEdit* box, std::function<bool(QChar)> allowed) : QObject(box), box_(box), allowed_(std::move(allowed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != box_ || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Editing and moving keys carry no printable text and pass; so do shortcuts.
    if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    // One refused character drops the whole key press, not just that character.
    for (QChar c : text) {
      if (!allowed_(c)) {
        QApplication::beep();
        return true;
      }
    }
    return false;
  }

 private:
  QLineEdit* box_;
  std::function<bool(QChar)> allowed_;
};

// Selects the whole text each time the watched box gets the focus, and never consumes the event.
class FocusSelect : public QObject {
 public:
  explicit FocusSelect(QLineEdit* box) : QObject(box), box_(box) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_ && event->type() == QEvent::FocusIn) {
      // After the click that gave the focus has placed the caret.
      QTimer::singleShot(0, box_, [box = box_] { box->selectAll(); });
    }
    return false;
  }

 private:
  QLineEdit* box_;
};

}  // namespace

void InstallKeyFilter(QLineEdit* box, std::function<bool(QChar)> allowed) {
  box->installEventFilter(new KeyFilter(box, std::move(allowed)));
}

void InstallNumericFilter(QLineEdit* box, bool allowMinus, bool allowPoint) {
  // The typed character replaces any selection, so the minus and point tests look only at the text
  // outside the selection. Example: in "1.5" with ".5" selected, typing '.' leaves "1" outside and
  // is allowed.
  InstallKeyFilter(box, [box, allowMinus, allowPoint](QChar c) {
    // Only ASCII digits pass, although isDigit alone would also accept digits from other scripts.
    if (c.isDigit() && c.unicode() < 128) return true;
    QString outside = box->text();
    if (box->hasSelectedText()) outside.remove(box->selectionStart(), box->selectedText().size());
    if (c == '-') return allowMinus && box->cursorPosition() == 0 && !outside.contains('-');
    if (c == '.') return allowPoint && !outside.contains('.');
    return false;
  });
}

void SelectAllOnFocus(QLineEdit* box) { box->installEventFilter(new FocusSelect(box)); }

PictureBox::PictureBox(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignCenter); }

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QLabel::mouseDoubleClickEvent(event);
  emit doubleClicked();
}

void PictureBox::Centre() {
  if (!parentWidget()) return;
  const QRect area = parentWidget()->contentsRect();
  move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void PictureBox::Display(const std::string& path) {
  // Sizing the box to 0x0 makes an empty box take no room, and HasPicture then reports false.
  if (path.empty() || path.back() == '/' || path.back() == '\\') {
    path_.clear();
    clear();
    resize(0, 0);
    return;
  }
  QPixmap picture;
  // The file name alone decides whether the metafile component or the bitmap component is created.
  if (graphics::PictureKindForFileName(path) == graphics::PictureKind::Metafile) {
    auto object = common::CreateObject(graphics::kMetafileSource);
    object->CallByName("LoadFile", {Variant(path), Variant(int32_t{0})});
    // This default size is kept when the object is not a graphics::Metafile or reports a size
    // under 1 in either dimension.
    QSizeF size(160, 120);
    if (auto* metafile = dynamic_cast<graphics::Metafile*>(object.get())) {
      const QSizeF natural = metafile->Picture().Size96();
      if (natural.width() >= 1 && natural.height() >= 1) size = natural;
    }
    // Rounding and the floor of 1 keep the pixmap from being zero-sized; a width of 99.6, for
    // example, becomes 100.
    picture = QPixmap(std::max(1, static_cast<int>(std::lround(size.width()))), std::max(1, static_cast<int>(std::lround(size.height()))));
    // The white fill shows wherever the component's Draw leaves a pixel unpainted.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // The painter is declared before dc, so dc is destroyed first and the handle is released
    // before the painter ends.
    common::gui::ScopedPainterHandle dc(&painter);
    object->CallByName("Draw", {Variant(dc.handle()), Variant(int32_t{0}), Variant(int32_t{0}), Variant(int32_t(picture.width())),
                                Variant(int32_t(picture.height()))});
  } else {
    auto object = common::CreateObject(graphics::kBitmapSource);
    object->CallByName("LoadFile", {Variant(path), Variant(int32_t{0})});
    const int w = object->GetByName("Width").ToLong();
    const int h = object->GetByName("Height").ToLong();
    picture = QPixmap(std::max(1, w), std::max(1, h));
    picture.fill(Qt::white);
    QPainter painter(&picture);
    common::gui::ScopedPainterHandle dc(&painter);
    object->CallByName("Draw", {Variant(dc.handle()), Variant(int32_t{0}), Variant(int32_t{0})});
  }
  // A picture larger than its frame is shown whole, scaled down, rather than cut off.
  if (parentWidget()) {
    // Example: a parent with 200x150 contents gives room for 192x142, so a 384x200 picture is
    // scaled by the smaller factor, 0.5, to 192x100.
    const QSize room = parentWidget()->contentsRect().size() - QSize(8, 8);
    // A parent smaller than 8 pixels gives an invalid room, and the picture is then kept unscaled.
    if (room.isValid() && (picture.width() > room.width() || picture.height() > room.height())) {
      picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
  }
  setPixmap(picture);
  resize(picture.size());
  // The path is stored only after loading and drawing succeed, so an exception from the component
  // leaves path_ and the pixmap as they were.
  path_ = path;
  Centre();
}

}  // namespace zephra::manager
