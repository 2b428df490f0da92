// Pictures of the menu buttons kept as rasters in the data home's cache: drawn once per picture
// and size, drawn afresh when the picture, its size or the stored raster changes.

#include <gtest/gtest.h>

#include <QPainter>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "shell/windows/picture_raster.h"
#include "support/temp_home.h"

using zephra::shell::PictureCacheFolder;
using zephra::shell::PictureRaster;

namespace {

std::vector<std::filesystem::path> CachedFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(PictureCacheFolder(), ec)) files.push_back(entry.path());
  return files;
}

}  // namespace

TEST(PictureRasterCache, APictureIsDrawnOncePerSizeAndAfreshWhenItChanges) {
  zephra::testing::TempHome home;
  const std::string picture = home.Write("Pictures/part.svg", "<svg/>");
  int draws = 0;
  QColor colour = Qt::blue;
  auto raster = [&](const QRectF& dest, qreal dpr = 1.0) {
    return PictureRaster(picture, dest, dpr, [&](QPainter& p) {
      ++draws;
      p.fillRect(QRectF(dest.x() + 2, dest.y() + 2, 6, 6), colour);
    });
  };
  const QRectF dest(10.5, 20, 30, 24);

  const QImage first = raster(dest);
  EXPECT_EQ(draws, 1);
  // Covers the whole pixels the rectangle touches; drawn where the rectangle lies within them.
  ASSERT_EQ(first.size(), QSize(31, 24));
  EXPECT_EQ(first.pixelColor(3, 3), QColor(Qt::blue));
  EXPECT_EQ(first.pixelColor(0, 0).alpha(), 0);
  ASSERT_EQ(CachedFiles().size(), 1u);

  // Another start with the same picture and size reads the raster.
  colour = Qt::red;
  EXPECT_EQ(raster(dest), first);
  EXPECT_EQ(draws, 1);

  struct Change {
    const char* what;
    std::function<void()> make;
    QRectF dest;
    qreal dpr;
  } changes[] = {
      {"another size", [] {}, QRectF(10.5, 20, 40, 32), 1.0},
      {"another pixel ratio", [] {}, dest, 2.0},
      {"a picture changed since",
       [&] {
         std::filesystem::last_write_time(picture, std::filesystem::last_write_time(picture) + std::chrono::seconds(5));
       },
       dest, 1.0},
      {"a stored raster cut short",
       [&] {
         for (const auto& file : CachedFiles()) std::filesystem::resize_file(file, std::filesystem::file_size(file) - 1);
       },
       dest, 1.0},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    c.make();
    const int before = draws;
    const QImage image = raster(c.dest, c.dpr);
    EXPECT_EQ(draws, before + 1);
    EXPECT_EQ(image.devicePixelRatio(), c.dpr);
    EXPECT_EQ(image.size(), (QSizeF(c.dest.toAlignedRect().size()) * c.dpr).toSize());
    // Stored again: the next time it is read.
    EXPECT_EQ(raster(c.dest, c.dpr), image);
    EXPECT_EQ(draws, before + 1);
  }

  // A raster whose size only the drawing knows (a marker of a height); a failed drawing is not kept.
  int made = 0;
  auto marker = [&](bool fails) {
    return PictureRaster(picture, "marker 12", [&] {
      ++made;
      QImage image(5, 12, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::red);
      return fails ? QImage() : image;
    });
  };
  EXPECT_TRUE(marker(true).isNull());
  EXPECT_EQ(marker(false).size(), QSize(5, 12));
  const QImage kept = marker(false);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(kept.pixelColor(4, 11), QColor(Qt::red));

  // A picture that is not there is drawn every time and nothing is stored for it.
  const size_t stored = CachedFiles().size();
  std::filesystem::remove(picture);
  raster(dest);
  raster(dest);
  EXPECT_EQ(draws, 7);
  EXPECT_EQ(CachedFiles().size(), stored);
}
