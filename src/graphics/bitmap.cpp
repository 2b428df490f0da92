/*
 * Exposes a bitmap to the scripting layer through a dispatch table of Width and Height properties
 * and Draw, ReleaseFile and LoadFile methods, each forwarding script arguments to the member of
 * the same name. LoadFile replaces the stored QImage and format with a file's decoded contents.
 * Draw paints that image through the painter registered for a handle in HandleTable. Failures are
 * reported with RaisePictureError under kBitmapSource.
 */
#include "bitmap.h"

#include <QPainter>
#include <cerrno>

#include "bitmap_reader.h"
#include "component_args.h"
#include "graphics_components.h"
#include "picture_errors.h"

namespace zephra::graphics {

using common::Args;
using common::Variant;

const common::DispatchTable<Bitmap>& Bitmap::Table() {
  // The table is a function-local static, built once on first use; C++ makes that initialisation
  // thread-safe.
  static const common::DispatchTable<Bitmap> table = [] {
    common::DispatchTable<Bitmap> t;
    t.Property(kWidth, "Width", [](Bitmap& b, Args&) { return Variant(b.Width()); });
    t.Property(kHeight, "Height", [](Bitmap& b, Args&) { return Variant(b.Height()); });
    t.Method(kDraw, "Draw", [](Bitmap& b, Args& args) {
      // Draw takes three required positional arguments: handle, x and y.
      const int32_t hdc = RequiredArg(args, 0, kBitmapSource).ToLong();
      const int32_t x = RequiredArg(args, 1, kBitmapSource).ToLong();
      const int32_t y = RequiredArg(args, 2, kBitmapSource).ToLong();
      b.Draw(hdc, x, y);
      return Variant();
    });
    t.Method(kReleaseFile, "ReleaseFile", &Bitmap::ReleaseFile);
    t.Method(kLoadFile, "LoadFile", [](Bitmap& b, Args& args) {
      const std::string name = RequiredArg(args, 0, kBitmapSource).ToString();
      // The second argument is optional and is passed on as the handle.
      b.LoadFile(name, OptionalLong(args, 1));
      return Variant();
    });
    return t;
  }();
  return table;
}

void Bitmap::Draw(Handle hDC, int32_t x, int32_t y) {
  QPainter* painter = HandleTable::Instance().Painter(hDC);
  // The handle is checked before the empty-image test, so an unknown or inactive painter is
  // reported with EBADF even when nothing is loaded.
  if (!painter || !painter->isActive()) RaisePictureError(PictureFailure::BitmapDraw, EBADF, kBitmapSource);
  // With no picture loaded, Draw paints nothing and raises no error.
  if (image_.isNull()) return;
  painter->drawImage(QPoint(x, y), image_);
}

void Bitmap::ReleaseFile() {
  image_ = QImage();
  format_ = PictureFormat::Unknown;
}

void Bitmap::LoadFile(const std::string& fileName, Handle) {
  // Releasing first means an earlier picture never survives a failed read.
  ReleaseFile();
  BitmapResult r = ReadBitmapFile(fileName);
  if (!r.ok()) RaisePictureError(r.failure, r.error, kBitmapSource);
  image_ = std::move(r.image);
  format_ = r.format;
}

}  // namespace zephra::graphics
