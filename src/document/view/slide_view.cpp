/*
 * Draws a slide's background picture, title, leader lines and icon panels in Qt widgets, and
 * handles dragging icon panels and leader end points. SlideHost paints the slide area and forwards
 * its mouse input to SlideView. Each IconWindow child paints one icon panel through SlideView, and
 * DragOverlay draws the drag outline on top. SlideView holds the slide, the loaded picture object
 * and the picture rectangle in host units (pixels times units per pixel). It converts between
 * those units, a 0..1000 host grid for icon positions and a 0..1000 picture grid for leader ends.
 * IconViewCollection owns one IconView per shown icon, matched to its window by index, and edits
 * are reported to the owner through SignalFileChanged.
 */
#include "slide_view.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "common/component_registry.h"
#include "common/gui/color.h"
#include "common/gui/handle_table.h"
#include "common/gui/screen_res.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "common/program.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "common/text.h"

namespace zephra::document {

using common::Variant;
using common::gui::ToQColor;

namespace {

// Half-width in pixels of the square around a leader end that TagHitTest accepts; 3 gives a
// 7-pixel target.
constexpr int kHitPixels = 3;

// std::lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int32_t Round(double v) { return static_cast<int32_t>(std::lround(v)); }

// Every button except the right one is reported as the left button, including Qt::NoButton on
// plain moves.
int ButtonOf(Qt::MouseButton b) { return b == Qt::RightButton ? kRightButton : kLeftButton; }

// Title prompt of the program: the editor's or the monitor's numbers.
int32_t TitlePrompt() { return common::CurrentProgram() == common::ProgramKind::Editor ? 31218 : 30128; }
int32_t TitleCaption() { return common::CurrentProgram() == common::ProgramKind::Editor ? 31219 : 30129; }

enum class PictureKind { None, Bitmap, Metafile };

// The object a picture file is shown with, by its name: metafiles (and SVG drawings) scale,
// bitmaps (and the common raster formats) are copied unscaled.
PictureKind KindOfPicture(const std::string& file) {
  // The extension is searched for anywhere after the first character, not only at the end.
  // Metafile names are tested first, so "A.BMP.SVG" counts as a metafile and a bare ".PNG" as
  // none.
  const std::string upper = common::ToUpperAscii(file);
  auto has = [&](const char* ext) {
    const size_t pos = upper.find(ext, 1);
    return pos != std::string::npos && pos > 0;
  };
  if (has(".WMF") || has(".EMF") || has(".SVG")) return PictureKind::Metafile;
  if (has(".BMP") || has(".PNG") || has(".JPG") || has(".JPEG") || has(".GIF")) return PictureKind::Bitmap;
  return PictureKind::None;
}

}  // namespace

// ---- windows ---------------------------------------------------------------------------------

QWidget* SimpleSlideViewOwner::CreateIcon() {
  // Windows get increasing indexes and stay hidden until an IconView shows them; the index routes
  // their paint and mouse calls back to the matching view.
  auto* w = new IconWindow(nextIndex_++, host_);
  w->hide();
  return w;
}

SlideHost::SlideHost(QWidget* parent) : QWidget(parent) {
  setObjectName("picMainRegion");
  // The palette's Window colour is the slide's back colour, set by SetSlide and SetBackColor;
  // auto-fill paints it as the background.
  setAutoFillBackground(true);
  // Tracking delivers moves with no button pressed, so HostMouseMove can switch the cursor near
  // leader end points.
  setMouseTracking(true);
}

void SlideHost::paintEvent(QPaintEvent*) {
  // Events are ignored until a SlideView attaches through SetView, and again after its destructor
  // detaches it.
  if (!view_) return;
  QPainter p(this);
  view_->HostPaint(p);
}

void SlideHost::resizeEvent(QResizeEvent*) {
  if (view_) view_->HostResize();
}

void SlideHost::mousePressEvent(QMouseEvent* e) {
  if (!view_) return;
  // Pixel positions become host units by multiplying by the units per pixel: x 10 at 15 units per
  // pixel arrives as 150.
  const QPoint pos = e->position().toPoint();
  // A press that no leader takes goes on to the owner window.
  if (!view_->HostMouseDown(ButtonOf(e->button()), static_cast<int>(e->modifiers()),
                            pos.x() * view_->UnitsPerPixelX(), pos.y() * view_->UnitsPerPixelY())) {
    e->ignore();
  }
}

void SlideHost::mouseMoveEvent(QMouseEvent* e) {
  if (!view_) return;
  const QPoint pos = e->position().toPoint();
  view_->HostMouseMove(ButtonOf(e->button()), static_cast<int>(e->modifiers()),
                       pos.x() * view_->UnitsPerPixelX(), pos.y() * view_->UnitsPerPixelY());
}

void SlideHost::mouseReleaseEvent(QMouseEvent* e) {
  if (!view_) return;
  const QPoint pos = e->position().toPoint();
  view_->HostMouseUp(ButtonOf(e->button()), static_cast<int>(e->modifiers()),
                     pos.x() * view_->UnitsPerPixelX(), pos.y() * view_->UnitsPerPixelY());
}

IconWindow::IconWindow(int index, QWidget* host) : QWidget(host), index_(index) {
  // index_ goes with every paint and mouse call, so SlideView can find the IconView that owns this
  // window.
  setObjectName(QString("picIconView_%1").arg(index));
}

void IconWindow::paintEvent(QPaintEvent*) {
  if (!view_) return;
  QPainter p(this);
  view_->ViewPaint(index_, p);
}

void IconWindow::mousePressEvent(QMouseEvent* e) {
  if (!view_) return;
  const QPoint pos = e->position().toPoint();
  // These coordinates are relative to this window; SlideView adds the window's position to turn
  // them into host units.
  view_->ViewMouseDown(index_, ButtonOf(e->button()), static_cast<int>(e->modifiers()),
                       pos.x() * view_->UnitsPerPixelX(), pos.y() * view_->UnitsPerPixelY());
}

void IconWindow::mouseMoveEvent(QMouseEvent* e) {
  if (!view_) return;
  const QPoint pos = e->position().toPoint();
  view_->ViewMouseMove(index_, ButtonOf(e->button()), static_cast<int>(e->modifiers()),
                       pos.x() * view_->UnitsPerPixelX(), pos.y() * view_->UnitsPerPixelY());
}

void IconWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (!view_) return;
  const QPoint pos = e->position().toPoint();
  view_->ViewMouseUp(index_, ButtonOf(e->button()), static_cast<int>(e->modifiers()),
                     pos.x() * view_->UnitsPerPixelX(), pos.y() * view_->UnitsPerPixelY());
}

DragOverlay::DragOverlay(QWidget* host) : QWidget(host) {
  setObjectName("picDragOverlay");
  // The overlay never takes mouse input, so moves and releases during a drag still reach the
  // widgets beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // With no system background, only the frame or square is painted and the slide shows through.
  setAttribute(Qt::WA_NoSystemBackground);
  setGeometry(host->rect());
  hide();
}

void DragOverlay::ShowFrame(const QRect& rect) {
  frame_ = rect;
  square_ = QRect();
  // Geometry is reset to the host's rectangle on every show, and raise puts the overlay above the
  // icon windows that share the host.
  setGeometry(parentWidget()->rect());
  show();
  raise();
  update();
}

void DragOverlay::ShowSquare(const QPoint& centre) {
  // A 3-by-3 square centred on the point: centre (50, 40) fills x 49..51 and y 39..41.
  square_ = QRect(centre.x() - 1, centre.y() - 1, 3, 3);
  frame_ = QRect();
  setGeometry(parentWidget()->rect());
  show();
  raise();
  update();
}

void DragOverlay::Clear() {
  frame_ = QRect();
  square_ = QRect();
  hide();
}

void DragOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QBrush hatch(Qt::black, Qt::Dense4Pattern);
  if (!frame_.isNull()) {
    // A frame 4 pixels wide, hatched so it shows on any background.
    const QRect r = frame_;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 4), hatch);
    // QRect::bottom() is top + height - 1, so starting at bottom() - 3 makes this band the last 4
    // rows; the right band at right() - 3 works the same way.
    p.fillRect(QRect(r.left(), r.bottom() - 3, r.width(), 4), hatch);
    p.fillRect(QRect(r.left(), r.top(), 4, r.height()), hatch);
    p.fillRect(QRect(r.right() - 3, r.top(), 4, r.height()), hatch);
  }
  if (!square_.isNull()) p.fillRect(square_, Qt::black);
}

// ---- slide view ------------------------------------------------------------------------------

SlideView::SlideView() : views_(std::make_unique<IconViewCollection>(*this)) {}

SlideView::~SlideView() {
  // Views are cleared first because their destructors hide or delete their windows; then the host
  // is detached so later events no longer reach this object.
  views_->Clear();
  if (host_) host_->SetView(nullptr);
}

void SlideView::Initialize(SlideViewOwner* owner, SlideHost* host, std::vector<QPixmap> symbolImages,
                           std::vector<QPixmap> kindImages) {
  owner_ = owner;
  host_ = host;
  symbols_ = std::move(symbolImages);
  kinds_ = std::move(kindImages);
  locked_ = false;
  // Only these four state colours get defaults here; the Plus and Minus colours keep what they
  // held until ApplyMonitorColors sets all eight.
  ColorOK = 0x00FF00;
  ColorWarning = 0x00FFFF;
  ColorError = 0x0000FF;
  ColorEmpty = 0xFFFF00;
  // Host units start as twips per pixel on both axes; SetUnitsPerPixel can change them later.
  tppX_ = tppY_ = common::gui::TwipsPerPixel();
  if (host_) {
    host_->SetView(this);
    // The overlay is a child of the host, so Qt destroys it together with the host widget.
    overlay_ = new DragOverlay(host_);
  }
  ComputePictureRect();
}

void SlideView::SetUnitsPerPixel(int32_t x, int32_t y) {
  // Values below 1 are raised to 1, which keeps ToPixelsX and ToPixelsY from dividing by zero.
  tppX_ = std::max(1, x);
  tppY_ = std::max(1, y);
  ComputePictureRect();
  for (const auto& v : *views_) v->Reposition();
}

// Host size in units is pixels times units per pixel: 600 pixels at 15 gives 9000. It is 0 without
// a host.
int32_t SlideView::HostWidth() const { return host_ ? host_->width() * tppX_ : 0; }
int32_t SlideView::HostHeight() const { return host_ ? host_->height() * tppY_ : 0; }
int SlideView::ToPixelsX(int32_t units) const { return Round(static_cast<double>(units) / tppX_); }
int SlideView::ToPixelsY(int32_t units) const { return Round(static_cast<double>(units) / tppY_); }

void SlideView::SetSlide(std::shared_ptr<Slide> slide) {
  // leaderDrag_ points into views_, so it is cleared before the views are destroyed.
  leaderDrag_ = nullptr;
  views_->Clear();
  ReleasePicture();
  slide_ = std::move(slide);
  if (!slide_) {
    ComputePictureRect();
    HostRefresh();
    return;
  }
  int32_t shown = 0;
  for (const auto& icon : slide_->Icons()) {
    // Only the first kMaxIconWindows icons get views; the rest stay in the slide but are not
    // shown.
    if (++shown > kMaxIconWindows) break;
    AddView(icon);
  }
  // The picture is loaded on the next HostPaint, not here.
  pictureNeedsLoading_ = true;
  if (host_) {
    QPalette pal = host_->palette();
    pal.setColor(QPalette::Window, ToQColor(static_cast<uint32_t>(slide_->BackColor())));
    host_->setPalette(pal);
  }
  ComputePictureRect();
  HostRefresh();
}

void SlideView::AddView(const std::shared_ptr<Icon>& icon) {
  // The owner hands out the icon's window; an owner that fails leaves the icon without a view.
  QWidget* window = nullptr;
  try {
    window = owner_ ? owner_->CreateIcon() : nullptr;
  } catch (...) {
    window = nullptr;
  }
  if (window) views_->Add(icon, window);
}

void SlideView::UpdateSlide() {
  ComputePictureRect();
  HostRefresh();
}

std::string SlideView::BackgroundPicture() const { return slide_ ? slide_->PictureFile() : std::string(); }

void SlideView::SetBackgroundPicture(const std::string& path) {
  if (!slide_) return;
  // The old picture object is released and loading is deferred to the next paint. ForceRepaint
  // triggers that paint and also redraws every icon window.
  slide_->SetPictureFile(path);
  ReleasePicture();
  pictureNeedsLoading_ = true;
  ComputePictureRect();
  ForceRepaint();
  SignalFileChanged();
}

void SlideView::ReloadPicture() {
  ReleasePicture();
  pictureNeedsLoading_ = true;
  ForceRepaint();
}

void SlideView::ClearPicture() {
  ReleasePicture();
  HostRefresh();
}

void SlideView::SetPicturePosition(int16_t& l, int16_t& t, int16_t& w, int16_t& h) {
  // Position and size are percents of the host. Size is clamped to 1..100 and the corner is kept
  // inside, so w 60 with l 70 becomes l 40. The clamped values are written back to the caller even
  // when there is no slide.
  w = std::clamp<int16_t>(w, 1, 100);
  h = std::clamp<int16_t>(h, 1, 100);
  l = std::max<int16_t>(l, 0);
  t = std::max<int16_t>(t, 0);
  l = std::min<int16_t>(l, static_cast<int16_t>(100 - w));
  t = std::min<int16_t>(t, static_cast<int16_t>(100 - h));
  if (!slide_) return;
  slide_->SetPicturePosition(l, t, w, h);
  ComputePictureRect();
  ForceRepaint();
  SignalFileChanged();
}

void SlideView::GetPicturePosition(int16_t& l, int16_t& t, int16_t& w, int16_t& h) const {
  if (slide_) slide_->GetPicturePosition(l, t, w, h);
}

void SlideView::UpdateTitle() {
  if (!slide_) return;
  // The dialog opens with the current name; when InputBox returns no value, the name becomes
  // empty.
  auto answer = common::CurrentPrompts().InputBox(common::GetMessage(TitlePrompt()),
                                                  common::GetMessage(TitleCaption()), slide_->Name());
  slide_->SetName(answer.value_or(""));
  HostRefresh();
  SignalFileChanged();
}

void SlideView::SetBackColor(int32_t color) {
  if (!slide_) return;
  slide_->SetBackColor(color);
  if (host_) {
    QPalette pal = host_->palette();
    pal.setColor(QPalette::Window, ToQColor(static_cast<uint32_t>(color)));
    host_->setPalette(pal);
  }
  HostRefresh();
  SignalFileChanged();
}

void SlideView::AddIcon(const Icon* definition) {
  if (!slide_) return;
  // The icon is added to the slide first, optionally filled from definition, and then gets its
  // window through AddView.
  std::shared_ptr<Icon> icon = slide_->Icons().Add();
  if (definition) definition->Copy(*icon);
  AddView(icon);
  HostRefresh();
  SignalFileChanged();
}

void SlideView::TestRepaint() {
  // Each view repaints only if its icon's version differs from the one it last painted.
  for (const auto& v : *views_) v->TestRepaint();
}

void SlideView::ForceRepaint() {
  HostRefresh();
  for (const auto& v : *views_) v->ForceRepaint();
}

// -1 maps to the fixed 0xFFFFFF, 1 to 7 to the configured colours, and 0 or any other state to
// ColorEmpty.
int32_t SlideView::StateColor(int32_t state) const {
  switch (state) {
    case -1: return 0xFFFFFF;
    case 1: return ColorOK;
    case 2: return ColorWarning;
    case 3: return ColorWarningPlus;
    case 4: return ColorWarningMinus;
    case 5: return ColorError;
    case 6: return ColorErrorPlus;
    case 7: return ColorErrorMinus;
    default: return ColorEmpty;
  }
}

// The share of the host width the picture takes: pw_ 4500 in a 9000-unit host gives 0.5. It is 0
// when the host has no width.
double SlideView::CurrentWidthRatio() const {
  const int32_t w = HostWidth();
  return w ? static_cast<double>(pw_) / w : 0.0;
}

double SlideView::CurrentHeightRatio() const {
  const int32_t h = HostHeight();
  return h ? static_cast<double>(ph_) / h : 0.0;
}

void SlideView::HostRefresh() {
  if (host_) host_->update();
}

void SlideView::PictureRect(int32_t& x0, int32_t& y0, int32_t& pw, int32_t& ph) const {
  x0 = x0_, y0 = y0_, pw = pw_, ph = ph_;
}

// Without a picture object, or for a metafile, the slide's percents give size and offset directly:
// l 10 and w 50 in a 9000-unit host give x0 900 and pw 4500. A bitmap keeps its own size, and the
// percents place it in the space left over: a 3000-unit bitmap with l 50 gets x0 (9000 - 3000) *
// 50 / 100 = 3000.
void SlideView::ComputePictureRect() {
  const int32_t W = HostWidth();
  const int32_t H = HostHeight();
  if (!slide_) {
    x0_ = 0, y0_ = 0, pw_ = W, ph_ = H;
    return;
  }
  int16_t l, t, w, h;
  slide_->GetPicturePosition(l, t, w, h);
  if (!HasPictureObject()) {
    x0_ = Round(l * W / 100.0);
    y0_ = Round(t * H / 100.0);
    pw_ = Round(w * W / 100.0);
    ph_ = Round(h * H / 100.0);
    return;
  }
  if (bitmap_) {
    try {
      pw_ = bitmap_->GetByName("Width").ToLong() * tppX_;
      ph_ = bitmap_->GetByName("Height").ToLong() * tppY_;
    } catch (...) {
      // A bitmap whose size cannot be read gets a zero size, and ConvertHostToPicture then maps
      // every point to 0.
      pw_ = ph_ = 0;
    }
  } else {
    pw_ = Round(w * W / 100.0);
    ph_ = Round(h * H / 100.0);
  }
  x0_ = Round(l * (W - pw_) / 100.0);
  y0_ = Round(t * (H - ph_) / 100.0);
}

void SlideView::ReleasePicture() {
  // Both objects are told to release their files. Errors from ReleaseFile are ignored, and the
  // pointer is reset either way.
  for (auto* object : {&bitmap_, &metafile_}) {
    if (*object) {
      try {
        (*object)->CallByName("ReleaseFile");
      } catch (...) {
      }
      object->reset();
    }
  }
}

void SlideView::LoadPicture() {
  // The flag is cleared first, so a picture that fails to load is not retried on each paint. It is
  // tried again only after SetSlide, SetBackgroundPicture or ReloadPicture sets the flag.
  pictureNeedsLoading_ = false;
  ReleasePicture();
  if (!slide_) return;
  const std::string file = slide_->PictureFile();
  const PictureKind kind = KindOfPicture(file);
  if (kind == PictureKind::None) {
    ComputePictureRect();
    return;
  }
  try {
    // The object is stored only after LoadFile succeeds, so a failure leaves both bitmap_ and
    // metafile_ empty after the earlier release.
    auto object = common::CreateObject(kind == PictureKind::Metafile ? "VRDGraphics.Metafile" : "VRDGraphics.Bitmap");
    object->CallByName("LoadFile", {Variant(file), Variant(int32_t{0})});
    (kind == PictureKind::Metafile ? metafile_ : bitmap_) = std::move(object);
  } catch (...) {
    // A missing or unreadable picture leaves the area without one.
  }
  ComputePictureRect();
}

void SlideView::ConvertVirtualHostToHost(int32_t& x, int32_t& y) const {
  // Icon positions are stored on a 0..1000 grid over the whole host: 500 in a 9000-unit host is
  // 4500 units.
  x = Round(static_cast<double>(x) * HostWidth() / 1000.0);
  y = Round(static_cast<double>(y) * HostHeight() / 1000.0);
}

void SlideView::ConvertHostToVirtualHost(int32_t& x, int32_t& y) const {
  const int32_t W = HostWidth(), H = HostHeight();
  // This is the rounded inverse, giving 0 on an axis where the host has no size.
  x = W ? Round(static_cast<double>(x) * 1000.0 / W) : 0;
  y = H ? Round(static_cast<double>(y) * 1000.0 / H) : 0;
}

void SlideView::ConvertPictureToHost(int32_t& x, int32_t& y) const {
  // Leader ends are stored on a 0..1000 grid over the picture rectangle: x 250 with x0_ 900 and
  // pw_ 4500 gives 2025.
  x = Round(x0_ + pw_ * static_cast<double>(x) / 1000.0);
  y = Round(y0_ + ph_ * static_cast<double>(y) / 1000.0);
}

void SlideView::ConvertHostToPicture(int32_t& x, int32_t& y) const {
  // Points outside the picture are clamped to 0 or 1000, and a zero-sized picture maps everything
  // to 0.
  x = pw_ ? std::clamp(Round((x - x0_) * 1000.0 / pw_), 0, 1000) : 0;
  y = ph_ ? std::clamp(Round((y - y0_) * 1000.0 / ph_), 0, 1000) : 0;
}

void SlideView::ConvertHostToScreen(int32_t& x, int32_t& y) const {
  // Host units go to host pixels first, then to global screen pixels.
  QPoint p(ToPixelsX(x), ToPixelsY(y));
  if (host_) p = host_->mapToGlobal(p);
  x = p.x();
  y = p.y();
}

const QPixmap* SlideView::GetImage(int32_t n) const {
  // Symbol numbers are 1-based. An out-of-range number, or an image that failed to load, falls
  // back to the first image, or to null when the list is empty.
  if (n >= 1 && n <= static_cast<int32_t>(symbols_.size()) && !symbols_[static_cast<size_t>(n - 1)].isNull()) {
    return &symbols_[static_cast<size_t>(n - 1)];
  }
  return symbols_.empty() ? nullptr : &symbols_.front();
}

const QPixmap* SlideView::GetTypeImage(int16_t column, bool isLimit, bool isAverage) const {
  // Column c normally uses kind image c + 1, and a limit tolerance uses c + 7, so column 2 with a
  // limit gives 9. An average in column 4 uses image 14 whether or not it is a limit. A missing
  // image falls back to the 13th symbol image.
  int n = column + 1;
  if (isLimit) n = column + 7;
  if (isAverage && column == 4) n = 14;
  if (n >= 1 && n <= static_cast<int>(kinds_.size()) && !kinds_[static_cast<size_t>(n - 1)].isNull()) {
    return &kinds_[static_cast<size_t>(n - 1)];
  }
  return symbols_.size() >= 13 ? &symbols_[12] : nullptr;
}

void SlideView::HostPaint(QPainter& painter) {
  ++hostPaints_;
  if (!slide_) return;
  try {
    // A throw while loading or drawing skips only the picture; the title and leader lines still
    // paint.
    if (pictureNeedsLoading_) LoadPicture();
    common::gui::ScopedPainterHandle dc(&painter);
    if (metafile_) {
      // The metafile is scaled into the picture rectangle, while the bitmap is drawn at its own
      // size from the rectangle's corner. Both get pixel coordinates and a device handle wrapped
      // around the painter.
      metafile_->CallByName("Draw", {Variant(dc.handle()), Variant(ToPixelsX(x0_)), Variant(ToPixelsY(y0_)),
                                     Variant(ToPixelsX(pw_)), Variant(ToPixelsY(ph_))});
    } else if (bitmap_) {
      bitmap_->CallByName("Draw", {Variant(dc.handle()), Variant(ToPixelsX(x0_)), Variant(ToPixelsY(y0_))});
    }
  } catch (...) {
  }
  painter.save();
  painter.setPen(host_ ? host_->palette().color(QPalette::WindowText) : Qt::black);
  painter.setFont(host_ ? host_->font() : painter.font());
  // The slide name is written at the top left, inset 2 pixels.
  const QRect area = host_ ? host_->rect().adjusted(2, 2, 0, 0) : QRect();
  painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(slide_->Name()));
  painter.restore();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Leader lines are drawn on the host itself, so the icon windows, being child widgets, paint
  // over them.
  for (const auto& v : *views_) {
    if (v->GetIcon()->DrawLeader()) v->PaintTagLine(painter);
  }
  painter.restore();
}

void SlideView::HostResize() {
  ComputePictureRect();
  if (overlay_ && host_) overlay_->setGeometry(host_->rect());
  for (const auto& v : *views_) v->Reposition();
}

bool SlideView::HostMouseDown(int button, int, int32_t x, int32_t y) {
  // With no slide, or when locked, the press is consumed. A false result means no leader end was
  // hit, and the press is left for the parent.
  if (!slide_ || locked_) return true;
  for (const auto& v : *views_) {
    if (v->TagHitTest(x, y)) {
      leaderDrag_ = v.get();
      v->StartTagDrag(x, y);
      return true;
    }
  }
  (void)button;
  return false;
}

void SlideView::HostMouseMove(int button, int shift, int32_t x, int32_t y) {
  if (!slide_ || locked_) return;
  // During a leader drag, every move goes to the dragging view. Otherwise the cursor becomes a
  // cross over any leader end point.
  if (leaderDrag_) {
    leaderDrag_->MouseMove(button, shift, x, y);
    return;
  }
  bool near = false;
  for (const auto& v : *views_) {
    if (v->TagHitTest(x, y)) {
      near = true;
      break;
    }
  }
  if (host_) host_->setCursor(near ? Qt::CrossCursor : Qt::ArrowCursor);
}

void SlideView::HostMouseUp(int button, int shift, int32_t x, int32_t y) {
  if (!slide_ || !leaderDrag_) return;
  // leaderDrag_ is cleared before the view handles the release, so later moves count as hovering
  // again.
  IconView* view = leaderDrag_;
  leaderDrag_ = nullptr;
  view->MouseUp(button, shift, x, y);
}

void SlideView::ViewPaint(int index, QPainter& painter) {
  if (!slide_) return;
  // index is the window's index, not the view's position in the collection.
  if (IconView* v = views_->Find(index)) v->Paint(painter);
}

// Icon windows report their own coordinates; the views work in host units.
void SlideView::ViewMouseDown(int index, int button, int shift, int32_t x, int32_t y) {
  if (!slide_) return;
  if (IconView* v = views_->Find(index)) {
    // Window-local units become host units by adding the window's position: x 150 in a window at
    // pixel 40, with 15 units per pixel, gives 150 + 600 = 750.
    v->MouseDown(button, shift, x + v->Window()->x() * tppX_, y + v->Window()->y() * tppY_);
  }
}

void SlideView::ViewMouseMove(int index, int button, int shift, int32_t x, int32_t y) {
  if (!slide_) return;
  if (IconView* v = views_->Find(index)) {
    v->MouseMove(button, shift, x + v->Window()->x() * tppX_, y + v->Window()->y() * tppY_);
  }
}

void SlideView::ViewMouseUp(int index, int button, int shift, int32_t x, int32_t y) {
  if (!slide_) return;
  if (IconView* v = views_->Find(index)) {
    v->MouseUp(button, shift, x + v->Window()->x() * tppX_, y + v->Window()->y() * tppY_);
  }
}

void SlideView::DrawTagLine(QPainter& painter, IconView& view, int32_t picX, int32_t picY, int16_t bend,
                            bool vertical, int32_t color) {
  QWidget* w = view.Window();
  if (!w) return;
  // The line starts at the centre of the icon's window, in host pixels, and ends at the leader
  // point mapped from the picture grid.
  const QPointF c(w->x() + w->width() / 2.0, w->y() + w->height() / 2.0);
  int32_t px = picX, py = picY;
  ConvertPictureToHost(px, py);
  const QPointF target(ToPixelsX(px), ToPixelsY(py));
  painter.setPen(QPen(ToQColor(static_cast<uint32_t>(color)), 2));
  if (bend == 0) {
    painter.drawLine(c, target);
    return;
  }
  // bend is the percent of the way from the centre towards the target along one axis. Vertical,
  // with centre y 100, target y 300 and bend 50, the corner is at (centre x, 200), and a second
  // segment runs on to the target.
  const QPointF corner = vertical ? QPointF(c.x(), c.y() - (c.y() - target.y()) * bend / 100.0)
                                  : QPointF(c.x() - (c.x() - target.x()) * bend / 100.0, c.y());
  painter.drawLine(c, corner);
  painter.drawLine(corner, target);
}

void SlideView::SignalIcon(IconView& view) {
  // Exceptions from the owner are swallowed, so the click or edit that triggered the signal still
  // completes.
  try {
    if (owner_) owner_->SignalIcon(view);
  } catch (...) {
  }
}

void SlideView::SignalFileChanged() {
  try {
    if (owner_) owner_->SignalFileChanged();
  } catch (...) {
  }
}

// ---- icon views ------------------------------------------------------------------------------

IconView::IconView(SlideView& view, std::shared_ptr<Icon> icon, QWidget* window)
    : view_(&view), icon_(std::move(icon)), window_(window) {
  // A window that is not an IconWindow gets no back pointer, so it neither paints the panel nor
  // reports mouse input.
  if (auto* iw = qobject_cast<IconWindow*>(window)) iw->SetView(&view);
  // The window is styled, sized and placed before it is shown.
  UpdateProperties();
  if (window_) window_->show();
}

IconView::~IconView() {
  if (!window_) return;
  // Window 0 of an owner's array stays (hidden); the others go.
  if (Index() == 0) {
    window_->hide();
  } else {
    window_->hide();
    window_->deleteLater();
  }
}

int IconView::Index() const {
  if (auto* iw = qobject_cast<IconWindow*>(window_.data())) return iw->Index();
  // A window that is not an IconWindow gives its index through an "index" property, and no window
  // gives -1.
  return window_ ? window_->property("index").toInt() : -1;
}

void IconView::SetName(const std::string& name) {
  icon_->SetName(name);
  UpdateProperties();
  view_->SignalFileChanged();
}

QFont IconView::IconFont() const {
  QFont f(QString::fromStdString(icon_->FontName()));
  // The font size is at least 1 point.
  f.setPointSize(std::max<int>(1, icon_->FontSize()));
  f.setBold(icon_->FontBold());
  return f;
}

// Rows are at least 16 pixels high, the size the state images are drawn at.
int IconView::RowHeight() const { return std::max(16, QFontMetrics(IconFont()).height()); }

QSize IconView::WindowSize() const {
  const QFontMetrics fm(IconFont());
  const int nameWidth = fm.horizontalAdvance(QString::fromStdString(icon_->Name()));
  const int rowHeight = RowHeight();
  const int count = icon_->Values().Count();
  if (count == 0) return QSize(nameWidth + 10, rowHeight + 6);
  // Value panels are wide enough for DisplayDigits + 4 zeros plus 42 pixels, or for the name if
  // that is wider. The height is one row per value, plus the name row, plus 8: 3 values with
  // 16-pixel rows give 72.
  const int digitsWidth = fm.horizontalAdvance(QString(icon_->DisplayDigits() + 4, '0')) + 42;
  return QSize(std::max(nameWidth + 10, digitsWidth), (count + 1) * rowHeight + 8);
}

void IconView::UpdateProperties() {
  if (!window_) return;
  // Each step is tried on its own, so a failure in one still lets the others and the repaint run.
  try {
    window_->setFont(IconFont());
    QPalette pal = window_->palette();
    pal.setColor(QPalette::WindowText, ToQColor(static_cast<uint32_t>(icon_->FontColor())));
    pal.setColor(QPalette::Window, ToQColor(static_cast<uint32_t>(icon_->NameColor())));
    window_->setPalette(pal);
  } catch (...) {
  }
  try {
    window_->resize(WindowSize());
  } catch (...) {
  }
  try {
    Reposition();
  } catch (...) {
  }
  ForceRepaint();
}

void IconView::SetPosition(int32_t l, int32_t t) {
  // The change is reported only when the position actually differs, but the window is placed again
  // either way.
  if (l != icon_->Left() || t != icon_->Top()) {
    icon_->SetLeft(l);
    icon_->SetTop(t);
    view_->SignalFileChanged();
  }
  Reposition();
}

void IconView::GetPosition(int32_t& l, int32_t& t) const {
  l = icon_->Left();
  t = icon_->Top();
}

void IconView::Reposition() {
  if (!window_) return;
  int32_t x = icon_->Left(), y = icon_->Top();
  view_->ConvertVirtualHostToHost(x, y);
  // The stored 0..1000 position goes to host units, then to pixels, so the window follows host
  // resizes.
  window_->move(view_->ToPixelsX(x), view_->ToPixelsY(y));
}

void IconView::TestRepaint() {
  // The version is compared with the one recorded at the end of the last Paint.
  if (icon_->Version() != paintedVersion_) ForceRepaint();
}

void IconView::ForceRepaint() {
  if (window_) window_->update();
}

void IconView::RefreshView() { ForceRepaint(); }

std::string IconView::ValueText(const Value& value) const {
  // Monitor mode shows the value's evaluated text, passed through FormatFixed when it parses as a
  // number. Editor mode formats the number of the value's column. Either way the text is
  // left-padded to digits + 4 characters: 2 digits and "3.14" give "  3.14".
  const int digits = std::max<int>(0, icon_->DisplayDigits());
  std::string text;
  if (view_->MonitorTexts()) {
    text = value.DisplayText();
    if (auto number = common::ParseNumber(text)) text = common::FormatFixed(*number, digits);
  } else {
    text = common::FormatFixed(value.ColumnNumber(value.Column()), digits);
  }
  const size_t width = static_cast<size_t>(digits + 4);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

void IconView::Paint(QPainter& p) {
  ++paints_;
  if (!window_) return;
  const int bw = window_->width();
  const int bh = window_->height();
  const int rowHeight = RowHeight();
  const QColor light(224, 224, 224);
  const QColor dark = ToQColor(0x80000015u);
  // Raised outer frame.
  p.setPen(light);
  p.drawLine(0, 0, bw - 1, 0);
  p.drawLine(0, 0, 0, bh - 1);
  p.setPen(Qt::black);
  p.drawLine(0, bh - 1, bw - 1, bh - 1);
  p.drawLine(bw - 1, 0, bw - 1, bh - 1);
  p.setPen(Qt::white);
  p.drawLine(1, 1, bw - 2, 1);
  p.drawLine(1, 1, 1, bh - 2);
  p.setPen(dark);
  p.drawLine(1, bh - 2, bw - 2, bh - 2);
  p.drawLine(bw - 2, 1, bw - 2, bh - 2);
  auto sunken = [&](const QRect& r) {
    p.setPen(dark);
    p.drawLine(r.left() - 1, r.top() - 1, r.right() + 1, r.top() - 1);
    p.drawLine(r.left() - 1, r.top() - 1, r.left() - 1, r.bottom() + 1);
    p.setPen(light);
    p.drawLine(r.left() - 1, r.bottom() + 1, r.right() + 1, r.bottom() + 1);
    p.drawLine(r.right() + 1, r.top() - 1, r.right() + 1, r.bottom() + 1);
  };
  // Name strip.
  const QRect nameStrip(QPoint(4, 2), QPoint(bw - 5, rowHeight + 1));
  FillRectangle(p, icon_->NameColor(), nameStrip);
  sunken(nameStrip);
  p.setFont(IconFont());
  p.setPen(ToQColor(static_cast<uint32_t>(icon_->FontColor())));
  p.drawText(QRect(4, 2, bw - 8, rowHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             QString::fromStdString(icon_->Name()));
  const ValueCollection& values = icon_->Values();
  if (values.Count() > 0) {
    // The value area starts below the name strip, one rowHeight row per value, with row k at
    // rowHeight + 5 + k * rowHeight. Each row is filled with the state colour of the value's
    // TOLERANCE and shows the symbol image at x 5, the kind image at x 21 and the text from x 38.
    const QRect area(QPoint(3, rowHeight + 5), QPoint(bw - 5, rowHeight + 4 + values.Count() * rowHeight));
    sunken(area);
    int k = 0;
    for (const auto& value : values) {
      const int y = rowHeight + 5 + k * rowHeight;
      FillRectangle(p, view_->StateColor(value->TOLERANCE()), QRect(QPoint(3, y), QPoint(bw - 5, y + rowHeight - 1)));
      // The 16-pixel images are centred vertically in the row.
      const int imageY = y + rowHeight / 2 - 8;
      if (const QPixmap* img = view_->GetImage(value->GeometricSymbol())) p.drawPixmap(5, imageY, 16, 16, *img);
      if (const QPixmap* img = view_->GetTypeImage(value->Column(), value->IsLimitTolerance(), value->IsAverage())) {
        p.drawPixmap(21, imageY, 16, 16, *img);
      }
      const std::string text = ValueText(*value);
      const bool left = static_cast<int>(text.size()) > icon_->DisplayDigits();
      p.setPen(Qt::black);
      p.drawText(QRect(QPoint(38, y), QPoint(bw - 6, y + rowHeight - 1)),
                 (left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | Qt::TextSingleLine,
                 QString::fromStdString(text));
      ++k;
    }
  }
  // Recording the version lets TestRepaint skip windows whose icon has not changed since.
  paintedVersion_ = icon_->Version();
}

void IconView::FillRectangle(QPainter& painter, int32_t color, const QRect& rect) {
  // Any system colour fills as the button face.
  const uint32_t c = static_cast<uint32_t>(color);
  // A colour with the top bit set is replaced by 0x8000000F; any other colour is used as given.
  painter.fillRect(rect, (c & 0x80000000u) ? ToQColor(0x8000000Fu) : ToQColor(c));
}

void IconView::PaintTagLine(QPainter& painter) {
  view_->DrawTagLine(painter, *this, icon_->LeaderX(), icon_->LeaderY(), icon_->LeaderBendPoint(),
                     icon_->IsLeaderVertical(), icon_->LeaderColor());
}

bool IconView::TagHitTest(int32_t x, int32_t y) const {
  if (!icon_->DrawLeader()) return false;
  int32_t tx = icon_->LeaderX(), ty = icon_->LeaderY();
  view_->ConvertPictureToHost(tx, ty);
  // Both points are compared in pixels, so the target keeps the same size whatever the units per
  // pixel.
  return std::abs(view_->ToPixelsX(x) - view_->ToPixelsX(tx)) <= kHitPixels &&
         std::abs(view_->ToPixelsY(y) - view_->ToPixelsY(ty)) <= kHitPixels;
}

void IconView::StartTagDrag(int32_t x, int32_t y) {
  // A leader drag starts from the host's press, and the window outline is not used.
  drag_ = DragKind::Leader;
  dragStart_ = QPoint(view_->ToPixelsX(x), view_->ToPixelsY(y));
  outlineShown_ = false;
}

void IconView::MouseDown(int button, int, int32_t x, int32_t y) {
  // A right click, or any click while locked, goes to the owner through SignalIcon instead of
  // starting a move.
  if (button == kRightButton || view_->Locked()) {
    view_->SignalIcon(*this);
    return;
  }
  if (!window_) return;
  drag_ = DragKind::Move;
  dragStart_ = QPoint(view_->ToPixelsX(x), view_->ToPixelsY(y));
  // The window's pixel geometry at the press is the frame that moves around during the drag.
  outline_ = window_->geometry();
  outlineShown_ = false;
}

void IconView::MouseMove(int, int, int32_t x, int32_t y) {
  if (drag_ == DragKind::None) return;
  const QPoint mouse(view_->ToPixelsX(x), view_->ToPixelsY(y));
  DragOverlay* overlay = view_->Overlay();
  if (drag_ == DragKind::Move) {
    const QPoint delta = mouse - dragStart_;
    // No frame appears until the mouse actually moves, so a plain click shows no outline.
    if (delta.isNull() && !outlineShown_) return;
    if (overlay) overlay->ShowFrame(outline_.translated(delta));
  } else {
    if (overlay) overlay->ShowSquare(mouse);
  }
  outlineShown_ = true;
}

void IconView::MouseUp(int, int, int32_t x, int32_t y) {
  const DragKind kind = drag_;
  drag_ = DragKind::None;
  // drag_ is reset before anything else, so a release without a drag does nothing.
  if (kind == DragKind::None) return;
  if (DragOverlay* overlay = view_->Overlay()) overlay->Clear();
  // Nothing is stored unless a frame or square was shown, so a click without movement leaves the
  // icon unchanged.
  if (outlineShown_ && window_) {
    const QPoint mouse(view_->ToPixelsX(x), view_->ToPixelsY(y));
    if (kind == DragKind::Move) {
      const QWidget* host = window_->parentWidget();
      // The new corner is the original plus the mouse travel, kept inside the host: a
      // 100-pixel-wide window moved to x 580 in a 600-pixel host stops at 500.
      QPoint corner = outline_.topLeft() + (mouse - dragStart_);
      const int maxX = host ? host->width() - window_->width() : corner.x();
      const int maxY = host ? host->height() - window_->height() : corner.y();
      corner.setX(std::max(0, std::min(corner.x(), maxX)));
      corner.setY(std::max(0, std::min(corner.y(), maxY)));
      window_->move(corner);
      int32_t l = corner.x() * view_->UnitsPerPixelX();
      int32_t t = corner.y() * view_->UnitsPerPixelY();
      // The pixel corner is turned into host units, then into the 0..1000 host grid, before it is
      // stored on the icon.
      view_->ConvertHostToVirtualHost(l, t);
      icon_->SetLeft(l);
      icon_->SetTop(t);
    } else {
      int32_t px = x, py = y;
      // The leader end is stored on the picture grid, clamped to the picture's edges.
      view_->ConvertHostToPicture(px, py);
      icon_->SetLeaderX(px);
      icon_->SetLeaderY(py);
    }
    view_->SignalFileChanged();
  }
  outlineShown_ = false;
  // The host repaints only when a leader is drawn, since the line depends on the window's position
  // and the end point.
  if (icon_->DrawLeader()) view_->HostRefresh();
}

// ---- collection ------------------------------------------------------------------------------

IconView& IconViewCollection::Item(int32_t index) const {
  // Positions are 1-based; outside 1..Count, SubscriptOutOfRange is raised.
  if (index < 1 || index > Count()) common::RaisePlatformError(common::err::SubscriptOutOfRange, "IconViewCollection");
  return *items_[static_cast<size_t>(index - 1)];
}

IconView* IconViewCollection::Find(int lIndex) const {
  for (const auto& v : items_) {
    // Matching is by window index, not by position in the list.
    if (v->Index() == lIndex) return v.get();
  }
  return nullptr;
}

IconView& IconViewCollection::Add(std::shared_ptr<Icon> icon, QWidget* window) {
  // The IconView constructor styles, places and shows the window, so adding makes the icon
  // visible.
  items_.push_back(std::make_unique<IconView>(*view_, std::move(icon), window));
  return *items_.back();
}

bool IconViewCollection::IsUsed(const std::string& sDCmdName) const {
  // True when any shown icon has exactly this name.
  return std::any_of(items_.begin(), items_.end(), [&](const auto& v) { return v->GetIcon()->Name() == sDCmdName; });
}

void IconViewCollection::Remove(int32_t index) {
  if (index < 1 || index > Count()) common::RaisePlatformError(common::err::SubscriptOutOfRange, "IconViewCollection");
  // Erasing destroys the IconView, which hides its window and deletes it unless its index is 0.
  items_.erase(items_.begin() + (index - 1));
}

void IconViewCollection::Remove(const IconView& view) {
  // Views are matched by address, so one that is not in the collection leaves it unchanged.
  items_.erase(std::remove_if(items_.begin(), items_.end(), [&](const auto& v) { return v.get() == &view; }),
               items_.end());
}

// ---- image lists -----------------------------------------------------------------------------

namespace {
std::vector<QPixmap> LoadImages(const char* folder, const char* prefix, int count) {
  std::vector<QPixmap> images;
  const std::string dir = common::JoinPath(common::JoinPath(common::ResourceDirectory(), "images"), folder);
  for (int i = 1; i <= count; ++i) {
    char name[32];
    // Files are named prefix-NN.svg with a two-digit 1-based number, such as symbol-03.svg in the
    // symbols folder.
    std::snprintf(name, sizeof name, "%s-%02d.svg", prefix, i);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QString::fromStdString(common::JoinPath(dir, name)));
    if (renderer.isValid()) {
      QPainter p(&pixmap);
      renderer.render(&p, QRectF(0, 0, 16, 16));
    } else {
      // A file that cannot be rendered leaves a null pixmap in its slot, so numbering stays
      // aligned and GetImage and GetTypeImage use their fallbacks.
      pixmap = QPixmap();
    }
    images.push_back(pixmap);
  }
  return images;
}
}  // namespace

// GetTypeImage's numbers reach 14, the kind list's size, and its fallback uses the 13th of the 48
// symbols.
std::vector<QPixmap> LoadSymbolImages() { return LoadImages("symbols", "symbol", 48); }
std::vector<QPixmap> LoadKindImages() { return LoadImages("kinds", "kind", 14); }

}  // namespace zephra::document
