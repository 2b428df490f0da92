#pragma once
// One picture button of the main menu: the entry it stands for, its picture (a bitmap or a
// metafile), and the button rectangle inside its cell. The collection holds the buttons of the
// menu on show, in entry order.

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zephra::graphics {
class Bitmap;
class Metafile;
}  // namespace zephra::graphics

namespace zephra::shell {

class MenuItem;
class MenuButton;

// A cell of the grid (picButton(i)): paints its button and remembers where the mouse was
// released, so a press on the cell's margin can be told from one on the button.
class MenuCell : public QWidget {
  Q_OBJECT
 public:
  MenuCell(int index, QWidget* parent);
  int Index() const { return index_; }
  void SetButton(MenuButton* button) { button_ = button; }
  void SetMarker(const QPixmap& marker, QPoint at) { marker_ = marker; markerAt_ = at; update(); }
  // The tag: the first four characters of the entry's type ("PART" or "MENU").
  QString Tag() const { return tag_; }
  void SetTag(QString tag) { tag_ = std::move(tag); }
  QPoint LastRelease() const { return lastRelease_; }

 signals:
  void clicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int index_;
  MenuButton* button_ = nullptr;
  QPixmap marker_;
  QPoint markerAt_;
  QString tag_;
  QPoint lastRelease_{-1, -1};
  bool pressed_ = false;
};

class MenuButton {
 public:
  MenuButton();
  ~MenuButton();
  MenuButton(const MenuButton&) = delete;
  MenuButton& operator=(const MenuButton&) = delete;

  // Loads the entry's picture; a missing or unreadable one is reported (message 30122) and the
  // entry's picture cleared in memory.
  void Initialize(MenuItem& item, MenuCell& cell);
  // Places the cell (pixels) and the button rectangle inside it (pixels).
  void Move(QRect cell, QRect button);
  void Paint(QPainter& painter) const;
  bool HitTest(int x, int y) const;
  QPoint GetPosition() const { return cell_ ? cell_->pos() : QPoint(); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);
  int Index() const { return cell_ ? cell_->Index() : 0; }
  MenuItem* Item() const { return item_; }
  MenuCell* Cell() const { return cell_; }
  QRect ButtonRect() const { return rect_; }
  bool HasBitmap() const { return static_cast<bool>(bitmap_); }
  bool HasMetafile() const { return static_cast<bool>(metafile_); }
  // Releases the picture and the cell.
  void Terminate();

 private:
  MenuCell* cell_ = nullptr;
  MenuItem* item_ = nullptr;
  std::string pictureFile_;
  std::shared_ptr<graphics::Bitmap> bitmap_;
  std::shared_ptr<graphics::Metafile> metafile_;
  // The metafile drawn at the rectangle and pixel ratio of the last paint.
  mutable QImage raster_;
  mutable QRectF rasterDest_;
  QRect rect_;
  bool enabled_ = true;
};

class MenuButtonCollection {
 public:
  void Initialize() { ClearAll(); }
  void Add(std::unique_ptr<MenuButton> button) { buttons_.push_back(std::move(button)); }
  MenuButton& Item(int position) const { return *buttons_.at(static_cast<size_t>(position - 1)); }
  int Count() const { return static_cast<int>(buttons_.size()); }
  void Remove(int position);
  void ClearAll();
  void SetEnabled(bool enabled);
  MenuButton* Find(int index) const;
  void Terminate();

 private:
  std::vector<std::unique_ptr<MenuButton>> buttons_;
};

}  // namespace zephra::shell
