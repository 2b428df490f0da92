#include "slide_show.h"

#include <algorithm>
#include <filesystem>

#include "binary_stream.h"
#include "common/automation_error.h"
#include "common/paths.h"
#include "common/text.h"
#include "dimension_offer.h"
#include "document_io.h"
#include "file_list.h"
#include "node_pool.h"

namespace zephra::document {

using common::Variant;

SlideShow::SlideShow(const MessageProfile& profile)
    : profile_(&profile), slides_(profile), index_(std::make_unique<BindingIndex>(slides_)) {
  initialized_ = true;
}

SlideShow::~SlideShow() {
  // A read show's nodes go back to their pool together, not one by one. The index goes first,
  // as it refers to the slides. The slides go from the last: the nodes made last are the ones
  // still in the cache.
  const NodePool::GiveBackTogether together;
  index_.reset();
  auto& slides = slides_.items_;
  while (!slides.empty()) slides.pop_back();
}

int16_t SlideShow::ActiveHelpTopic() const {
  if (position_ >= 1 && position_ <= slides_.Count()) {
    const int16_t topic = slides_.Item(position_)->HelpTopic();
    if (topic > 0) return topic;
  }
  return helpTopic_ > 0 ? helpTopic_ : kDefaultHelpTopic;
}

void SlideShow::MoveNext() {
  if (position_ < slides_.Count() && position_ < INT16_MAX) ++position_;
}

void SlideShow::MovePrevious() {
  if (position_ > 1) --position_;
}

void SlideShow::MoveNextOutOfTol() {
  const int32_t count = slides_.Count();
  if (position_ != count) {
    for (int32_t i = position_ + 1; i <= count && i <= INT16_MAX; ++i) {
      if (slides_.Item(i)->IsOutOfTolerance()) {
        position_ = static_cast<int16_t>(i);
        return;
      }
    }
  }
  if (position_ == 1) return;
  for (int32_t i = 1; i < position_; ++i) {
    if (slides_.Item(i)->IsOutOfTolerance()) {
      position_ = static_cast<int16_t>(i);
      return;
    }
  }
}

void SlideShow::LoadFromFile(const std::string& path, std::string* bytesRead) {
  BinaryStream stream(*profile_);
  const bool isBinary = stream.OpenFile(path, false);
  if (bytesRead) *bytesRead = stream.HasBytes() ? stream.Bytes() : std::string();
  LoadOpened(stream, isBinary, path);
}

void SlideShow::LoadOpened(BinaryStream& stream, bool isBinary, const std::string& path) {
  binary_ = false;
  const NodePool::Scope nodes(std::make_shared<NodePool>());
  if (!isBinary && !stream.HasBytes()) {
    // The file could not be read; the text reader raises the platform's file error.
    BlockParser parser(profile_->blockSyntax);
    parser.OpenFile(path);
    LoadText(parser);
  } else {
    Load(stream, isBinary);
  }
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(path, ec);
  SetFileFolder(common::ParentDirectory(ec ? path : abs.lexically_normal().string()));
}

void SlideShow::LoadFromMemory(std::string bytes) {
  binary_ = false;
  const NodePool::Scope nodes(std::make_shared<NodePool>());
  BinaryStream stream(*profile_);
  const bool isBinary = stream.OpenBytes(std::move(bytes));
  Load(stream, isBinary);
}

void SlideShow::Load(BinaryStream& stream, bool isBinary) {
  if (isBinary) {
    LoadBinary(stream);
    stream.FileClose();
    binary_ = true;
    return;
  }
  BlockParser parser(profile_->blockSyntax);
  parser.OpenText(stream.TakeBytes());
  LoadText(parser);
}

void SlideShow::LoadText(BlockParser& parser) {
  const MessageProfile& p = *profile_;
  const int32_t src = p.showSource;
  const auto line = [&] { return Variant(std::to_string(parser.CurrentLine())); };
  if (parser.GetToken() != BlockParser::TokenStartBlock) RaiseStructureError(src, p.badStart, {line()});
  if (parser.BlockType() != "SLIDESHOW") RaiseBlockMismatch(parser, p, src, "SLIDESHOW");
  while (true) {
    const int token = parser.GetToken();
    if (token == BlockParser::TokenEndBlock || token == BlockParser::TokenEndFile) break;
    if (token == BlockParser::TokenStartBlock) {
      if (parser.BlockType() != "SLIDE") RaiseBlockMismatch(parser, p, src, "SLIDE");
      slides_.AddFromFile(parser);
      continue;
    }
    const std::string_view key = parser.Key();
    if (key == "NAME") {
      name_ = parser.Value();
    } else if (key == "DESCRIPTION") {
      description_ = parser.Value();
    } else if (key == "CUSTOMER") {
      customer_ = parser.Value();
    } else if (key == "HELPFILE") {
      helpFile_ = parser.Value();
    } else if (key == "HELPTOPIC") {
      helpTopic_ = KeyInt(parser, p, src);
    } else {
      ReportUnknownKey(p, "SlideShow", parser.Key(), src);
    }
  }
  if (parser.GetToken() != BlockParser::TokenEndFile) RaiseStructureError(src, p.trailingText, {line()});
  parser.CloseFile();
}

void SlideShow::LoadBinary(BinaryStream& s) {
  const int16_t version = LoadBinaryHead(s);
  slides_.AddFromBinary(s, version);
}

int16_t SlideShow::LoadBinaryHead(BinaryStream& s) {
  std::string header;
  s.GetString(header);
  int16_t version = 0;
  std::string name;
  if (header.compare(0, 3, "###") == 0) {
    const std::vector<std::string> fields = common::Split(header, '|');
    if (fields.size() > 1) {
      try {
        version = Variant(fields[1]).ToInt();
      } catch (const common::AutomationError&) {
        version = 0;
      }
    }
    s.GetString(name);
  }
  if (version == 0) {
    // Files of the first format start with the show's name; a header without a usable version
    // is read the same way (the string after it is dropped).
    name = header;
    header.clear();
  }
  binaryHeader_ = header;
  binaryVersion_ = version;
  name_ = name;
  s.GetString(description_);
  s.GetString(customer_);
  s.GetString(helpFile_);
  s.GetInteger(helpTopic_);
  return version;
}

void SlideShow::SetFileFolder(const std::string& folder) {
  folder_ = folder.empty() ? folder : common::AddSeparator(folder);
  for (const auto& slide : slides_) slide->SetFileFolder(folder_);
}

std::string SlideShow::HelpFilePath() const { return FullFilePath(folder_, helpFile_); }

void SlideShow::MakeFilePathsFull() {
  helpFile_ = HelpFilePath();
  for (const auto& slide : slides_) slide->SetPictureFileUnchecked(slide->PicturePath());
}

std::string SlideShow::ToText() {
  std::string out;
  WritePlainLine(out, 0, "BLOCK SlideShow");
  WriteKeyLine(out, 1, "NAME", name_);
  WriteKeyLine(out, 1, "DESCRIPTION", description_);
  WriteKeyLine(out, 1, "CUSTOMER", customer_);
  WriteKeyLine(out, 1, "HELPFILE", helpFile_);
  WriteKeyLine(out, 1, "HELPTOPIC", int32_t{helpTopic_});
  for (const auto& slide : slides_) slide->SaveToFile(out);
  WritePlainLine(out, 0, "END");
  return out;
}

void SlideShow::TakeFolderOf(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(path, ec);
  const std::string target = common::ParentDirectory(ec ? path : abs.lexically_normal().string());
  // Written into another folder, a relative path would lead somewhere else: it is written as
  // the full path it leads to. Saved where it came from, a show keeps its paths as they were.
  if (!folder_.empty() && target != folder_) MakeFilePathsFull();
  SetFileFolder(target);
}

void SlideShow::SaveToFile(const std::string& path) {
  TakeFolderOf(path);
  common::WriteFileAtomically(path, ToText());
  binary_ = false;
}

void SlideShow::WriteBinary(BinaryStream& s) {
  s.WriteString(kBinaryHeader);
  s.WriteString(name_);
  s.WriteString(description_);
  s.WriteString(customer_);
  s.WriteString(helpFile_);
  s.WriteInteger(helpTopic_);
  slides_.SaveToBinary(s);
}

void SlideShow::SaveToBinary(const std::string& path) {
  TakeFolderOf(path);
  BinaryStream s(*profile_);
  s.OpenFile(path, true);
  WriteBinary(s);
  s.FileClose();
  binary_ = true;
}

std::string SlideShow::ToBinaryBytes() {
  BinaryStream s(*profile_);
  s.OpenMemory();
  WriteBinary(s);
  std::string bytes = s.Bytes();
  s.FileClose();
  return bytes;
}

void SlideShow::UpdateDigits(int16_t lDigits) {
  for (const auto& s : slides_) s->UpdateDigits(lDigits);
}

void SlideShow::UpdateReport(std::shared_ptr<common::Dispatch> oDCmd) {
  DimensionOffer offer(std::move(oDCmd));
  UpdateReport(offer);
}

void SlideShow::UpdateReport(DimensionOffer& dimension) { index_->Offer(dimension); }

void SlideShow::UpdateReportByWalk(DimensionOffer& dimension) {
  for (const auto& s : slides_) s->UpdateReport(dimension);
}

void SlideShow::CalculateAverage() {
  for (const auto& s : slides_) s->CalculateAverage();
}

void SlideShow::InitializeSampleSet(int16_t nSampleSize) {
  for (const auto& s : slides_) s->InitializeSampleSet(nSampleSize);
}

namespace {

// A value of a run is rounded for the pairing only when there is something to pair it with.
bool AnyValues(const std::vector<Icon*>& icons) {
  return std::any_of(icons.begin(), icons.end(), [](const Icon* i) { return i->Values().Count() > 0; });
}

}  // namespace

void SlideShow::CollectSampleSet(SlideShow& oAvg, const std::string& sLogFilename) {
  // Every value of oAvg takes the first of this show's values, in order, that it accepts, and
  // then refuses the others of the same run by their file name; so going through this show's
  // values once and offering each to the values of the icons of oAvg with its icon's name gives
  // what pairing every slide and icon of both shows gives.
  const bool logNewToShow = oAvg.index_->LogNameUnused(sLogFilename);
  const auto logName = std::make_shared<const std::string>(sLogFilename);
  uint32_t at = 0;
  for (const auto& slide : slides_) {
    for (const auto& icon : slide->Icons()) {
      const std::vector<Icon*>& partners = oAvg.index_->IconsNamedAt(at++, icon->Name());
      if (!AnyValues(partners)) continue;
      const int16_t digits = icon->DisplayDigits();
      for (const auto& own : icon->Values()) oAvg.PairRunValue(*own, partners, digits, logName, logNewToShow);
    }
  }
}

void SlideShow::PairRunValue(Value& own, const std::vector<Icon*>& partners, int16_t digits,
                             const std::shared_ptr<const std::string>& logName, bool logNewToShow) {
  own.UpdateDigits(digits);
  for (Icon* partner : partners) own.CollectSampleSets(partner->Values(), logName, logNewToShow);
}

void SlideShow::CollectRunSampleSet(const std::string& runFile, std::string* runBytes, std::string* buffer) {
  BinaryStream stream(*profile_);
  const bool isBinary = runBytes ? stream.OpenBytes(std::move(*runBytes))
                        : buffer ? stream.OpenFileReusing(runFile, std::move(*buffer))
                                 : stream.OpenFile(runFile, false);
  if (isBinary) {
    CollectSampleSetWhileReading(stream, runFile);
    if (buffer) *buffer = stream.TakeBytes();
    return;
  }
  SlideShow run(*profile_);
  if (runBytes) {
    run.LoadFromMemory(stream.TakeBytes());
  } else {
    run.LoadOpened(stream, false, runFile);
  }
  run.CollectSampleSet(*this, runFile);
}

void SlideShow::CollectSampleSetWhileReading(BinaryStream& s, const std::string& sLogFilename) {
  // The records are read in the order and with the checks of LoadBinary; each value is paired
  // as CollectSampleSet pairs the loaded run's values, in the same order. The slide and icon are
  // reused, their records setting every field the pairing reads.
  SlideShow head(*profile_);
  const int16_t version = head.LoadBinaryHead(s);
  const bool logNewToShow = index_->LogNameUnused(sLogFilename);
  const auto logName = std::make_shared<const std::string>(sLogFilename);
  Slide slide(*profile_);
  Icon icon(*profile_);
  // An icon's values are read a few at a time before they are paired, so that the partner
  // values they go to can be brought into the cache meanwhile.
  constexpr int32_t kBatch = 16;
  std::vector<Value> own;
  own.reserve(kBatch);
  const auto prefetch = [](const std::vector<Icon*>& partners, int step) {
    for (const Icon* partner : partners) {
      for (const auto& v : partner->Values()) v->PrefetchForSample(step);
    }
  };
  uint32_t at = 0;
  const int32_t slides = SlideCollection::CountFromBinary(s, *profile_);
  for (int32_t i = 0; i < slides; ++i) {
    slide.LoadBinaryHead(s);
    const int32_t icons = IconCollection::CountFromBinary(s, *profile_);
    for (int32_t j = 0; j < icons; ++j) {
      icon.LoadBinaryHead(s, false);
      const std::vector<Icon*>& partners = index_->IconsNamedAt(at++, icon.Name());
      const bool pairs = AnyValues(partners);
      const int16_t digits = icon.DisplayDigits();
      const int32_t values = ValueCollection::CountFromBinary(s, version, *profile_);
      if (pairs) prefetch(partners, 0);
      for (int32_t first = 0; first < values; first += kBatch) {
        // The values are made once and read again: what pairing reads starts from the defaults
        // as in a loaded value.
        const size_t n = static_cast<size_t>(std::min(kBatch, values - first));
        while (own.size() < n) own.emplace_back(*profile_);
        for (size_t k = 0; k < n; ++k) own[k].ReloadForRunSample(s, version);
        if (!pairs) continue;
        // Rounding a value touches only the value: all of them are rounded before the first is
        // paired, as the pairing of each would have rounded it first.
        prefetch(partners, 1);
        for (size_t k = 0; k < n; ++k) own[k].RoundForRunSample(digits);
        prefetch(partners, 2);
        for (size_t k = 0; k < n; ++k) own[k].CollectRunSample(digits, partners, logName, logNewToShow);
      }
    }
  }
}

void SlideShow::CollectSampleSetByWalk(SlideShow& oAvg, const std::string& sLogFilename) {
  for (const auto& avgSlide : oAvg.Slides()) {
    for (const auto& own : slides_) own->CollectSampleSet(*avgSlide, sLogFilename);
  }
}

bool SlideShow::IsDCmdUsed(const std::string& sDCmdName) const {
  for (const auto& s : slides_) {
    if (s->IsDCmdUsed(sDCmdName)) return true;
  }
  return false;
}

void SlideShow::BuildFileList(FileList& oFileList) const {
  AddReferencedFile(oFileList, HelpFilePath(), "SlideShow");
  for (const auto& s : slides_) s->BuildFileList(oFileList);
}

void SlideShow::UpdateFileList(const FileList& oFileList) {
  const std::string help = HelpFilePath();
  const std::string restored = RestoredName(oFileList, help);
  if (restored != help) helpFile_ = restored;
  for (const auto& s : slides_) s->UpdateFileList(oFileList);
}

}  // namespace zephra::document
