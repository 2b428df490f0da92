/*
 * Checks the path helpers in three groups: text-only path handling, folder creation and lookup
 * without regard to letter case, and whole-file reads and writes. Atomic writes go through a
 * temporary file named "." plus the target's name plus ".tmp" and digits, kept in the target's
 * folder. Such a file is removed by a later write of the same target once its own write is no
 * longer under way. Reads accept only regular files, refuse pipes at once, and fill a reused
 * buffer with exactly the file's bytes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/automation_error.h"
#include "common/paths.h"
#include "support/temp_home.h"

using namespace zephra::common;

TEST(Paths, ParentDirectoryAddSeparatorAndJoin) {
  // The result ends at the last slash, so anything after it goes, arguments with blanks included.
  // A closing slash is not taken as that last slash: "/dir/" gives "/". A name with no slash gives
  // an empty string.
  EXPECT_EQ(ParentDirectory("/opt/host/qvxhost --automation"), "/opt/host/");
  EXPECT_EQ(ParentDirectory("/dir/"), "/");
  EXPECT_EQ(ParentDirectory("/a/b/c"), "/a/b/");
  EXPECT_EQ(ParentDirectory("name"), "");
  // Trailing blanks are trimmed before one slash is added, and none is added when the path already
  // ends in one.
  EXPECT_EQ(AddSeparator("/a/b  "), "/a/b/");
  EXPECT_EQ(AddSeparator("/a/"), "/a/");
  // Both parts lose their surrounding blanks. An absolute name replaces the folder outright, and
  // "." and ".." are resolved against the folder: "../../pic.bmp" from "/data/menu/sub" climbs two
  // levels to "/data/pic.bmp".
  const std::tuple<const char*, const char*, const char*> joins[] = {
      {"/data/menu", "pic.bmp", "/data/menu/pic.bmp"},
      {" /data/menu/ ", " pic.bmp ", "/data/menu/pic.bmp"},
      {"/data/menu", "/abs/pic.bmp", "/abs/pic.bmp"},
      {"/data/menu", "./pic.bmp", "/data/menu/pic.bmp"},
      {"/data/menu", "../pic.bmp", "/data/pic.bmp"},
      {"/data/menu/sub", "../../pic.bmp", "/data/pic.bmp"},
      {"/data", "sub/pic.bmp", "/data/sub/pic.bmp"},
  };
  for (const auto& [dir, name, expected] : joins) EXPECT_EQ(JoinPath(dir, name), expected) << name;
}

TEST(Paths, MakeDirectoriesCreatesEveryLevelAndReportsFailures) {
  zephra::testing::TempDir dir;
  const std::string deep = dir.File("a/b/c");
  MakeDirectories(deep);
  EXPECT_TRUE(DirectoryExists(deep));
  // FileExists is true for a folder as well, while DirectoryExists is false for a plain file and
  // for an empty path.
  EXPECT_TRUE(FileExists(deep));
  MakeDirectories(deep);  // again: nothing to do
  dir.Write("file", "x");
  EXPECT_TRUE(FileExists(dir.File("file")));
  EXPECT_FALSE(DirectoryExists(dir.File("file")));
  EXPECT_FALSE(DirectoryExists(""));
  // "file" is a plain file, so no folder can be made below it and the call throws instead of
  // returning quietly.
  EXPECT_THROW(MakeDirectories(dir.File("file/below")), AutomationError);
}

TEST(Paths, FilesAreFoundWithoutRegardToCase) {
  zephra::testing::TempDir dir;
  dir.Write("Menu.cfg", "x");
  // The name comes back spelled as it is on disk ("Menu.cfg"), both for a lookup inside a folder
  // and for a whole path; with no match the result tests false.
  EXPECT_EQ(FindFileNoCase(dir.Path(), "menu.cfg"), dir.File("Menu.cfg"));
  EXPECT_EQ(ResolvePathNoCase(dir.File("MENU.CFG")), dir.File("Menu.cfg"));
  EXPECT_FALSE(FindFileNoCase(dir.Path(), "other.cfg"));
}

TEST(Paths, AtomicWriteReplacesOnlyWhenComplete) {
  zephra::testing::TempDir dir;
  const std::string target = dir.Write("show.zep", "old");
  WriteFileAtomically(target, "new content");
  EXPECT_EQ(zephra::testing::ReadAll(target), "new content");
  // When the rename cannot happen the target stays and no temporary file is left behind.
  dir.Write("busy/keep", "kept");
  EXPECT_THROW(WriteFileAtomically(dir.File("busy"), "lost"), AutomationError);
  EXPECT_EQ(zephra::testing::ReadAll(dir.File("busy/keep")), "kept");
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
    (void)e;
    ++entries;
  }
  // Only show.zep and busy are left, so the temporary file of the failed write was removed.
  EXPECT_EQ(entries, 2u);
  try {
    ReadFileBytes(dir.File("none"), "Test");
    FAIL();
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), err::FileNotFound);
  }
}

// A write removes leftover temporary files of its own target, but not one still held open by
// another write.
TEST(Paths, AWriteRemovesTheTemporaryFilesInterruptedWritesOfItsTargetLeft) {
  zephra::testing::TempDir dir;
  const std::string target = dir.Write("show.zep", "old");
  // Left by writes that were killed, and a write of the same target still under way.
  dir.Write(".show.zep.tmp123", "stale");
  dir.Write(".show.zep.tmp9", "stale");
  std::string active;
  // This makes a temporary file for the same target, puts its path in active, and keeps its
  // descriptor open, standing in for a write that has not ended.
  const int activeFd = CreateTemporaryFile(target, active, "Test");
  // Not temporary files of this target.
  const char* others[] = {".show.zep.tmpx1", ".other.zep.tmp1", "show.zep.tmp1", ".show.zep.tmp1.bak"};
  for (const char* name : others) dir.Write(name, "keep");
  WriteFileAtomically(target, "new");
  EXPECT_EQ(zephra::testing::ReadAll(target), "new");
  EXPECT_FALSE(FileExists(dir.File(".show.zep.tmp123")));
  EXPECT_FALSE(FileExists(dir.File(".show.zep.tmp9")));
  EXPECT_TRUE(FileExists(active));
  for (const char* name : others) EXPECT_TRUE(FileExists(dir.File(name))) << name;
  // Once its write ends without a rename, the next write takes it for a leftover.
  ::close(activeFd);
  WriteFileAtomically(target, "newer");
  EXPECT_FALSE(FileExists(active));
}

TEST(Paths, FilesReadOneAfterTheOtherIntoOneBufferEachComeWhole) {
  zephra::testing::TempDir dir;
  std::string buffer = "left over";
  // Larger and smaller than the buffer's last file, empty, and larger than a read's chunk.
  for (size_t size : {5000u, 10u, 0u, 70000u, 4999u}) {
    std::string bytes(size, '\0');
    // The contents depend on the size, so a byte left over from an earlier file shows up as a
    // mismatch.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + size) % 26);
    const std::string path = dir.Write("f" + std::to_string(size), bytes);
    ReadFileBytesInto(path, "Test", buffer);
    EXPECT_EQ(buffer, bytes) << size;
  }
  try {
    ReadFileBytesInto(dir.File("none"), "Test", buffer);
    FAIL();
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), err::FileNotFound);
  }
  // A failed read empties the buffer rather than leaving the previous file's bytes in it.
  EXPECT_TRUE(buffer.empty());
}

TEST(Paths, OnlyRegularFilesAreReadWhole) {
  try {
    // /dev/zero is a character device that never ends, so it is refused as BadFileName before any
    // read.
    ReadFileBytes("/dev/zero", "Test");
    FAIL();
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.Number(), err::BadFileName);
  }
}

TEST(Paths, APipeIsRefusedAtOnceRatherThanWaitedOn) {
  zephra::testing::TempDir dir;
  const std::string fifo = dir.File("pipe");
  // A plain POSIX open of a FIFO for reading blocks until a writer appears, so this test only
  // finishes if the open is refused without waiting.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(OpenRegularFileForRead(fifo, "Test"), AutomationError);
}
