/*
 * Builds and inspects POSIX paths, finds the suite's writable and read-only folders, and reads and
 * writes whole files. A write goes through WriteFileAtomically: CreateTemporaryFile makes a locked
 * sibling file, the bytes are written and synced, that file is renamed over the target, and
 * RemoveStaleTemporaryFiles then deletes sibling temporaries whose lock nobody holds. The
 * exclusive advisory lock is the only state writers share: holding it marks a temporary as in use.
 * Creation and clean-up both compare the open file with what its name leads to before they act on
 * it. Reads pass through OpenRegularFileForRead, which refuses anything but a regular file before
 * ReadFileBytes or ReadFileBytesInto read to end of file.
 */
#include "paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "automation_error.h"
#include "string_res.h"
#include "text.h"
#include "variant.h"

namespace zephra::common {

namespace {
constexpr int32_t kMsgOutputIsInput = 30904;  // %0% the output
}  // namespace

std::string AddSeparator(std::string_view path) {
  std::string p(TrimRightSpaces(path));
  // Example: "/a/b  " becomes "/a/b/"; an empty or all-blank path becomes "/".
  if (p.empty() || p.back() != kPathSeparator) p.push_back(kPathSeparator);
  return p;
}

// Trailing separators are skipped first, so a folder path gives its own parent. "/a/b/c" gives
// "/a/b/" and "/a/b/" gives "/a/"; "/" alone and a bare name give empty.
std::string ParentDirectory(std::string_view path) {
  size_t i = path.size();
  while (i > 0 && path[i - 1] == kPathSeparator) --i;
  while (i > 0) {
    if (path[i - 1] == kPathSeparator) return std::string(path.substr(0, i));
    --i;
  }
  return "";
}

// Blanks are trimmed from both parts. Example: directory "/x/y" and name "../z": the "../" is
// consumed and the directory stepped up to "/x/", giving "/x/z". Each further "../" steps up one
// more level.
std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string dir(TrimSpaces(directory));
  std::string_view n = TrimSpaces(name);
  if (!n.empty() && n[0] == kPathSeparator) return std::string(n);
  while (!n.empty() && n[0] == '.') {
    if (n.size() >= 2 && n[1] == kPathSeparator) {
      n.remove_prefix(2);
    } else if (n.size() >= 3 && n[1] == '.' && n[2] == kPathSeparator) {
      n.remove_prefix(3);
      dir = ParentDirectory(dir);
    } else {
      n.remove_prefix(1);
    }
  }
  return AddSeparator(dir) + std::string(n);
}

// Each prefix that ends just before a separator is one level: "/a/b" tries "/a", then "/a/b". The
// separator at index 0 is skipped, so the root itself is never created.
void MakeDirectories(std::string_view path) {
  const std::string p = AddSeparator(path);
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != kPathSeparator || i == 0) continue;
    const std::string level = p.substr(0, i);
    if (DirectoryExists(level)) continue;
    // EEXIST is accepted because another process may create the level between the existence check
    // and mkdir.
    if (::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
      RaiseFileError(errno, level, "MakeDirectories");
    }
  }
}

// stat follows symbolic links, so a link whose target is missing counts as absent. An empty path
// is absent without any system call.
bool FileExists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0;
}

bool DirectoryExists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileNameOf(std::string_view path) {
  const size_t pos = path.rfind(kPathSeparator);
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

// An empty directory means the working directory. The exact spelling costs one stat; only when it
// fails is the folder listed, and the first case-insensitive match in readdir's order wins.
std::optional<std::string> FindFileNoCase(std::string_view directory, std::string_view name) {
  const std::string dir = directory.empty() ? std::string(".") : std::string(directory);
  const std::string exact = JoinPath(dir, name);
  if (FileExists(exact)) return exact;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = ::readdir(d)) {
    if (EqualsNoCase(e->d_name, name)) {
      found = JoinPath(dir, e->d_name);
      break;
    }
  }
  ::closedir(d);
  return found;
}

// Only the last element is matched without regard to case. The parent must be spelt as stored, or
// opening it fails and nothing is returned.
std::optional<std::string> ResolvePathNoCase(std::string_view path) {
  if (FileExists(path)) return std::string(path);
  const std::string parent = ParentDirectory(path);
  const std::string name = FileNameOf(path);
  if (name.empty()) return std::nullopt;
  return FindFileNoCase(parent.empty() ? "." : parent, name);
}

std::string ProgramDirectory() {
  char buf[4096];
  // The link text is not null-terminated, so its length comes from readlink's result; when the
  // link cannot be read, "." is returned.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string exe(buf, static_cast<size_t>(n));
  std::string dir = ParentDirectory(exe);
  // Drops the trailing separator unless the parent is the root, which stays "/".
  if (dir.size() > 1 && dir.back() == kPathSeparator) dir.pop_back();
  return dir;
}

std::string DataHome() {
  // Removes trailing separators but keeps a lone "/". A variable that is set but empty counts as
  // unset.
  auto strip = [](std::string p) {
    while (p.size() > 1 && p.back() == kPathSeparator) p.pop_back();
    return p;
  };
  if (const char* h = std::getenv("ZEPHRA_HOME"); h && *h) return strip(h);
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return strip(JoinPath(x, "zephra"));
  const char* home = std::getenv("HOME");
  // Without HOME the tree is placed under /tmp.
  return strip(JoinPath(JoinPath(home && *home ? home : "/tmp", ".local/share"), "zephra"));
}

std::string ResourceDirectory() {
  if (const char* d = std::getenv("ZEPHRA_DATA_DIR"); d && *d) return d;
  const std::string prog = ProgramDirectory();
  for (const char* rel : {"data", "../share/zephra"}) {
    const std::string candidate = JoinPath(prog, rel);
    // A candidate is taken only when it holds a "lang" folder; "data" is tried before
    // "../share/zephra".
    if (DirectoryExists(JoinPath(candidate, "lang"))) return candidate;
  }
#ifdef ZEPHRA_SOURCE_DATA_DIR
  // Used when neither candidate has "lang". Without this macro, the "data" path beside the
  // executable is returned even though it lacks "lang".
  return ZEPHRA_SOURCE_DATA_DIR;
#else
  return JoinPath(prog, "data");
#endif
}

namespace {

// The name a temporary file of target starts with; what follows it is digits only.
std::string TemporaryPrefix(const std::string& target) { return "." + FileNameOf(target) + ".tmp"; }

// Device and inode together identify one file, whatever path led to it.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

int CreateTemporaryFile(const std::string& target, std::string& tmpPath, const std::string& source) {
  const std::string dir = ParentDirectory(target);
  // dir keeps its trailing separator, so the prefix reads "/dir/.NAME.tmp". An empty dir leaves
  // the file relative to the working directory.
  const std::string prefix = (dir.empty() ? std::string() : dir) + TemporaryPrefix(target);
  // One engine per thread, seeded once: making a random device is costly on some machines (it
  // asks the processor what it offers), and a name only has to differ from the others' (a name
  // taken meanwhile is refused by O_EXCL and the next one tried).
  thread_local std::minstd_rand engine(std::random_device{}());
  int lastError = EEXIST;
  // Up to 100 names, each with a number from 0 to 999999 appended. Only a taken name (EEXIST) or a
  // lost race moves on to the next attempt; any other open error ends the loop and is raised. When
  // every attempt fails that way, EEXIST is raised.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix + std::to_string(engine() % 1000000);
    const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      lastError = errno;
      if (lastError == EEXIST) continue;
      break;
    }
    // Between the create and the lock another write's clean-up may have taken the new file for
    // a leftover and removed it: then the name no longer leads to this file, and we start over.
    struct stat mine {}, named {};
    // flock without LOCK_NB waits while a clean-up briefly holds the lock. The file counts as this
    // write's only when the name still leads to the same device and inode afterwards.
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0 && ::lstat(candidate.c_str(), &named) == 0 &&
        SameFile(mine, named)) {
      tmpPath = candidate;
      return fd;
    }
    ::close(fd);
  }
  RaiseFileError(lastError, target, source);
}

void RemoveStaleTemporaryFiles(const std::string& target) {
  const std::string dir = ParentDirectory(target);
  // The folder is listed as "." when dir is empty, but paths are built from dir itself, which is
  // either empty or ends in a separator.
  const std::string folder = dir.empty() ? std::string(".") : dir;
  const std::string prefix = TemporaryPrefix(target);
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    // Matches ".NAME.tmp" followed by one or more characters, all of them digits. For "a.txt",
    // ".a.txt.tmp42" is taken, while ".a.txt.tmp" and ".a.txt.tmp4x" are not.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    names.emplace_back(name);
  }
  ::closedir(d);
  // Names are gathered and the listing closed before any unlink, so removing entries cannot
  // disturb the directory stream.
  for (const std::string& name : names) {
    const std::string path = dir + name;
    // O_NOFOLLOW refuses a symbolic link with a matching name, and O_NONBLOCK keeps a FIFO from
    // blocking the open. Whatever fails to open is passed over.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // LOCK_NB turns a held lock into a skip instead of a wait. The lstat comparison checks that
    // the name still leads to the locked file before it is unlinked.
    struct stat held {}, named {};
    // A write still under way holds its lock; only an abandoned file can be locked here.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && SameFile(held, named)) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

// A short write resumes where it stopped, and an interrupted one is retried. Any other write
// failure, and a failed fsync or rename, removes the temporary file and leaves the target as it
// was.
void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  std::string tmp;
  const int fd = CreateTemporaryFile(path, tmp, "WriteFile");
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::unlink(tmp.c_str());
      ::close(fd);
      RaiseFileError(e, path, "WriteFile");
    }
    done += static_cast<size_t>(w);
  }
  // The data is flushed before the rename makes the target's name lead to it.
  if (::fsync(fd) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    ::close(fd);
    RaiseFileError(e, path, "WriteFile");
  }
  // The lock is held until the rename is done, so no clean-up takes the finished file.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    ::close(fd);
    RaiseFileError(e, path, "WriteFile");
  }
  ::close(fd);
  // Runs after close. This write's own file now carries the target's name, so the temporary prefix
  // no longer matches it.
  RemoveStaleTemporaryFiles(path);
}

// stat follows links, so a link and its target compare equal. An empty or missing path gives
// false, which is how missing inputs pass RefuseOutputOverInput.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void RefuseOutputOverInput(const std::string& output, std::initializer_list<std::string> inputs,
                           const std::string& source) {
  for (const std::string& input : inputs) {
    if (SameFile(output, input)) {
      throw AutomationError(err::BadFileName, source, FormatMessage(kMsgOutputIsInput, {Variant(output)}));
    }
  }
}

int OpenRegularFileForRead(const std::string& path, const std::string& source) {
  // Non-blocking, so opening a pipe with no writer returns at once and can be refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) RaiseFileError(errno, path, source);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    RaiseFileError(e, path, source);
  }
  // A folder raises the platform's EISDIR error, and each other kind (pipe, device, socket) raises
  // BadFileName; every branch closes the descriptor first.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    RaiseFileError(EISDIR, path, source);
  }
  // Only a regular file gets past this check, and its descriptor is switched back to blocking mode
  // before it is returned.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw AutomationError(err::BadFileName, source, "Not a regular file: " + path);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string ReadFileBytes(const std::string& path, const std::string& source) {
  const int fd = OpenRegularFileForRead(path, source);
  struct stat st {};
  ::fstat(fd, &st);
  std::string out;
  // The size is only a capacity hint: reading stops at end of file, so a file that changed size
  // meanwhile, or reports size zero, is still read whole.
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  while (true) {
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      RaiseFileError(e, path, source);
    }
    if (r == 0) break;
    out.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  return out;
}

void ReadFileBytesInto(const std::string& path, const std::string& source, std::string& out) {
  int fd = -1;
  try {
    fd = OpenRegularFileForRead(path, source);
  } catch (...) {
    // A failed open empties out too, so no earlier file's bytes stay in it.
    out.clear();
    throw;
  }
  const auto fail = [&](int e) {
    ::close(fd);
    out.clear();
    RaiseFileError(e, path, source);
  };
  struct stat st {};
  ::fstat(fd, &st);
  // Read into the memory out has: resizing it to a size it had before writes nothing.
  const size_t size = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  // A file that reports no size gives 0 here, skips the first loop and is read by the loop further
  // down.
  out.resize(size);
  size_t got = 0;
  while (got < size) {
    const ssize_t r = ::read(fd, out.data() + got, size - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  // A file that shrank is cut to what was read. Example: stat says 100, read gives 60 and then 0,
  // so out keeps 60 bytes and the read-on loop is skipped.
  out.resize(got);
  if (got == size) {
    // A file that grew since it was looked at is read on to its end.
    char buf[65536];
    while (true) {
      const ssize_t r = ::read(fd, buf, sizeof buf);
      if (r < 0) {
        if (errno == EINTR) continue;
        fail(errno);
      }
      if (r == 0) break;
      out.append(buf, static_cast<size_t>(r));
    }
  }
  ::close(fd);
}

}  // namespace zephra::common
