#pragma once
// Reader and writer of the primitive items of the binary slide-show form: little-endian
// integers and floats, Booleans as 16-bit 0 / -1, strings with a 16-bit byte count, tagged
// variants. A file is read into memory whole and every read is checked against its end, so a
// cut or corrupt file fails with error 62 or a structure error instead of reading garbage.
// Output is collected in memory and put in place only by FileClose, through a temporary file
// renamed over the target, so a failed save never destroys the file it replaces.

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/automation_error.h"
#include "common/variant.h"
#include "message_profile.h"

namespace zephra::document {

class BinaryStream {
 public:
  static constexpr std::string_view kMagic = "ZEPFILE";

  // Smallest sizes of the records, used to refuse counts the rest of a file cannot hold.
  static constexpr int32_t kMinSlideRecord = 24;
  static constexpr int32_t kMinIconRecord = 52;
  static constexpr int32_t kMinValueRecord = 62;
  static constexpr int32_t kMinValueRecordV1 = 94;

  explicit BinaryStream(const MessageProfile& profile = MessageProfile::Current());
  ~BinaryStream();
  BinaryStream(const BinaryStream&) = delete;
  BinaryStream& operator=(const BinaryStream&) = delete;

  // Writing: prepares the file and writes the magic; true. Reading: reads the file and tells
  // whether it starts with the magic. A file that cannot be opened is reported in a message box
  // ("Error at SOURCE"); the result is false and later writes raise that same error.
  bool OpenFile(const std::string& path, bool bWrite);
  // Reading, the same, with the file read into buffer's memory (TakeBytes hands it back):
  // a reader of many files keeps one buffer for all of them.
  bool OpenFileReusing(const std::string& path, std::string buffer);
  // Reading from bytes held in memory; true when they start with the magic.
  bool OpenBytes(std::string bytes);
  // Writing into memory (Bytes() gives the result); writes the magic.
  void OpenMemory();
  // Reading: closes. Writing to a file: puts the written bytes in place (raises the platform's
  // file error when that fails). Closing a closed stream does nothing.
  void FileClose();

  bool IsOpenForReading() const { return reading_; }
  bool IsOpenForWriting() const { return writing_; }
  // The bytes written so far (memory or file output), or the bytes read.
  const std::string& Bytes() const { return data_; }
  // Hands over the bytes of a file opened for reading (for the text reader when the magic did
  // not match) and closes the stream.
  std::string TakeBytes();
  bool HasBytes() const { return haveBytes_; }
  size_t Position() const { return pos_; }
  size_t Size() const { return data_.size(); }

  void WriteString(std::string_view value);
  void WriteInteger(int16_t value);
  void WriteLong(int32_t value);
  void WriteSingle(float value);
  void WriteDouble(double value);
  void WriteBoolean(bool value);
  void WriteVariant(const common::Variant& value);

  // Reading a show calls these for every field of every value: the plain items are inline.
  void GetString(std::string& value);
  // Passes over the next string when it is text, in plain ASCII (which reads as itself), and
  // tells whether it did; otherwise nothing is read. A field that mostly holds its default is
  // then not written again.
  bool SkipStringIf(std::string_view text) {
    if (!reading_ || data_.size() - pos_ < 2 + text.size()) return false;
    const char* const p = data_.data() + pos_;
    if (IntegerAt(p) != static_cast<int16_t>(text.size()) || std::memcmp(p + 2, text.data(), text.size()) != 0) {
      return false;
    }
    for (const char c : text) {
      if (static_cast<unsigned char>(c) > 0x7F) return false;
    }
    pos_ += 2 + text.size();
    return true;
  }
  // Passes over a string, with GetString's checks.
  void SkipString() {
    int16_t n = 0;
    GetInteger(n);
    if (n > 0) Need(static_cast<size_t>(n));
  }
  void GetInteger(int16_t& value) { value = static_cast<int16_t>(static_cast<uint16_t>(Little<2>(Need(2)))); }
  void GetLong(int32_t& value) { value = static_cast<int32_t>(static_cast<uint32_t>(Little<4>(Need(4)))); }
  void GetSingle(float& value) { value = std::bit_cast<float>(static_cast<uint32_t>(Little<4>(Need(4)))); }
  void GetDouble(double& value) { value = std::bit_cast<double>(Little<8>(Need(8))); }
  void GetBoolean(bool& value) {
    int16_t v = 0;
    GetInteger(v);
    value = v != 0;
  }
  void GetVariant(common::Variant& value);

  // The next n bytes of the input when that many are left (and moves past them), or null
  // without moving: a record's fixed-size run of fields is checked once, and read item by item
  // (each with its own check and error) only when the input ends inside it.
  const char* TryTake(size_t n) {
    if (!reading_ || n > data_.size() - pos_) return nullptr;
    const char* p = data_.data() + pos_;
    pos_ += n;
    return p;
  }
  // The items at p, as the Get functions read them.
  static int16_t IntegerAt(const char* p) { return static_cast<int16_t>(static_cast<uint16_t>(Little<2>(p))); }
  static int32_t LongAt(const char* p) { return static_cast<int32_t>(static_cast<uint32_t>(Little<4>(p))); }
  static double DoubleAt(const char* p) { return std::bit_cast<double>(Little<8>(p)); }
  static bool BooleanAt(const char* p) { return IntegerAt(p) != 0; }

  // Reads a record count and checks that so many records of at least minRecordBytes each can
  // still follow; otherwise error 1001 naming the offset, the count and the kind (a message
  // number: slide, icon, value).
  int32_t GetCount(int32_t minRecordBytes, int32_t kindMessage);

 private:
  // The next `bytes` bytes of the input, checked against its end.
  const char* Need(size_t bytes) {
    if (!reading_ || bytes > data_.size() - pos_) FailNeed(bytes);
    const char* p = data_.data() + pos_;
    pos_ += bytes;
    return p;
  }
  [[noreturn]] void FailNeed(size_t bytes) const;
  // The little-endian number in the N bytes at p.
  template <size_t N>
  static uint64_t Little(const char* p) {
    uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, p, N);
    } else {
      for (size_t i = 0; i < N; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    return v;
  }
  void Put(const void* bytes, size_t n);
  void CheckWritable();

  const MessageProfile* profile_;
  std::string path_;
  std::string data_;
  size_t pos_ = 0;
  bool reading_ = false;
  bool writing_ = false;
  bool toFile_ = false;
  bool haveBytes_ = false;
  std::optional<common::AutomationError> openError_;
};

}  // namespace zephra::document
