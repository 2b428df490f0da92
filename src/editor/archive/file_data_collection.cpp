/*
 * Keeps the files a slide show refers to as an ordered vector plus a map from each original path
 * to its position; Append keeps the two in step, and Add skips paths already present. Export
 * writes the count and then each path with its file's bytes. Import reads that same layout back,
 * checks every path, and stages each file through the restore transaction under its placed path or
 * a free copy name. The overwrite decision is carried from entry to entry in two flags: once
 * askAgain is false, no further question is asked and overwrite keeps its last value.
 */
#include "file_data_collection.h"

#include "archive_messages.h"
#include "archive_path.h"
#include "common/automation_error.h"
#include "common/paths.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "export_file.h"
#include "overwrite_question.h"
#include "restore_transaction.h"

namespace zephra::editor {

using common::AutomationError;
using common::Variant;

// Positions are 1-based, so index 1 is items_[0]. An index of 0 or Count()+1 raises subscript out
// of range.
const FileData& FileDataCollection::Item(int32_t index) const {
  if (index < 1 || index > Count()) common::RaisePlatformError(common::err::SubscriptOutOfRange, "FileDataCollection");
  return items_[static_cast<size_t>(index - 1)];
}

void FileDataCollection::Append(FileData data) {
  // The map records the position the item is about to take. emplace leaves an existing key
  // untouched, so callers check Contains before appending.
  index_.emplace(data.OriginalFileName(), items_.size());
  items_.push_back(std::move(data));
}

void FileDataCollection::Add(const std::string& path) {
  if (Contains(path)) return;
  Append(FileData(path));
}

std::string FileDataCollection::FindNewFileName(const std::string& path) const {
  const auto it = index_.find(path);
  return it == index_.end() ? std::string() : items_[it->second].NewFileName();
}

void FileDataCollection::Clear() {
  items_.clear();
  index_.clear();
}

void FileDataCollection::Export(ExportFile& archive) const {
  // Each entry is its path string followed by the file's bytes. Import and ListArchive read the
  // entries in this order.
  archive.WriteLong(Count());
  for (const FileData& item : items_) {
    archive.WriteString(item.OriginalFileName());
    archive.WriteFile(item.OriginalFileName());
  }
}

namespace {

// A question that cannot be asked is reported and counts as No: the file is kept and the next
// one asks again.
OverwriteAnswer AskSafely(OverwriteQuestion& question, const std::string& path) {
  try {
    return question.Ask(path);
  } catch (const AutomationError& e) {
    // The failed question is shown with its number and source. Returning No leaves overwrite false
    // and askAgain true.
    common::CurrentPrompts().ShowMessage(std::to_string(e.Number()) + ": " + e.Description(),
                                         common::mb::Exclamation, "Error at " + e.Source());
    return OverwriteAnswer::No;
  }
}

}  // namespace

void FileDataCollection::Import(ExportFile& archive, OverwriteQuestion& question, RestoreTransaction& restore,
                                const std::function<std::string(const std::string&)>& place) {
  // The collection starts empty, so Contains below sees only this archive's entries and a repeated
  // path becomes error 1005.
  Clear();
  bool overwrite = false;
  bool askAgain = true;
  // The position is taken before the read so that the message can name the byte where a negative
  // count was found.
  const int64_t countAt = archive.Position();
  const int32_t count = archive.ReadLong();
  if (count < 0) {
    throw AutomationError(archive_error::NotAnArchive, ExportFile::kReadSource,
                          common::FormatMessage(archive_msg::NegativeLength,
                                                {Variant(archive.Path()), Variant(std::to_string(countAt)),
                                                 Variant(std::to_string(count))}));
  }
  for (int32_t i = 0; i < count; ++i) {
    const std::string stored = archive.ReadString();
    // Each path is checked before anything is staged for it.
    CheckRestorablePath(archive.Path(), stored);
    if (Contains(stored)) {
      throw AutomationError(archive_error::NotAnArchive, ExportFile::kReadSource,
                            common::FormatMessage(archive_msg::Duplicate, {Variant(archive.Path()), Variant(stored)}));
    }
    // place maps a recorded path to where it is restored, for example into the chosen import
    // folder; without place, the file goes back to its recorded path.
    const std::string placed = place ? place(stored) : stored;
    restore.MakeFolders(common::ParentDirectory(placed));
    std::string target = placed;
    if (restore.IsTaken(placed)) {
      // Never replace a file this import has just restored.
      target = restore.FreeCopyName(placed);
    } else if (common::FileExists(placed)) {
      // A question is asked only while askAgain holds; afterwards the last answer's overwrite
      // decides alone. When overwrite is false, the file goes to a free copy name in the same
      // folder.
      if (askAgain) ApplyOverwriteAnswer(AskSafely(question, placed), overwrite, askAgain);
      if (!overwrite) target = restore.FreeCopyName(placed);
    }
    // Stage takes this entry's bytes from the archive, so the entries must be handled in their
    // stored order.
    restore.Stage(archive, target);
    // The stored path is the key, and the target is the name FindNewFileName returns for it.
    Append(FileData(stored, target));
  }
}

}  // namespace zephra::editor
