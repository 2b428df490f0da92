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
std::string KeyOf(const std::string& file, const QRectF& dest, qreal dpr) {
  std::error_code ec;
  const std::filesystem::path path(file);
  const auto length = std::filesystem::file_size(path, ec);
  if (ec) return {};
  const auto changed = std::filesystem::last_write_time(path, ec);
  if (ec) return {};
  const std::string absolute = std::filesystem::absolute(path, ec).string();
  if (ec) return {};
  return QStringLiteral("%1|%2|%3|%4,%5,%6,%7|%8")
      .arg(QString::fromStdString(absolute))
      .arg(static_cast<qulonglong>(length))
      .arg(static_cast<qlonglong>(changed.time_since_epoch().count()))
      .arg(dest.x(), 0, 'f', 3)
      .arg(dest.y(), 0, 'f', 3)
      .arg(dest.width(), 0, 'f', 3)
      .arg(dest.height(), 0, 'f', 3)
      .arg(dpr, 0, 'f', 3)
      .toStdString();
}

// A raster file: the magic line, the key and a line "WIDTH HEIGHT", then the premultiplied
// ARGB pixels row by row. Raw pixels are read back with one read, without an image decoder.
QImage Load(const std::string& path, const std::string& key, QSize pixels) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string magic(kMagic.size(), '\0');
  std::string storedKey;
  int width = 0, height = 0;
  if (!in.read(magic.data(), static_cast<std::streamsize>(magic.size())) || magic != kMagic) return {};
  if (!std::getline(in, storedKey) || storedKey != key) return {};
  if (!(in >> width >> height) || in.get() != '\n' || QSize(width, height) != pixels) return {};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  const auto rowBytes = static_cast<std::streamsize>(width) * 4;
  for (int y = 0; y < height; ++y) {
    if (!in.read(reinterpret_cast<char*>(image.scanLine(y)), rowBytes)) return {};
  }
  if (in.peek() != std::char_traits<char>::eof()) return {};
  return image;
}

void Store(const QImage& image, const std::string& key, const std::string& path) {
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

QImage PictureRaster(const std::string& file, const QRectF& dest, qreal dpr, const std::function<void(QPainter&)>& draw) {
  const QRect target = dest.toAlignedRect();
  if (target.isEmpty() || dpr <= 0) return {};
  const QSize pixels = (QSizeF(target.size()) * dpr).toSize();
  const std::string key = KeyOf(file, dest, dpr);
  std::string path;
  if (!key.empty()) {
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha1).toHex();
    path = common::JoinPath(PictureCacheFolder(), hash.toStdString() + ".raster");
    QImage cached = Load(path, key, pixels);
    if (!cached.isNull()) {
      cached.setDevicePixelRatio(dpr);
      return cached;
    }
  }
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.translate(-target.topLeft());
    draw(p);
  }
  if (!path.empty()) {
    try {
      Store(image, key, path);
    } catch (const std::exception&) {
      // A cache folder that cannot be made only means drawing afresh next time.
    }
  }
  return image;
}

}  // namespace zephra::shell
