/*
 * Keeps the run history of a folder. An index file in the block format lists the runs newest
 * first, each with an ID, a name, a status, a run file, a tolerance and a timestamp; each run's
 * show is saved to its own Hst<ID>.Log file in the folder. ZEPHistoryCollection reads the folders
 * from the user's registry settings. ZEPHistory reads and saves one folder's index, and AppendRun
 * takes the folder lock, re-reads the index and hands over to ZEPHistoryLogCollection::Append.
 * Append orders its writes so that a run file is overwritten or removed only after the saved index
 * has stopped naming it.
 */
#include "history.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "common/default_settings.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "common/text.h"
#include "common/variant.h"
#include "document_io.h"
#include "message_profile.h"
#include "slide_show.h"

namespace zephra::document {

using common::AutomationError;
using common::Variant;

namespace {

constexpr const char* kSourceInitialize = "History.Initialize";
constexpr const char* kSourceLoad = "History.LoadFromFile";

const MessageProfile& Messages() { return kMonitorMessages; }

// Each history structure error carries kStructureError and the fixed source text.
[[noreturn]] void RaiseHistoryError(const char* source, int32_t message, std::initializer_list<Variant> args) {
  throw AutomationError(kStructureError, source, common::FormatMessage(message, args));
}

// The message arguments are the word BLOCK, the current line, the expected type and the type that
// was read.
[[noreturn]] void RaiseMismatch(const char* source, const BlockParser& parser, const char* expected) {
  RaiseHistoryError(source, Messages().blockMismatch,
                    {Variant("BLOCK"), Variant(std::to_string(parser.CurrentLine())), Variant(expected),
                     Variant(parser.BlockType())});
}

// A key's value as a 16-bit integer; a value that does not convert names the line and key.
int16_t KeyInteger(const BlockParser& parser) {
  // A failed ToInt keeps its error number and description, which go into the profile's bad-value
  // message with the line and the key.
  try {
    return Variant(parser.Value()).ToInt();
  } catch (const AutomationError& e) {
    throw AutomationError(e.Number(), kSourceLoad,
                          common::FormatMessage(Messages().badValue, {Variant(std::to_string(parser.CurrentLine())),
                                                                      Variant(parser.Key()), Variant(e.Description())}));
  }
}

double KeyTimestamp(const BlockParser& parser) {
  // A text that ParseDateTime refuses becomes a TypeMismatch error that uses the platform's own
  // text for that error.
  if (auto d = common::ParseDateTime(parser.Value())) return *d;
  throw AutomationError(common::err::TypeMismatch, kSourceLoad,
                        common::FormatMessage(Messages().badValue,
                                              {Variant(std::to_string(parser.CurrentLine())), Variant(parser.Key()),
                                               Variant(common::PlatformErrorText(common::err::TypeMismatch))}));
}

// The ID alone fixes the file: ID 3 always maps to Hst3.Log in the folder, which is why a new run
// with a dropped run's ID takes over that run's file.
std::string RunFileName(const std::string& directory, int16_t id) {
  return common::JoinPath(directory, "Hst" + std::to_string(id) + ".Log");
}

// A function-local static that stays empty until SetHistoryStepHook sets it; Step calls it only
// when it is set, passing the name of the stage just finished.
std::function<void(const char*)>& StepHook() {
  static std::function<void(const char*)> hook;
  return hook;
}

void Step(const char* name) {
  if (StepHook()) StepHook()(name);
}

// The folder's lock, held while a run is logged. The index itself cannot carry the lock: it
// is replaced by a rename, and a lock on the replaced file would guard nothing.
class FolderLock {
 public:
  // Creates the lock file if needed, then blocks in flock until no other holder remains. An
  // interrupted wait is retried; any other failure closes the descriptor and raises a file error.
  // The destructor's close releases the lock.
  explicit FolderLock(const std::string& directory) {
    const std::string path = common::JoinPath(directory, kHistoryLockName);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) common::RaiseFileError(errno, path, "History.Append");
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd_);
      common::RaiseFileError(e, path, "History.Append");
    }
  }
  ~FolderLock() { ::close(fd_); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// The folder as the history keeps it: trimmed, a separator appended unless it is empty.
std::string FolderText(const std::string& dir) {
  // "  dir " becomes "dir" with a separator appended; a blank text stays empty so that Initialize
  // can refuse it.
  const std::string trimmed(common::TrimSpaces(dir));
  return trimmed.empty() ? trimmed : common::AddSeparator(trimmed);
}

}  // namespace

void SetHistoryStepHook(std::function<void(const char* step)> hook) { StepHook() = std::move(hook); }

// Reads the first field as a number. A text that is not a number gives the default. A value above
// kLargestHistoryMax is clamped with a prompt. Below -32768 gives the default. Otherwise ToInt
// decides, and a failure there also gives the default. Zero and negatives can come back: the
// collection treats zero as history turned off.
int16_t HistoryMaximumSetting(const std::string& text) {
  const std::string field = common::GetField(text, 0, "");
  double value = 0;
  try {
    value = Variant(field).ToDouble();
  } catch (const AutomationError&) {
    return kDefaultHistoryMax;
  }
  if (value > kLargestHistoryMax) {
    common::CurrentPrompts().ShowMessage(
        common::FormatMessage(kMsgHistoryMaxClamped, {Variant(field), Variant(static_cast<int32_t>(kLargestHistoryMax))}),
        common::mb::OK, common::GetMessage(kMsgHistorySource));
    return kLargestHistoryMax;
  }
  if (value < -32768) return kDefaultHistoryMax;
  try {
    return Variant(field).ToInt();
  } catch (const AutomationError&) {
    return kDefaultHistoryMax;
  }
}

// ---------------------------------------------------------------------------------------------
// ZEPHistoryLog

ZEPHistoryLog::ZEPHistoryLog() : timestamp_(common::Now()) {}

void ZEPHistoryLog::Record(int16_t n, const std::string& sDir, SlideShow& oSlideShow, const std::string& sStat,
                           int16_t nTol) {
  // All fields are set before the show is saved; when the save throws, Append discards this log
  // object.
  id_ = n;
  filename_ = RunFileName(sDir, n);
  name_ = oSlideShow.Name();
  timestamp_ = common::Now();
  status_ = sStat;
  tolerance_ = nTol;
  oSlideShow.SaveToBinary(filename_);
}

void ZEPHistoryLog::LoadFromFile(BlockParser& parser) {
  while (true) {
    const int token = parser.GetToken();
    // Reads keys until END or the end of the file, in any order. A nested BLOCK is a mismatch (no
    // block is expected), and an unknown key raises a prompt and is skipped.
    if (token == BlockParser::TokenEndBlock || token == BlockParser::TokenEndFile) return;
    if (token == BlockParser::TokenStartBlock) RaiseMismatch(kSourceLoad, parser, "none");
    const std::string& key = parser.Key();
    if (key == "NAME") {
      name_ = parser.Value();
    } else if (key == "FILE") {
      filename_ = parser.Value();
    } else if (key == "STATUS") {
      status_ = parser.Value();
    } else if (key == "ID") {
      id_ = KeyInteger(parser);
    } else if (key == "TOLERANCE") {
      tolerance_ = KeyInteger(parser);
    } else if (key == "TIMESTAMP") {
      timestamp_ = KeyTimestamp(parser);
    } else {
      ReportUnknownKey(Messages(), "HistoryLog Value", key, Messages().valueSource);
    }
  }
}

void ZEPHistoryLog::SaveToFile(std::string& out) const {
  // Depth 1 for the block and 2 for its keys: the layout nested inside BLOCK History that Read
  // expects.
  WritePlainLine(out, 1, "BLOCK Log");
  WriteKeyLine(out, 2, "ID", static_cast<int32_t>(id_));
  WriteKeyLine(out, 2, "NAME", name_);
  WriteKeyLine(out, 2, "STATUS", status_);
  WriteKeyLine(out, 2, "FILE", filename_);
  WriteKeyLine(out, 2, "TOLERANCE", static_cast<int32_t>(tolerance_));
  WriteKeyLine(out, 2, "TIMESTAMP", common::FormatDateTime(timestamp_));
  WritePlainLine(out, 1, "END");
}

std::string ZEPHistoryLog::RunFile(const std::string& historyFolder) const { return RunFileName(historyFolder, id_); }

void ZEPHistoryLog::Destroy(const std::string& historyFolder) const {
  const std::string file = RunFile(historyFolder);
  // A read-only run file must go too: give the owner write permission first.
  struct stat st {};
  // lstat does not follow links, so a link or any non-regular file is left alone. The results of
  // chmod and remove are not checked.
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  ::chmod(file.c_str(), st.st_mode | S_IWUSR);
  std::remove(file.c_str());
}

// ---------------------------------------------------------------------------------------------
// ZEPHistoryLogCollection

void ZEPHistoryLogCollection::Initialize(int16_t nMax, std::string sDirectory) {
  // A maximum of zero or less becomes the default, so max_ - 1 in Append is never negative.
  max_ = nMax > 0 ? nMax : kDefaultHistoryMax;
  directory_ = std::move(sDirectory);
  items_.clear();
}

const std::shared_ptr<ZEPHistoryLog>& ZEPHistoryLogCollection::Item(int32_t index) const {
  // The index is one-based; an index outside 1..Count raises SubscriptOutOfRange.
  if (index < 1 || index > Count()) common::RaisePlatformError(common::err::SubscriptOutOfRange, "ZEPHistoryLogCollection");
  return items_[static_cast<size_t>(index - 1)];
}

void ZEPHistoryLogCollection::AddFromFile(BlockParser& parser) {
  auto log = std::make_shared<ZEPHistoryLog>();
  log->LoadFromFile(parser);
  // Inserts before the first run that is older, keeping the list newest first. An equal timestamp
  // goes after the runs that tie: with [10, 8], a new 8 is appended.
  auto at = std::find_if(items_.begin(), items_.end(),
                         [&](const auto& other) { return other->Timestamp() < log->Timestamp(); });
  items_.insert(at, std::move(log));
}

std::shared_ptr<ZEPHistoryLog> ZEPHistoryLogCollection::Append(SlideShow& oSlideShow, const std::string& sStatus,
                                                                int16_t nTol, const std::function<void()>& saveIndex) {
  // The runs that give way are those from position maximum on; the new run takes the smallest
  // ID none of the remaining runs has.
  const size_t keep = std::min(items_.size(), static_cast<size_t>(max_ - 1));
  std::vector<bool> used(static_cast<size_t>(max_) + 2, false);
  for (size_t i = 0; i < keep; ++i) {
    const int16_t id = items_[i]->ID();
    if (id >= 1 && id <= max_ + 1) used[static_cast<size_t>(id)] = true;
  }
  int16_t newId = 1;
  while (newId <= max_ && used[static_cast<size_t>(newId)]) ++newId;

  // Copies for rolling back; each step below restores the list that matches what the index file on
  // disk then holds.
  const std::vector<std::shared_ptr<ZEPHistoryLog>> original = items_;
  const std::vector<std::shared_ptr<ZEPHistoryLog>> dropped(original.begin() + static_cast<std::ptrdiff_t>(keep),
                                                            original.end());
  // When the new run takes over the file of a run that gives way, the index must stop naming
  // that run before its file holds another run.
  const bool takesOver =
      std::any_of(dropped.begin(), dropped.end(), [&](const auto& log) { return log->ID() == newId; });
  if (takesOver) {
    // The index is saved without the dropped runs before the shared file is overwritten; if that
    // save fails, the full list comes back.
    items_.resize(keep);
    try {
      saveIndex();
    } catch (...) {
      items_ = original;
      throw;
    }
    Step("index trimmed");
  }
  // The list as the index on disk now holds it, after any trimming.
  const std::vector<std::shared_ptr<ZEPHistoryLog>> beforeNewRun = items_;

  auto log = std::make_shared<ZEPHistoryLog>();
  try {
    log->Record(newId, directory_, oSlideShow, sStatus, nTol);
  } catch (...) {
    // Nothing is lost: the old run files are all there, so the index goes back to naming them.
    items_ = original;
    // The trimmed index is saved again with the old runs; if that save fails, items_ keeps the
    // trimmed list that is still on disk.
    if (takesOver) {
      try {
        saveIndex();
      } catch (...) {
        items_ = beforeNewRun;
      }
    }
    throw;
  }
  Step("run file written");

  items_.resize(keep);
  // The new run goes first, so the list stays newest first, the same order AddFromFile keeps.
  items_.insert(items_.begin(), log);
  try {
    saveIndex();
  } catch (...) {
    // The run file that was just written stays on disk, and the index does not name it.
    items_ = beforeNewRun;
    throw;
  }
  Step("index written");

  for (const auto& old : dropped) {
    // Removed only now that the saved index no longer names them; the run that was taken over is
    // skipped because its file now holds the new run.
    if (old->ID() != newId) old->Destroy(directory_);
  }
  Step("old runs removed");
  return log;
}

// ---------------------------------------------------------------------------------------------
// ZEPHistory

bool ZEPHistory::Initialize(const HistoryErrorSink& onError, const std::string& sDir, const std::string& sTitle,
                            int16_t& nMax) {
  // A missing folder is reported through onError and kept as lastError_; a read error is only
  // kept. nMax is in and out: a value of zero or less is replaced by the default and written back
  // to the caller.
  lastError_.reset();
  directory_ = FolderText(sDir);
  if (directory_.empty() || !common::DirectoryExists(directory_)) {
    AutomationError e(common::regerr::CreateFailed, common::GetMessage(kMsgHistorySource),
                      common::FormatMessage(kMsgHistoryMissingFolder, {Variant(directory_)}));
    if (onError) onError(e.Number(), e.Source(), e.Description());
    lastError_ = std::move(e);
    return false;
  }
  title_ = std::string(common::TrimSpaces(sTitle));
  if (nMax <= 0) nMax = kDefaultHistoryMax;
  logs_.Initialize(nMax, directory_);
  path_ = common::JoinPath(directory_, kHistoryIndexName);
  // No index file yet means a new, empty history.
  if (!common::FileExists(path_)) return true;
  try {
    Read(logs_);
  } catch (const AutomationError& e) {
    lastError_ = e;
    return false;
  }
  return true;
}

void ZEPHistory::Read(ZEPHistoryLogCollection& logs) const {
  BlockParser parser(Messages().blockSyntax);
  parser.OpenFile(path_);
  int token = parser.GetToken();
  // The first token must be BLOCK HISTORY and each nested block must be LOG. Keys at this level
  // raise a prompt and are skipped. After END only the end of the file may follow, while a file
  // that ends without END is accepted.
  if (token != BlockParser::TokenStartBlock) {
    RaiseHistoryError(kSourceInitialize, Messages().badStart, {Variant(std::to_string(parser.CurrentLine()))});
  }
  if (common::ToUpperAscii(parser.BlockType()) != "HISTORY") RaiseMismatch(kSourceInitialize, parser, "HISTORY");
  while (true) {
    token = parser.GetToken();
    if (token == BlockParser::TokenEndBlock || token == BlockParser::TokenEndFile) break;
    if (token == BlockParser::TokenStartBlock) {
      if (common::ToUpperAscii(parser.BlockType()) != "LOG") RaiseMismatch(kSourceInitialize, parser, "LOG");
      logs.AddFromFile(parser);
    } else {
      ReportUnknownKey(Messages(), "SlideShow", parser.Key(), Messages().showSource);
    }
  }
  if (token == BlockParser::TokenEndBlock && parser.GetToken() != BlockParser::TokenEndFile) {
    RaiseHistoryError(kSourceInitialize, Messages().trailingText, {Variant(std::to_string(parser.CurrentLine()))});
  }
}

std::string ZEPHistory::ToText() const {
  std::string out;
  WritePlainLine(out, 0, "BLOCK History");
  for (const auto& log : logs_) log->SaveToFile(out);
  WritePlainLine(out, 0, "END");
  return out;
}

// Written atomically, so a reader sees either the old index or the new one, never a mix.
void ZEPHistory::SaveToFile() const { common::WriteFileAtomically(path_, ToText()); }

std::shared_ptr<ZEPHistoryLog> ZEPHistory::AppendRun(SlideShow& oSlideShow, const std::string& sStatus, int16_t nTol) {
  // Under the lock the index is read again from disk, so runs that another holder of the lock
  // appended are kept; the maximum carries over.
  const FolderLock lock(directory_);
  ZEPHistoryLogCollection current;
  current.Initialize(logs_.Maximum(), directory_);
  if (common::FileExists(path_)) Read(current);
  logs_ = std::move(current);
  return logs_.Append(oSlideShow, sStatus, nTol, [this] { SaveToFile(); });
}

// ---------------------------------------------------------------------------------------------
// ZEPHistoryCollection

bool ZEPHistoryCollection::Initialize(const HistoryErrorSink& onError) {
  // Returns false without throwing when the user key is missing, the folder is empty, the maximum
  // is zero, the first folder fails, or any AutomationError arises; folders added before the error
  // stay in the list.
  items_.clear();
  try {
    common::RegEntry reg;
    if (!reg.TestKey(common::kUserKey)) return false;
    reg.OpenKey(common::kUserKey);
    const std::string dir(common::TrimSpaces(reg.GetString("HistoryDirectory")));
    std::string title = reg.GetString("HistoryTitle");
    if (title.empty()) title = common::GetMessage(kMsgDefaultHistoryTitle);
    int16_t max = HistoryMaximumSetting(reg.GetString("HistoryMaxParts"));
    if (dir.empty() || max == 0) return false;

    auto first = std::make_shared<ZEPHistory>();
    // max is passed by reference, so a default set here also applies to the extra folders.
    if (!first->Initialize(onError, common::AddSeparator(dir), title, max)) {
      if (onError) {
        onError(common::regerr::CreateFailed, common::GetMessage(kMsgHistorySource),
                common::GetMessage(kMsgHistoryDefaultMissing));
      }
      return false;
    }
    items_.push_back(first);

    if (!reg.TestKey(common::kHistoryListKey)) return true;
    reg.OpenKey(common::kHistoryListKey);
    const int32_t count = Variant(reg.GetString("NumberOfHistorys")).ToLong();
    // NumberOfHistorys gives the count; an empty DirectoryN entry ends the list early. A folder
    // that fails, or that is already listed, is skipped.
    for (int32_t n = 1; n <= count; ++n) {
      const std::string folder = reg.GetString("Directory" + std::to_string(n));
      if (folder.empty()) break;
      const std::string folderTitle = reg.GetString("Title" + std::to_string(n));
      auto history = std::make_shared<ZEPHistory>();
      if (history->Initialize(onError, common::AddSeparator(folder), folderTitle, max) &&
          !FindHistory(history->Directory(), "")) {
        items_.push_back(std::move(history));
      }
    }
    return true;
  } catch (const AutomationError&) {
    return false;
  }
}

const std::shared_ptr<ZEPHistory>& ZEPHistoryCollection::Item(int32_t index) const {
  if (index < 1 || index > Count()) common::RaisePlatformError(common::err::SubscriptOutOfRange, "ZEPHistoryCollection");
  return items_[static_cast<size_t>(index - 1)];
}

std::shared_ptr<ZEPHistory> ZEPHistoryCollection::FindHistory(const std::string& sKeyDir,
                                                              const std::string& sKeyTitle) const {
  // The key is compared after AddSeparator, the form in which the folders are stored; an empty
  // title matches any title.
  const std::string dir = common::AddSeparator(sKeyDir);
  for (const auto& h : items_) {
    if (h->Directory() == dir && (sKeyTitle.empty() || h->Title() == sKeyTitle)) return h;
  }
  return nullptr;
}

}  // namespace zephra::document
