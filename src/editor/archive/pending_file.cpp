#include "pending_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/automation_error.h"
#include "common/paths.h"

namespace zephra::editor {

PendingFile::PendingFile(std::string target, std::string source)
    : target_(std::move(target)), source_(std::move(source)) {
  fd_ = common::CreateTemporaryFile(target_, temporary_, source_);
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : target_(std::move(other.target_)),
      source_(std::move(other.source_)),
      temporary_(std::exchange(other.temporary_, {})),
      fd_(std::exchange(other.fd_, -1)),
      written_(other.written_),
      finished_(other.finished_) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    Discard();
    target_ = std::move(other.target_);
    source_ = std::move(other.source_);
    temporary_ = std::exchange(other.temporary_, {});
    fd_ = std::exchange(other.fd_, -1);
    written_ = other.written_;
    finished_ = other.finished_;
  }
  return *this;
}

PendingFile::~PendingFile() { Discard(); }

void PendingFile::Fail(int errnoValue) {
  Discard();
  common::RaiseFileError(errnoValue, target_, source_);
}

void PendingFile::Write(const char* data, size_t size) {
  if (fd_ < 0 || finished_) Fail(EBADF);
  size_t done = 0;
  while (done < size) {
    const ssize_t w = ::write(fd_, data + done, size - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    done += static_cast<size_t>(w);
  }
  written_ += size;
}

void PendingFile::Finish() {
  if (fd_ < 0 || finished_) return;
  // The descriptor stays open: it holds the lock that tells other writes of the same target
  // this file is not a leftover, until it is renamed into place or discarded.
  if (::fsync(fd_) != 0) Fail(errno);
  finished_ = true;
}

void PendingFile::Commit() {
  if (temporary_.empty()) Fail(EBADF);
  Finish();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
  temporary_.clear();
  // The bytes were flushed before the rename; the close only lets the lock go.
  ::close(std::exchange(fd_, -1));
  common::RemoveStaleTemporaryFiles(target_);
}

void PendingFile::Discard() noexcept {
  // Unlinked before the lock goes, so no other write sees the file unlocked.
  if (!temporary_.empty()) ::unlink(std::exchange(temporary_, {}).c_str());
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace zephra::editor
