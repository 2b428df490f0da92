#pragma once
// Picture files: recognising their kind by content and by name, and reading their bytes.

#include <QByteArray>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zephra::graphics {

// The largest image the picture library or the tools allocate from a file's own numbers (its
// header's size, a record's bitmap, a font's height): pictures asking for more are refused
// before anything is allocated, so a corrupt or hostile file cannot make them ask for gigabytes.
inline constexpr int64_t kLargestImageSide = 65535;
inline constexpr int64_t kLargestImagePixels = int64_t{1} << 27;
// True when an image of width x height stays within those limits.
inline bool ImageSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kLargestImageSide && height <= kLargestImageSide &&
         width * height <= kLargestImagePixels;
}

enum class PictureFormat { Unknown, Bmp, Png, Jpeg, Gif, Emf, WmfPlaceable, Wmf, Svg };

// "bmp", "png", "jpeg", "gif", "emf", "wmf-placeable", "wmf", "svg"; "unknown".
const char* PictureFormatName(PictureFormat format);
bool IsMetafileFormat(PictureFormat format);

// The format the first bytes of a file announce. A file without any known signature whose
// start reads as a bitmap information header is a BMP without file header.
PictureFormat SniffPictureFormat(std::span<const uint8_t> bytes);

// The component a picture file is shown with, chosen by its name as the slides choose it.
enum class PictureKind { None, Bitmap, Metafile };
PictureKind PictureKindForFileName(std::string_view fileName);

// A file's bytes read through a read-only mapping. The step that failed and its errno tell the
// caller which failure to report: an empty file cannot be mapped.
struct FileBytes {
  enum class Step { None, Open, Map, View };
  QByteArray bytes;
  Step failed = Step::None;
  int error = 0;
  bool ok() const { return failed == Step::None; }
};
// Names made elsewhere may differ from the file in letter case only: such a file is found too.
FileBytes MapFileBytes(const std::string& path);

inline std::span<const uint8_t> AsBytes(const QByteArray& a) {
  return {reinterpret_cast<const uint8_t*>(a.constData()), static_cast<size_t>(a.size())};
}

}  // namespace zephra::graphics
