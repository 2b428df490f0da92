#pragma once
// The slide-show document: an ordered list of slides, each with a picture and icons whose
// values show the results of one part program. It is read from and written to the text form
// (.zep, block format) and the binary form (.zpx, starting with "ZEPFILE"); loading recognises
// the form by its first bytes.

#include <cstdint>
#include <memory>
#include <string>

#include "binding_index.h"
#include "common/dispatch.h"
#include "message_profile.h"
#include "slide.h"

namespace zephra::document {

class BinaryStream;
class DimensionOffer;
class FileList;

class SlideShow {
 public:
  // The header text and format version every binary file is written with.
  static constexpr const char* kBinaryHeader = "### | 1 | 22-feb-02";
  static constexpr int16_t kBinaryVersion = 1;
  // Help topic used when neither the active slide nor the show names one.
  static constexpr int16_t kDefaultHelpTopic = 3;

  explicit SlideShow(const MessageProfile& profile = MessageProfile::Current());
  ~SlideShow();
  // The index refers to the show's own slide list, so a show stays where it was made.
  SlideShow(const SlideShow&) = delete;
  SlideShow& operator=(const SlideShow&) = delete;

  const MessageProfile& Profile() const { return *profile_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string v) { name_ = std::move(v); }
  const std::string& Description() const { return description_; }
  void SetDescription(std::string v) { description_ = std::move(v); }
  const std::string& Customer() const { return customer_; }
  void SetCustomer(std::string v) { customer_ = std::move(v); }
  const std::string& HelpFile() const { return helpFile_; }
  void SetHelpFile(std::string v) { helpFile_ = std::move(v); }
  int16_t HelpTopic() const { return helpTopic_; }
  void SetHelpTopic(int16_t v) { helpTopic_ = v; }
  const std::string& PartProgram() const { return partProgram_; }
  void SetPartProgram(std::string v) { partProgram_ = std::move(v); }
  SlideCollection& Slides() { return slides_; }
  const SlideCollection& Slides() const { return slides_; }
  bool Binary() const { return binary_; }
  int16_t CurrentPosition() const { return position_; }
  bool IsInitialized() const { return initialized_; }
  // Kept from the last binary load: the header text (empty for version 0) and its version.
  const std::string& BinaryHeader() const { return binaryHeader_; }
  int16_t BinaryVersion() const { return binaryVersion_; }

  bool HelpAvailable() const { return !helpFile_.empty(); }
  // The slide at CurrentPosition; error 9 when there is none.
  const std::shared_ptr<Slide>& ActiveSlide() const { return slides_.Item(position_); }
  int16_t ActiveHelpTopic() const;
  bool IsFirstSlide() const { return position_ == 1; }
  bool IsLastSlide() const { return position_ == slides_.Count(); }
  // Some slide other than the active one is out of tolerance.
  bool IsOutOfTolerance() const { return slides_.IsOutOfTolerance(position_); }
  int32_t WorstTolerance() const { return slides_.WorstTolerance(); }

  void MoveNext();
  void MovePrevious();
  // Goes to the next slide out of tolerance after the current one, wrapping round to the
  // first; the current slide itself is never chosen and the position stays when none is.
  void MoveNextOutOfTol();

  // Adds the slides of the file to this show and takes its fields (call it on a new show).
  // Picture and help paths keep the text the file holds; the file's folder becomes FileFolder,
  // which paths that are not full paths are taken relative to when a file is drawn or archived.
  // With bytesRead, the file's bytes are handed out too, for a caller that needs a second copy
  // of the show without reading the file again.
  void LoadFromFile(const std::string& path, std::string* bytesRead = nullptr);
  // The same from bytes in memory; there is no file folder.
  void LoadFromMemory(std::string bytes);
  // The folder relative picture and help paths are taken from (ending in a separator), or empty.
  const std::string& FileFolder() const { return folder_; }
  // Sets it for the show and every slide (an import restoring the show elsewhere names the
  // folder it came from).
  void SetFileFolder(const std::string& folder);
  // The help file as it is opened or archived: HelpFile joined to FileFolder unless it is a
  // full path.
  std::string HelpFilePath() const;
  // Turns every relative picture and help path into the full path it leads to, for a copy of
  // the show kept away from its folder (a run logged to a history).
  void MakeFilePathsFull();
  // Writes the text form; Binary becomes false. Saved into another folder than FileFolder, the
  // relative picture and help paths are written as the full paths they lead to; the file's
  // folder becomes FileFolder.
  void SaveToFile(const std::string& path);
  // Writes the binary form, with the same rule for paths; Binary becomes true.
  void SaveToBinary(const std::string& path);
  // The text form's bytes, exactly as SaveToFile writes them.
  std::string ToText();
  // The binary form's bytes, exactly as SaveToBinary writes them.
  std::string ToBinaryBytes();

  void UpdateDigits(int16_t lDigits);
  // Offers one executed host dimension to every value of every icon of every slide, in order:
  // through the show's index, to the values that can take it, with the walk's results.
  void UpdateReport(std::shared_ptr<common::Dispatch> oDCmd);
  void UpdateReport(DimensionOffer& dimension);
  // The same by walking every value: the reference the index is measured against.
  void UpdateReportByWalk(DimensionOffer& dimension);
  void CalculateAverage();
  void InitializeSampleSet(int16_t nSampleSize);
  // Adds this run's shown numbers to the average show's sample sets: each value of oAvg takes
  // the first value of this show (in show order) of an icon with the same Name that has its
  // column and axis and a result. The icons of oAvg are found through its index.
  void CollectSampleSet(SlideShow& oAvg, const std::string& sLogFilename);
  // The same by pairing every slide and icon of both shows: the reference.
  void CollectSampleSetByWalk(SlideShow& oAvg, const std::string& sLogFilename);
  // Adds the run in the file (or in runBytes when given, then the file only names the run) to
  // this average show's sample sets, as loading the run and its CollectSampleSet would, with the
  // same errors. A run in the binary form is paired value by value while it is read, without
  // making the run's slides, icons and values: an average reads every value of every run.
  // A run that fails to read may leave part of its samples taken (an average is then dropped).
  // With buffer, a binary run's bytes are read into its memory and handed back there
  // afterwards, so the runs of an average share one buffer.
  void CollectRunSampleSet(const std::string& runFile, std::string* runBytes = nullptr,
                           std::string* buffer = nullptr);
  // The show's binding index (for tests that look at it).
  const BindingIndex& Index() const { return *index_; }
  // Some slide has an icon whose Name equals the name exactly.
  bool IsDCmdUsed(const std::string& sDCmdName) const;

  // The editor's archive: adds the help file (when set) and then every slide's picture to the
  // list, each as the full path it leads to (HelpFilePath, Slide::PicturePath). A referenced
  // file that does not exist fails with error 53 before the list is used.
  void BuildFileList(FileList& oFileList) const;
  // After an import: the help file and every picture take the name the list restored them
  // under. A reference the list does not hold, or restored where it led already, keeps its
  // text, so a show never loses a picture to an archive that left it out.
  void UpdateFileList(const FileList& oFileList);

 private:
  void Load(BinaryStream& stream, bool isBinary);
  // LoadFromFile once the stream has tried to read the file.
  void LoadOpened(BinaryStream& stream, bool isBinary, const std::string& path);
  // The show's own fields of its binary form, up to its slides; the format version.
  int16_t LoadBinaryHead(BinaryStream& stream);
  // CollectRunSampleSet of a run in the binary form, the stream after its magic.
  void CollectSampleSetWhileReading(BinaryStream& stream, const std::string& sLogFilename);
  // Pairs one value of a run's icon with the values of the partner icons.
  void PairRunValue(Value& own, const std::vector<Icon*>& partners, int16_t digits,
                    const std::shared_ptr<const std::string>& logName, bool logNewToShow);
  void LoadText(BlockParser& parser);
  void LoadBinary(BinaryStream& stream);
  void TakeFolderOf(const std::string& path);
  void WriteBinary(BinaryStream& stream);

  const MessageProfile* profile_;
  std::string name_;
  std::string description_;
  std::string customer_;
  std::string helpFile_;
  std::string folder_;
  int16_t helpTopic_ = 0;
  std::string partProgram_;
  SlideCollection slides_;
  bool binary_ = false;
  int16_t position_ = 0;
  bool initialized_ = false;
  std::string binaryHeader_;
  int16_t binaryVersion_ = 0;
  // After slides_: it refers to them, and unlinks them when the show goes.
  std::unique_ptr<BindingIndex> index_;
};

}  // namespace zephra::document
