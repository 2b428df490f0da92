#include "shell/windows/picture_raster.h"

#include <QCryptographicHash>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "common/paths.h"

namespace zephra::shell {

namespace {

// The first line of every raster file; its number is raised whenever the way pictures are drawn
// into rasters or the file's layout changes, so older rasters are not used.
constexpr std::string_view kMagic = "ZEPHRA-RASTER 1\n";

// Empty when the picture file cannot be looked at: then nothing is cached.
std::string KeyOf(const std::string& file, const std::string& what) {
  std::error_code ec;
  const std::filesystem::path path(file);
  const auto length = std::filesystem::file_size(path, ec);
  if (ec) return {};
  const auto changed = std::filesystem::last_write_time(path, ec);
  if (ec) return {};
  const std::string absolute = std::filesystem::absolute(path, ec).string();
  if (ec) return {};
  return absolute + "|" + std::to_string(length) + "|" + std::to_string(changed.time_since_epoch().count()) + "|" +
         what;
}

std::string RectangleText(const QRectF& dest, qreal dpr) {
  return QStringLiteral("%1,%2,%3,%4|%5")
      .arg(dest.x(), 0, 'f', 3)
      .arg(dest.y(), 0, 'f', 3)
      .arg(dest.width(), 0, 'f', 3)
      .arg(dest.height(), 0, 'f', 3)
      .arg(dpr, 0, 'f', 3)
      .toStdString();
}

// A raster file: the magic line, the key and a line "WIDTH HEIGHT", then the premultiplied
// ARGB pixels row by row. Raw pixels are read back with one read, without an image decoder.
QImage Load(const std::string& path, const std::string& key) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string magic(kMagic.size(), '\0');
  std::string storedKey;
  int width = 0, height = 0;
  if (!in.read(magic.data(), static_cast<std::streamsize>(magic.size())) || magic != kMagic) return {};
  if (!std::getline(in, storedKey) || storedKey != key) return {};
  if (!(in >> width >> height) || in.get() != '\n' || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    return {};
  }
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  const auto rowBytes = static_cast<std::streamsize>(width) * 4;
  for (int y = 0; y < height; ++y) {
    if (!in.read(reinterpret_cast<char*>(image.scanLine(y)), rowBytes)) return {};
  }
  if (in.peek() != std::char_traits<char>::eof()) return {};
  return image;
}

std::string PathOf(const std::string& key) {
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha1).toHex();
  return common::JoinPath(PictureCacheFolder(), hash.toStdString() + ".raster");
}

void Store(const QImage& image, const std::string& key, const std::string& path) {
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    Store(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), key, path);
    return;
  }
  common::MakeDirectories(PictureCacheFolder());
  // Written beside and renamed into place, so a shell starting meanwhile never reads half a file.
  const std::string partial = path + "." + std::to_string(::getpid()) + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(kMagic.data(), static_cast<std::streamsize>(kMagic.size()));
    out << key << '\n' << image.width() << ' ' << image.height() << '\n';
    for (int y = 0; y < image.height(); ++y) {
      out.write(reinterpret_cast<const char*>(image.constScanLine(y)), static_cast<std::streamsize>(image.width()) * 4);
    }
    if (out.flush() && std::rename(partial.c_str(), path.c_str()) == 0) return;
  }
  std::remove(partial.c_str());
}

}  // namespace

std::string PictureCacheFolder() { return common::JoinPath(common::JoinPath(common::DataHome(), "Cache"), "Pictures"); }

QImage PictureRaster(const std::string& file, const std::string& what, const std::function<QImage()>& draw) {
  const std::string key = KeyOf(file, what);
  const std::string path = key.empty() ? std::string() : PathOf(key);
  if (!path.empty()) {
    QImage cached = Load(path, key);
    if (!cached.isNull()) return cached;
  }
  QImage image = draw();
  if (!path.empty() && !image.isNull()) {
    try {
      Store(image, key, path);
    } catch (const std::exception&) {
      // A cache folder that cannot be made only means drawing afresh next time.
    }
  }
  return image;
}

QImage PictureRaster(const std::string& file, const QRectF& dest, qreal dpr, const std::function<void(QPainter&)>& draw) {
  const QRect target = dest.toAlignedRect();
  if (target.isEmpty() || dpr <= 0) return {};
  const QSize pixels = (QSizeF(target.size()) * dpr).toSize();
  QImage image = PictureRaster(file, RectangleText(dest, dpr), [&] {
    QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(dpr);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    p.translate(-target.topLeft());
    draw(p);
    return drawn;
  });
  if (image.size() != pixels) {
    // Not the raster asked for (it cannot be, the key names the size): drawn here instead.
    image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    p.translate(-target.topLeft());
    draw(p);
    return image;
  }
  image.setDevicePixelRatio(dpr);
  return image;
}

}  // namespace zephra::shell
