/*
 * Drives the tool's archive export, info and import commands against a temporary data home that
 * holds a show, its help file and one picture. SetUp writes those files fresh for each test and
 * keeps their full paths in the fixture's strings, which the tests compare with the tool's output.
 * The tests cover a round trip back to the original folders and into another one, how existing
 * files are kept, replaced or asked about, and archives whose stored paths or contents must
 * restore nothing. Throughout, exit code 0 marks success, 1 a failed command and 2 a usage
 * mistake.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "editor/archive_bytes.h"
#include "run_tool.h"
#include "support/temp_home.h"

using zephra::testing::ArchiveBytes;
using zephra::testing::ReadAll;
using zephra::testing::RunTool;

namespace {

class ToolArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    h_ = home_.Path();
    help_ = home_.Write("part/help.html", "help");
    // The picture is 16385 bytes of 'a', so every restore can be checked byte for byte against
    // that same string.
    pic_ = home_.Write("part/pics/a.bmp", std::string(16385, 'a'));
    // The show names the picture twice by the same relative path, yet info lists one file line for
    // it, so each distinct file is stored once.
    show_ = home_.Write("part/part.zep", zephra::testing::ShowText(help_, {"pics/a.bmp", "pics/a.bmp"}));
    // Only a path here; no archive file exists until a test exports.
    archive_ = home_.File("part.exp");
  }

  zephra::testing::TempHome home_;
  // h_ is the data home; help_, pic_ and show_ are the full paths SetUp wrote, and archive_ is
  // where exports go.
  std::string h_, help_, pic_, show_, archive_;
};

TEST_F(ToolArchive, ExportListsAndRestoresAShowWithItsFiles) {
  // The comment's CR LF is kept in the archive, and info shows it as the two characters backslash
  // and n.
  const auto exported = RunTool({"archive", "export", show_, archive_, "--comment", "line 1\r\nline 2"}, h_);
  EXPECT_EQ(exported.exitCode, 0) << exported.err;
  // A successful export prints nothing on either stream.
  EXPECT_EQ(exported.out + exported.err, "");

  const auto info = RunTool({"archive", "info", archive_}, h_);
  EXPECT_EQ(info.exitCode, 0) << info.err;
  // The timestamp is matched only by its shape, digits for date and time, because it changes with
  // each export; "\\\\n" in the source is a regex matching a literal backslash followed by n; each
  // file line ends with its size in bytes, 4 for help and 16385 for the picture.
  EXPECT_TRUE(std::regex_match(info.out, std::regex("name: " + h_ + "/part/part.zep\n"
                                                    "timestamp: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\n"
                                                    "comment: line 1\\\\nline 2\n"
                                                    "file: " + h_ + "/part/help.html 4\n"
                                                    "file: " + h_ + "/part/pics/a.bmp 16385\n")))
      << info.out;

  // With the part folder gone the import meets no existing show, which it would refuse, so each
  // file goes back to the path it came from, as the "x -> x" lines show.
  std::filesystem::remove_all(home_.File("part"));
  const auto restored = RunTool({"archive", "import", archive_}, h_);
  EXPECT_EQ(restored.exitCode, 0) << restored.err;
  EXPECT_EQ(restored.out, "slide show: " + show_ + "\nfile: " + help_ + " -> " + help_ + "\nfile: " + pic_ + " -> " +
                              pic_ + "\n");
  EXPECT_EQ(ReadAll(pic_), std::string(16385, 'a'));
  const std::string showText = ReadAll(show_);
  EXPECT_NE(showText.find("\tHELPFILE=" + help_ + "\r\n"), std::string::npos);
  // Restored where it led, the picture keeps the path the show gave it.
  EXPECT_NE(showText.find("\t\tGRAPHIC=pics/a.bmp\r\n"), std::string::npos);

  // Into another folder (given relative to the current one): the layout below part/ is kept
  // and the show refers to the new places.
  const std::string into = std::filesystem::relative(home_.File("moved")).string();
  // The tool resolves the relative folder itself; its output names the full path below h_.
  const auto moved = RunTool({"archive", "import", archive_, "--into", into}, h_);
  EXPECT_EQ(moved.exitCode, 0) << moved.err;
  const std::string m = h_ + "/moved";
  EXPECT_EQ(moved.out, "slide show: " + m + "/part.zep\nfile: " + help_ + " -> " + m + "/help.html\nfile: " + pic_ +
                           " -> " + m + "/pics/a.bmp\n");
  const std::string movedText = ReadAll(m + "/part.zep");
  // Moved, the help file and the picture are both written as full paths into the new folder,
  // unlike the relative picture path kept by the plain restore.
  EXPECT_NE(movedText.find("\tHELPFILE=" + m + "/help.html\r\n"), std::string::npos) << movedText;
  EXPECT_NE(movedText.find("\t\tGRAPHIC=" + m + "/pics/a.bmp\r\n"), std::string::npos) << movedText;
  EXPECT_EQ(ReadAll(m + "/pics/a.bmp"), std::string(16385, 'a'));
}

TEST_F(ToolArchive, ExistingFilesAreKeptReplacedOrAskedFor) {
  ASSERT_EQ(RunTool({"archive", "export", show_, archive_}, h_).exitCode, 0);
  home_.Write("part/pics/a.bmp", "changed");

  // The show exists and --replace-show is not given, so the whole import stops before touching any
  // file, and the changed picture stays.
  const auto refused = RunTool({"archive", "import", archive_, "--overwrite", "all"}, h_);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "error 58: The slide show " + show_ + " exists already; the archive is not restored. (Export.Read)\n");
  EXPECT_EQ(ReadAll(pic_), "changed");

  // With --overwrite none an existing file stays, and the archived one goes beside it under the
  // next free Copy(n) name, here Copy(1), which the show then names by its full path.
  const std::string copy = h_ + "/part/pics/Copy(1) of a.bmp";
  const auto none = RunTool({"archive", "import", archive_, "--overwrite", "none", "--replace-show"}, h_);
  EXPECT_EQ(none.exitCode, 0) << none.err;
  EXPECT_NE(none.out.find("file: " + pic_ + " -> " + copy + "\n"), std::string::npos);
  EXPECT_EQ(ReadAll(pic_), "changed");
  EXPECT_EQ(ReadAll(copy), std::string(16385, 'a'));
  EXPECT_NE(ReadAll(show_).find("\t\tGRAPHIC=" + copy + "\r\n"), std::string::npos);

  // On the terminal: replace the help file, keep the picture (a second copy).
  const auto asked = RunTool({"archive", "import", archive_, "--replace-show"}, h_, "y\nn\nn\nn\n");
  EXPECT_EQ(asked.exitCode, 0) << asked.err;
  // Prompts go to the error stream; each one names the file and offers Yes, No or Cancel, with No
  // as the default.
  EXPECT_NE(asked.err.find("warning: Replace File: The file " + help_ + " exists already. Do you want to replace it?\n"
                           "[Yes/No/Cancel] (default No): "),
            std::string::npos);
  EXPECT_NE(asked.out.find("file: " + pic_ + " -> " + h_ + "/part/pics/Copy(2) of a.bmp\n"), std::string::npos);
  EXPECT_NE(asked.out.find("file: " + help_ + " -> " + help_ + "\n"), std::string::npos);

  // Overwriting all puts the original picture and show back, so the show again holds the relative
  // picture path and names no Copy file.
  const auto all = RunTool({"archive", "import", archive_, "--overwrite", "all", "--replace-show"}, h_);
  EXPECT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(ReadAll(pic_), std::string(16385, 'a'));
  EXPECT_NE(ReadAll(show_).find("\t\tGRAPHIC=pics/a.bmp\r\n"), std::string::npos);
  EXPECT_EQ(ReadAll(show_).find("Copy("), std::string::npos);
}

TEST_F(ToolArchive, UnsafeOrForeignArchivesRestoreNothing) {
  // The path climbs out of part/ through "..", to a file lying directly in the data home.
  const std::string evil = h_ + "/part/../evil.sh";
  // The archive is built from bytes rather than exported, so the test chooses every path stored in
  // it.
  const std::string bad = home_.Write(
      "bad.exp", ArchiveBytes::Archive(h_ + "/new/s.zep", zephra::testing::ShowText("", {}), {{evil, "#!/bin/sh\n"}}));
  const auto r = RunTool({"archive", "import", bad, "--overwrite", "all", "--replace-show"}, h_);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  // One bad path refuses the whole archive; neither that file nor the show's folder new is
  // created.
  EXPECT_EQ(r.err, "error 1005: The archive " + bad + " is not restored: the path " + evil +
                       " contains a \".\" or \"..\" folder. (Export.Read)\n");
  EXPECT_FALSE(std::filesystem::exists(h_ + "/evil.sh"));
  EXPECT_FALSE(std::filesystem::exists(h_ + "/new"));
  // info shows what such an archive holds, so the path can be seen.
  EXPECT_EQ(RunTool({"archive", "info", bad}, h_).out,
            "name: " + h_ + "/new/s.zep\ntimestamp: 2026-12-11 10:06:16\ncomment: \nfile: " + evil + " 10\n");

  const std::string relative = home_.Write(
      "rel.exp", ArchiveBytes::Archive("s.zep", zephra::testing::ShowText("", {}), {}));
  // A show name that is not a full path is refused with the same error code.
  EXPECT_EQ(RunTool({"archive", "import", relative}, h_).err,
            "error 1005: The archive " + relative + " is not restored: s.zep is not the full path of a file. (Export.Read)\n");
  // A file that is no archive at all, here the show itself, is named as such, and with --lang 1031
  // the message is in German.
  EXPECT_EQ(RunTool({"archive", "info", show_}, h_).err,
            "error 1005: " + show_ + " is not an export archive. (Export.Read)\n");
  EXPECT_EQ(RunTool({"archive", "--lang", "1031", "info", show_}, h_).err,
            "error 1005: " + show_ + " ist kein Exportarchiv. (Export.Read)\n");

  // A picture that is gone stops the export; the archive made before stays as it was.
  ASSERT_EQ(RunTool({"archive", "export", show_, archive_}, h_).exitCode, 0);
  // before holds the archive's bytes, so the failed export can be shown to leave it exactly as it
  // was.
  const std::string before = ReadAll(archive_);
  std::filesystem::remove(pic_);
  const auto gone = RunTool({"archive", "export", show_, archive_, "--comment", "new"}, h_);
  EXPECT_EQ(gone.exitCode, 1);
  // The failing export names the missing picture by its full path.
  EXPECT_EQ(gone.err, "error 53: File not found '" + pic_ + "'. (Slide)\n");
  EXPECT_EQ(ReadAll(archive_), before);

  // Each of these is a usage mistake: no command, an unknown one, an export without its archive
  // path, and an overwrite mode other than all or none.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"archive"}, {"archive", "pack"}, {"archive", "export", show_},
        {"archive", "import", archive_, "--overwrite", "maybe"}}) {
    EXPECT_EQ(RunTool(args, h_).exitCode, 2) << args.back();
  }
}

}  // namespace
