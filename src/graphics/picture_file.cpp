/*
 * Recognises picture files by their content and by their name, and reads a file's whole contents
 * into memory. SniffPictureFormat tests signatures in a fixed order, so the first match wins.
 * PictureKindForFileName looks only at the name. MapFileBytes maps the file read-only, copies it
 * into a QByteArray and unmaps it, reporting which step failed together with its errno.
 * PictureFormatName and IsMetafileFormat are plain lookups over PictureFormat.
 */
#include "picture_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "byte_reader.h"
#include "common/paths.h"
#include "common/text.h"

namespace zephra::graphics {

const char* PictureFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Bmp: return "bmp";
    case PictureFormat::Png: return "png";
    case PictureFormat::Jpeg: return "jpeg";
    case PictureFormat::Gif: return "gif";
    case PictureFormat::Emf: return "emf";
    case PictureFormat::WmfPlaceable: return "wmf-placeable";
    case PictureFormat::Wmf: return "wmf";
    case PictureFormat::Svg: return "svg";
    case PictureFormat::Unknown: break;
  }
  return "unknown";
}

// SVG counts as a metafile along with the three EMF and WMF forms; the raster formats do not.
bool IsMetafileFormat(PictureFormat format) {
  return format == PictureFormat::Emf || format == PictureFormat::WmfPlaceable || format == PictureFormat::Wmf ||
         format == PictureFormat::Svg;
}

namespace {

// A span shorter than the signature never matches, so short files fall through to the later
// checks.
bool StartsWith(std::span<const uint8_t> b, std::string_view sig) {
  if (b.size() < sig.size()) return false;
  for (size_t i = 0; i < sig.size(); ++i) {
    if (b[i] != static_cast<uint8_t>(sig[i])) return false;
  }
  return true;
}

}  // namespace

PictureFormat SniffPictureFormat(std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  // The EMF test reads a 32-bit value at offset 40, so it needs at least 44 bytes; it runs before
  // every prefix signature.
  if (r.Has(0, 44) && r.U32(40) == 0x464D4520) return PictureFormat::Emf;
  if (r.Has(0, 4) && r.U32(0) == 0x9AC6CDD7) return PictureFormat::WmfPlaceable;
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return PictureFormat::Png;
  if (StartsWith(bytes, "\xFF\xD8\xFF")) return PictureFormat::Jpeg;
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return PictureFormat::Gif;
  if (StartsWith(bytes, "BM")) return PictureFormat::Bmp;
  if (StartsWith(bytes, "\x1f\x8b")) return PictureFormat::Svg;  // compressed SVG
  // After an optional UTF-8 byte-order mark and any leading spaces, tabs and line breaks, a '<' is
  // taken as SVG, so any markup text sniffs as SVG.
  size_t i = StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
  if (i < bytes.size() && bytes[i] == '<') return PictureFormat::Svg;
  // The plain WMF test looks at three 16-bit fields within the first 18 bytes; it runs after the
  // text test, so a file starting with '<' never reaches it.
  if (r.Has(0, 18) && (r.U16(0) == 1 || r.U16(0) == 2) && r.U16(2) == 9 &&
      (r.U16(4) == 0x0100 || r.U16(4) == 0x0300)) {
    return PictureFormat::Wmf;
  }
  const uint32_t headerSize = r.U32(0);
  // Last resort, a BMP without file header: the first 32-bit value must be one of the listed
  // header sizes and the 16-bit field at offset 12 must be 1. A file starting "BM" was already
  // caught above.
  if (r.Has(0, 40) && (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
                       headerSize == 124) && r.U16(12) == 1) {
    return PictureFormat::Bmp;
  }
  return PictureFormat::Unknown;
}

PictureKind PictureKindForFileName(std::string_view fileName) {
  const std::string upper = common::ToUpperAscii(fileName);
  // The search starts at index 1, so a name that is only an extension, such as ".wmf", is not a
  // metafile. The match is a substring anywhere after that, not only a suffix: "chart.emf.bak"
  // upper-cases to "CHART.EMF.BAK" and counts as a Metafile.
  auto containsAfterFirst = [&](const char* ext) {
    return upper.size() > 1 && upper.find(ext, 1) != std::string::npos;
  };
  auto contains = [&](const char* ext) { return upper.find(ext) != std::string::npos; };
  // Metafile names are tested before bitmap names, so "a.wmf.png" is a Metafile.
  if (containsAfterFirst(".WMF") || containsAfterFirst(".EMF") || containsAfterFirst(".SVG")) {
    return PictureKind::Metafile;
  }
  if (contains(".BMP") || contains(".PNG") || contains(".JPG") || contains(".JPEG") || contains(".GIF")) {
    return PictureKind::Bitmap;
  }
  return PictureKind::None;
}

FileBytes MapFileBytes(const std::string& path) {
  FileBytes out;
  std::string actual = path;
  // The case-insensitive lookup runs only when the exact path is missing; if it finds nothing, the
  // exact path is opened and its error is reported.
  if (!common::FileExists(path)) {
    if (auto found = common::ResolvePathNoCase(path)) actual = *found;
  }
  // Non-blocking, so a pipe with no writer cannot hold the open; only regular files are read
  // (a pipe or a device could block for ever or feed bytes without end).
  const int fd = ::open(actual.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    out.failed = FileBytes::Step::Open;
    out.error = errno;
    return out;
  }
  struct stat st {};
  // A directory reports EISDIR and any other non-regular file ENODEV, both as the Open step.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    out.failed = FileBytes::Step::Open;
    out.error = S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? errno : ENODEV;
    ::close(fd);
    return out;
  }
  if (st.st_size <= 0) {
    // Nothing to map: a mapping of no bytes is refused, as it is everywhere.
    out.failed = FileBytes::Step::Map;
    out.error = EINVAL;
    ::close(fd);
    return out;
  }
  void* view = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  if (view == MAP_FAILED) {
    out.failed = FileBytes::Step::View;
    out.error = errno;
    ::close(fd);
    return out;
  }
  // The bytes are copied, so the result stays valid after the unmap and close below.
  out.bytes = QByteArray(static_cast<const char*>(view), static_cast<qsizetype>(st.st_size));
  ::munmap(view, static_cast<size_t>(st.st_size));
  ::close(fd);
  return out;
}

}  // namespace zephra::graphics
