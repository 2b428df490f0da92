/*
 * Implements the binary stream over one in-memory buffer. Opening for reading loads the whole
 * file, or bytes handed in, into data_ and moves the position past the magic. Opening for writing
 * first checks the target, then appends items after the magic, and FileClose writes the buffer
 * out. Every read goes through Need, which raises the past-end error when the input is too short.
 * A failed open is kept in openError_, so later reads or writes raise that same error.
 */
#include "binary_stream.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "common/paths.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "common/text.h"

namespace zephra::document {

using common::AutomationError;
using common::Variant;
using common::VarType;

namespace {

constexpr const char* kOpenSource = "BinaryStream.OpenFile";
constexpr const char* kReadSource = "BinaryStream";
constexpr const char* kWriteSource = "BinaryStream.WriteString";

// True when no byte has its top bit set: such text needs no decoding.
bool IsAscii(const char* p, size_t n) {
  // Bytes are ORed together eight at a time and the top bits are tested once at the end. For
  // example, "ab\xE9" ORs to a value with 0x80 set, so the result is false.
  uint64_t bits = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    bits |= word;
  }
  for (; i < n; ++i) bits |= static_cast<unsigned char>(p[i]);
  return (bits & 0x8080808080808080ULL) == 0;
}

// Writes the n low bytes of v, least significant first, whatever the host order: v=0x1234 with n=2
// gives 0x34 then 0x12.
void StoreLittle(char* p, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void ShowOpenFailure(const AutomationError& e, const std::string& path) {
  // The platform's file errors name the path already; it is not said twice.
  const std::string& text = e.Description();
  // When the description lacks the path, the path is added on its own line.
  common::CurrentPrompts().ShowMessage(text.find(path) == std::string::npos ? text + "\n" + path : text,
                                       common::mb::Information, "Error at " + e.Source());
}

// Fails the way opening the file for output would, before anything is written.
void CheckOutputPath(const std::string& path) {
  // Empty path gives ENOENT, a directory gives EISDIR, and a missing parent gives ENOTDIR. An
  // unwritable parent, or an existing unwritable file, raises the errno left by access.
  if (path.empty()) common::RaiseFileError(ENOENT, path, kOpenSource);
  if (common::DirectoryExists(path)) common::RaiseFileError(EISDIR, path, kOpenSource);
  const std::string parent = common::ParentDirectory(path);
  // A bare file name has no parent, so the current directory is checked instead.
  const std::string dir = parent.empty() ? std::string(".") : parent;
  if (!common::DirectoryExists(dir)) common::RaiseFileError(ENOTDIR, path, kOpenSource);
  if (::access(dir.c_str(), W_OK) != 0) common::RaiseFileError(errno, path, kOpenSource);
  if (common::FileExists(path) && ::access(path.c_str(), W_OK) != 0) common::RaiseFileError(errno, path, kOpenSource);
}

}  // namespace

BinaryStream::BinaryStream(const MessageProfile& profile) : profile_(&profile) {}

// Output that was never closed is dropped: a save that failed half-way leaves the old file.
BinaryStream::~BinaryStream() = default;

bool BinaryStream::OpenFile(const std::string& path, bool bWrite) {
  // Must come before path_ is replaced: a stream still writing flushes its output to path_ when
  // closed.
  FileClose();
  openError_.reset();
  path_ = path;
  if (bWrite) {
    try {
      CheckOutputPath(path);
    } catch (const AutomationError& e) {
      ShowOpenFailure(e, path);
      openError_ = e;
      return false;
    }
    // Nothing reaches the disk until FileClose; a failed save leaves the old file as it was.
    data_.clear();
    pos_ = 0;
    writing_ = true;
    toFile_ = true;
    Put(kMagic.data(), kMagic.size());
    return true;
  }
  std::string bytes;
  try {
    bytes = common::ReadFileBytes(path, kOpenSource);
  } catch (const AutomationError& e) {
    ShowOpenFailure(e, path);
    openError_ = e;
    return false;
  }
  // A false result here still leaves the bytes held and the stream reading, so TakeBytes can pass
  // them on.
  return OpenBytes(std::move(bytes));
}

bool BinaryStream::OpenFileReusing(const std::string& path, std::string buffer) {
  FileClose();
  openError_.reset();
  path_ = path;
  try {
    common::ReadFileBytesInto(path, kOpenSource, buffer);
  } catch (const AutomationError& e) {
    ShowOpenFailure(e, path);
    openError_ = e;
    return false;
  }
  return OpenBytes(std::move(buffer));
}

bool BinaryStream::OpenBytes(std::string bytes) {
  if (writing_ || reading_) FileClose();
  data_ = std::move(bytes);
  haveBytes_ = true;
  reading_ = true;
  pos_ = 0;
  // On a magic mismatch the position stays at 0, so the whole input remains available to
  // TakeBytes.
  if (data_.size() < kMagic.size() || std::string_view(data_).substr(0, kMagic.size()) != kMagic) return false;
  pos_ = kMagic.size();
  return true;
}

void BinaryStream::OpenMemory() {
  FileClose();
  openError_.reset();
  data_.clear();
  pos_ = 0;
  writing_ = true;
  toFile_ = false;
  Put(kMagic.data(), kMagic.size());
}

void BinaryStream::FileClose() {
  if (writing_) {
    writing_ = false;
    // Memory output is not cleared, so Bytes() still returns it after closing.
    if (toFile_) {
      toFile_ = false;
      common::WriteFileAtomically(path_, data_);
    }
    return;
  }
  if (reading_) {
    reading_ = false;
    haveBytes_ = false;
    data_.clear();
    // Frees the capacity too, so a large file's buffer is not held by a closed stream.
    data_.shrink_to_fit();
    pos_ = 0;
  }
}

std::string BinaryStream::TakeBytes() {
  std::string out = std::move(data_);
  // The moved-from string is cleared explicitly, since its state after the move is unspecified.
  data_.clear();
  reading_ = false;
  haveBytes_ = false;
  pos_ = 0;
  return out;
}

void BinaryStream::CheckWritable() {
  if (writing_) return;
  // A caller that ignored OpenFile's false gets the original file error here; otherwise the error
  // is BadFileName.
  if (openError_) throw *openError_;
  common::RaisePlatformError(common::err::BadFileName, kReadSource);
}

void BinaryStream::Put(const void* bytes, size_t n) {
  CheckWritable();
  data_.append(static_cast<const char*>(bytes), n);
}

void BinaryStream::FailNeed(size_t bytes) const {
  if (!reading_) {
    if (openError_) throw *openError_;
    common::RaisePlatformError(common::err::BadFileName, kReadSource);
  }
  // The message names the bytes needed, the current position and the input size.
  throw AutomationError(common::err::InputPastEndOfFile, kReadSource,
                        common::FormatMessage(profile_->pastEnd, {Variant(std::to_string(bytes)),
                                                                  Variant(std::to_string(pos_)),
                                                                  Variant(std::to_string(data_.size()))}));
}

void BinaryStream::WriteString(std::string_view value) {
  // The length prefix is a 16-bit integer; a longer text cannot be stored.
  if (value.size() > 32767) common::RaisePlatformError(common::err::Overflow, kWriteSource);
  WriteInteger(static_cast<int16_t>(value.size()));
  Put(value.data(), value.size());
}

void BinaryStream::WriteInteger(int16_t value) {
  char b[2];
  StoreLittle(b, static_cast<uint16_t>(value), 2);
  Put(b, 2);
}

void BinaryStream::WriteLong(int32_t value) {
  char b[4];
  StoreLittle(b, static_cast<uint32_t>(value), 4);
  Put(b, 4);
}

void BinaryStream::WriteSingle(float value) {
  char b[4];
  StoreLittle(b, std::bit_cast<uint32_t>(value), 4);
  Put(b, 4);
}

void BinaryStream::WriteDouble(double value) {
  char b[8];
  StoreLittle(b, std::bit_cast<uint64_t>(value), 8);
  Put(b, 8);
}

// A Boolean is stored as a 16-bit -1 for true and 0 for false. GetBoolean reads any nonzero value
// as true.
void BinaryStream::WriteBoolean(bool value) { WriteInteger(value ? -1 : 0); }

void BinaryStream::WriteVariant(const Variant& value) {
  const VarType type = value.Type();
  // The tag is always written. Kinds that fall to the default write only the tag, with no payload
  // after it.
  WriteInteger(static_cast<int16_t>(static_cast<uint16_t>(type)));
  switch (type) {
    case VarType::Integer: WriteInteger(value.ToInt()); break;
    case VarType::Long: WriteLong(value.ToLong()); break;
    case VarType::Single: WriteSingle(value.ToSingle()); break;
    case VarType::Double: WriteDouble(value.ToDouble()); break;
    case VarType::String: WriteString(value.ToString()); break;
    case VarType::Boolean: WriteBoolean(value.ToBool()); break;
    default: break;  // empty and null carry nothing; other kinds are not stored
  }
}

void BinaryStream::GetString(std::string& value) {
  int16_t n = 0;
  GetInteger(n);
  // A zero or negative count reads as an empty string and consumes no bytes.
  if (n <= 0) {
    value.clear();
    return;
  }
  const size_t size = static_cast<size_t>(n);
  const char* p = Need(size);
  bool ascii;
  // pos_ is already past the string, so the bytes readable from p number data_.size() - pos_ +
  // size. At least eight are needed for the word read. For size 3 the mask is 0xFFFFFF, which
  // keeps the string's three bytes in the low end of the little-endian word.
  if (std::endian::native == std::endian::little && size <= 8 && data_.size() - pos_ + size >= 8) {
    // Most strings of a show are short codes: their bytes are looked at in one word, read
    // from the input, which goes on for at least eight bytes.
    uint64_t word;
    std::memcpy(&word, p, 8);
    const uint64_t mask = size == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1;
    ascii = (word & mask & 0x8080808080808080ULL) == 0;
  } else {
    ascii = IsAscii(p, size);
  }
  if (ascii) {
    value.assign(p, static_cast<size_t>(n));
  } else {
    value = common::DecodeText(std::string_view(p, static_cast<size_t>(n)));
  }
}

void BinaryStream::GetVariant(Variant& value) {
  int16_t tag = 0;
  GetInteger(tag);
  switch (tag) {
    case 0: value = Variant(); break;
    case 1: value = Variant::Null(); break;
    case 2: {
      int16_t v = 0;
      GetInteger(v);
      value = Variant(v);
      break;
    }
    case 3: {
      int32_t v = 0;
      GetLong(v);
      value = Variant(v);
      break;
    }
    case 4: {
      float v = 0;
      GetSingle(v);
      value = Variant(v);
      break;
    }
    case 5: {
      double v = 0;
      GetDouble(v);
      value = Variant(v);
      break;
    }
    case 8: {
      std::string v;
      GetString(v);
      value = Variant(std::move(v));
      break;
    }
    case 11: {
      bool v = false;
      GetBoolean(v);
      value = Variant(v);
      break;
    }
    // An unknown tag reads no payload and gives the 32-bit integer 10.
    default: value = Variant(int32_t{10}); break;
  }
}

int32_t BinaryStream::GetCount(int32_t minRecordBytes, int32_t kindMessage) {
  // The offset of the count itself is saved, for the message.
  const size_t at = pos_;
  int32_t n = 0;
  GetLong(n);
  const size_t left = data_.size() - pos_;
  // The product is taken in 64 bits so a huge count cannot overflow. For example, n=1000 with
  // minRecordBytes 62 needs 62000 bytes left; with only 5000 left, the structure error is raised.
  if (n < 0 || static_cast<uint64_t>(n) * static_cast<uint64_t>(minRecordBytes) > left) {
    throw AutomationError(kStructureError, common::GetMessage(profile_->showSource),
                          common::FormatMessage(profile_->binaryStructure,
                                                {Variant(std::to_string(at)), Variant(std::to_string(n)),
                                                 Variant(common::GetMessage(kindMessage)),
                                                 Variant(std::to_string(left))}));
  }
  return n;
}

}  // namespace zephra::document
