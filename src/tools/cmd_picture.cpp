// zephra picture info|render: what the picture components make of a file, and a PNG of it.

#include <QBuffer>
#include <QColor>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "cli.h"
#include "gui_app.h"
#include "common/paths.h"
#include "graphics/bitmap.h"
#include "graphics/handles.h"
#include "graphics/metafile.h"
#include "graphics/picture_file.h"

namespace zephra::tools {
namespace {

using graphics::PictureFormat;


// The components' descriptions end in a line break that the tool's one-line error form
// does without.
[[noreturn]] void Rethrow(const common::AutomationError& e) {
  // Keeps the error's number and source and strips only trailing CR and LF characters; "Bad
  // file\r\n" becomes "Bad file".
  std::string d = e.Description();
  while (!d.empty() && (d.back() == '\n' || d.back() == '\r')) d.pop_back();
  throw common::AutomationError(e.Number(), e.Source(), d);
}

// The metafile flag says which of the two members was loaded. The other member stays
// default-constructed and is never read.
struct LoadedPicture {
  bool metafile = false;
  graphics::Bitmap bitmap;
  graphics::Metafile meta;

  PictureFormat Format() const { return metafile ? meta.Picture().Format() : bitmap.Format(); }
  QSize Size() const {
    if (!metafile) return QSize(bitmap.Width(), bitmap.Height());
    // A metafile's frame at 96 dpi is rounded to the nearest pixel, half away from zero: 100.5
    // becomes 101.
    const QSizeF s = meta.Picture().Size96();
    return QSize(static_cast<int>(std::lround(s.width())), static_cast<int>(std::lround(s.height())));
  }
};

// The component is chosen by what the file holds; a file that holds nothing known goes by its
// name, so its reader reports what is wrong with it.
void Load(const std::string& path, LoadedPicture& picture) {
  // A pipe or a device would be waited on for ever: only regular files are read.
  if (common::FileExists(path)) ::close(common::OpenRegularFileForRead(path, "picture"));
  // If the bytes cannot be mapped, the sniffed format counts as Unknown and the file name decides.
  const graphics::FileBytes file = graphics::MapFileBytes(path);
  const PictureFormat sniffed = file.ok() ? graphics::SniffPictureFormat(graphics::AsBytes(file.bytes))
                                          : PictureFormat::Unknown;
  // Bytes that sniff as a known format decide the component whatever the file is called. Only an
  // Unknown result falls back to the kind implied by the name.
  picture.metafile = graphics::IsMetafileFormat(sniffed) ||
                     (sniffed == PictureFormat::Unknown &&
                      graphics::PictureKindForFileName(path) == graphics::PictureKind::Metafile);
  // Errors raised by either reader are rethrown with their description trimmed.
  try {
    if (picture.metafile) {
      picture.meta.LoadFile(path, 0);
    } else {
      picture.bitmap.LoadFile(path, 0);
    }
  } catch (const common::AutomationError& e) {
    Rethrow(e);
  }
}

// Splits at the first x or X, and each side must be 1 to 5 digits. "640x480" gives 640 by 480,
// while "640X", "x480", "123456x10" and "640" are all usage errors. Five digits cap a side at
// 99999, so atoi cannot overflow.
QSize ParseSize(const std::string& text) {
  const auto x = text.find_first_of("xX");
  auto number = [&](const std::string& s) {
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::atoi(s.c_str());
  };
  const int w = x == std::string::npos ? 0 : number(text.substr(0, x));
  const int h = x == std::string::npos ? 0 : number(text.substr(x + 1));
  if (w <= 0 || h <= 0) throw UsageError("--size needs WIDTHxHEIGHT in pixels, such as 640x480");
  return QSize(w, h);
}

// Prints the kind, format, width and height, in that order, from a single Load.
int Info(Arguments& args) {
  RefuseUnknownOptions(args);
  if (args.size() != 1) throw UsageError("picture info needs one FILE");
  LoadedPicture picture;
  Load(args[0], picture);
  const QSize size = picture.Size();
  std::cout << "kind: " << (picture.metafile ? "metafile" : "bitmap") << "\n"
            << "format: " << graphics::PictureFormatName(picture.Format()) << "\n"
            << "width: " << size.width() << "\n"
            << "height: " << size.height() << "\n";
  return 0;
}

int Render(Arguments& args) {
  const auto sizeOption = TakeOption(args, "--size");
  const auto backgroundOption = TakeOption(args, "--background");
  RefuseUnknownOptions(args);
  if (args.size() != 2) throw UsageError("picture render needs FILE and OUT.png");
  // Transparent unless --background names a colour that QColor accepts, such as a name or #RRGGBB.
  QColor background(Qt::transparent);
  if (backgroundOption) {
    background = QColor(QString::fromStdString(*backgroundOption));
    if (!background.isValid()) throw UsageError("--background needs a colour such as white or #RRGGBB");
  }
  // Writing over the input is refused before anything is loaded or drawn.
  common::RefuseOutputOverInput(args[1], {args[0]}, "picture render");
  LoadedPicture picture;
  Load(args[0], picture);
  // An explicit --size wins over the picture's own size. A metafile whose frame is 0 by 0 then
  // needs --size.
  const QSize size = sizeOption ? ParseSize(*sizeOption) : picture.Size();
  if (size.width() <= 0 || size.height() <= 0) {
    throw std::runtime_error("the picture has no size of its own; give --size");
  }
  // Checked before the image is allocated, so an oversized request fails without the memory being
  // taken.
  if (!graphics::ImageSizeAllowed(size.width(), size.height())) {
    throw std::runtime_error("an image of " + std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                             " pixels is larger than the largest drawn (" +
                             std::to_string(graphics::kLargestImagePixels) + " pixels, at most " +
                             std::to_string(graphics::kLargestImageSide) + " a side); give a smaller --size");
  }

  // Filled with the background first, so it shows through wherever the picture leaves pixels
  // transparent.
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  out.fill(background);
  {
    // The painter and its handle live only inside this block. Painting has ended before the image
    // is encoded.
    QPainter painter(&out);
    const graphics::ScopedPainterHandle dc(&painter);
    try {
      if (picture.metafile) {
        // A metafile is played into the whole target rectangle, stretched to --size or drawn at
        // its own rounded size.
        picture.meta.Draw(dc.handle(), 0, 0, size.width(), size.height());
      } else if (sizeOption) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), picture.bitmap.Image());
      } else {
        picture.bitmap.Draw(dc.handle(), 0, 0);
      }
    } catch (const common::AutomationError& e) {
      Rethrow(e);
    }
  }
  // Encoded into memory first and written in one call, so a failed encoding writes nothing to OUT.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(out)) throw std::runtime_error("the picture could not be encoded as PNG");
  common::WriteFileAtomically(args[1], std::string_view(png.constData(), static_cast<size_t>(png.size())));
  return 0;
}

// The action word is removed before the handler runs, so each handler sees only its own arguments.
// The GUI application is ensured for both actions.
int RunPicture(Arguments& args) {
  if (args.empty()) throw UsageError("picture needs info or render");
  const std::string action = args[0];
  args.erase(args.begin());
  EnsureGuiApplication();
  if (action == "info") return Info(args);
  if (action == "render") return Render(args);
  throw UsageError("unknown picture action '" + action + "'");
}

const CommandRegistrar registrar(
    "picture", "tell a picture file's kind and size, or render it to PNG",
    "usage: zephra picture info FILE\n"
    "       zephra picture render FILE OUT.png [--size WxH] [--background COLOR]\n\n"
    "info prints the component that shows FILE and what it read, one line each:\n"
    "  kind: bitmap|metafile\n"
    "  format: bmp|png|jpeg|gif|emf|wmf-placeable|wmf|svg\n"
    "  width: N\n"
    "  height: N\n"
    "in pixels; a metafile's size is its frame at 96 dots per inch.\n\n"
    "render draws FILE into a PNG: at its own size, or with --size stretched to fill WxH\n"
    "(metafiles and SVG are played into the rectangle, bitmaps are scaled). The background is\n"
    "transparent unless --background names a colour (white, #RRGGBB). Works without a display.\n"
    "A file that cannot be read prints `error N: DESCRIPTION (SOURCE)` and exits 1.\n",
    RunPicture);

}  // namespace
}  // namespace zephra::tools
