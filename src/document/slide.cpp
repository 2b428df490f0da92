/*
 * Slide keeps a background picture's path and placement, a colour, a help topic and its icons, and
 * reads and writes them as a text block or a binary record; SlideCollection keeps the show's
 * slides as a 1-based ordered list. Text loading walks the parser token by token and hands each
 * nested ICON block to the icon collection. Binary loading reads the head fields in the order
 * SaveToBinary writes them, then the icons. Each change to the list's structure calls Changed
 * before the list is altered, so an attached BindingIndex hears of it. New slides come from
 * MakeNode, so they land in the pool when a NodePool scope is open on the thread.
 */
#include "slide.h"

#include <algorithm>

#include "binary_stream.h"
#include "common/automation_error.h"
#include "common/prompts.h"
#include "common/string_res.h"
#include "dimension_offer.h"
#include "file_list.h"
#include "node_pool.h"

namespace zephra::document {

namespace {
constexpr const char* kPictureTitle = "Set Picture File";
}

// The profile is held by address, so it must outlive the slide; the icons are built with the same
// profile.
Slide::Slide(const MessageProfile& profile) : profile_(&profile), icons_(profile) {}

bool Slide::SetPictureFile(const std::string& path) {
  // An empty path skips both checks and clears the picture.
  if (!path.empty()) {
    if (path.size() < 3) {
      common::CurrentPrompts().ShowMessage("Invalid picture file specification", common::mb::Information, kPictureTitle);
      return false;
    }
    // Only a leading '/' counts as a full path, so "pics/a.png" is refused.
    if (path[0] != '/') {
      common::CurrentPrompts().ShowMessage("A full path specification for a picture file is required.",
                                           common::mb::Information, kPictureTitle);
      return false;
    }
  }
  pictureFile_ = path;
  // Every accepted path, the empty one included, moves the picture back to 10,10 with a size of 80
  // by 80.
  SetPicturePosition(kDefaultLeft, kDefaultTop, kDefaultWidth, kDefaultHeight);
  return true;
}

void Slide::GetPicturePosition(int16_t& l, int16_t& t, int16_t& w, int16_t& h) const {
  l = left_;
  t = top_;
  w = width_;
  h = height_;
}

void Slide::SetPicturePosition(int16_t l, int16_t t, int16_t w, int16_t h) {
  left_ = l;
  top_ = t;
  width_ = w;
  height_ = h;
}

bool Slide::IsDCmdUsed(const std::string& sDCmdName) const {
  // The comparison is exact, and a slide with no icons gives false.
  return std::any_of(icons_.begin(), icons_.end(), [&](const auto& i) { return i->Name() == sDCmdName; });
}

void Slide::BuildFileList(FileList& oFileList) const { AddReferencedFile(oFileList, PicturePath(), "Slide"); }

void Slide::UpdateFileList(const FileList& oFileList) {
  const std::string path = PicturePath();
  // The comparison is against the full PicturePath, not the stored text: when the restored name
  // equals it, pictureFile_ keeps its relative form.
  const std::string restored = RestoredName(oFileList, path);
  if (restored != path) pictureFile_ = restored;
}

void Slide::UpdateDigits(int16_t lDigits) {
  for (const auto& i : icons_) i->UpdateDigits(lDigits);
}

void Slide::UpdateReport(DimensionOffer& dimension) {
  for (const auto& i : icons_) i->UpdateReport(dimension);
}

void Slide::CalculateAverage() {
  for (const auto& i : icons_) i->CalculateAverage();
}

void Slide::InitializeSampleSet(int16_t nSampleSize) {
  for (const auto& i : icons_) i->InitializeSampleSet(nSampleSize);
}

void Slide::CollectSampleSet(Slide& oAvg, const std::string& sLogFilename) {
  // Every icon of oAvg is offered to every icon of this slide, so 3 icons there and 4 here make 12
  // calls.
  for (const auto& avgIcon : oAvg.Icons()) {
    for (const auto& own : icons_) own->CollectSampleSet(*avgIcon, sLogFilename);
  }
}

void Slide::LoadFromFile(BlockParser& parser) {
  const MessageProfile& p = *profile_;
  const int32_t src = p.slideSource;
  while (true) {
    const int token = parser.GetToken();
    // The loop ends at the slide's END or at the end of the file.
    if (token == BlockParser::TokenEndBlock || token == BlockParser::TokenEndFile) return;
    if (token == BlockParser::TokenStartBlock) {
      // A nested block other than ICON goes to RaiseBlockMismatch instead of being read.
      if (parser.BlockType() != "ICON") RaiseBlockMismatch(parser, p, src, "ICON");
      icons_.AddFromFile(parser);
      continue;
    }
    // A repeated key keeps its last value.
    const std::string_view key = parser.Key();
    if (key == "NAME") {
      name_ = parser.Value();
    } else if (key == "GRAPHIC") {
      // Unlike SetPictureFile, GRAPHIC is stored unchecked and leaves the position as read.
      pictureFile_ = parser.Value();
    } else if (key == "ENABLED") {
      enabled_ = KeyBool(parser, p, src);
    } else if (key == "BACKCOLOR") {
      backColor_ = KeyLong(parser, p, src);
    } else if (key == "LEFT") {
      left_ = KeyInt(parser, p, src);
    } else if (key == "TOP") {
      top_ = KeyInt(parser, p, src);
    } else if (key == "WIDTH") {
      width_ = KeyInt(parser, p, src);
    } else if (key == "HEIGHT") {
      height_ = KeyInt(parser, p, src);
    } else if (key == "HELPTOPIC") {
      helpTopic_ = KeyInt(parser, p, src);
    } else if (key == "KEY") {
      // Accepted and ignored: older files carry it.
    } else {
      ReportUnknownKey(p, "Slide", parser.Key(), src);
    }
  }
}

void Slide::SaveToFile(std::string& out) {
  // Depth 1 for the block and 2 for its keys places the slide inside the show's block, which is
  // written at depths 0 and 1. KEY is never written back.
  WritePlainLine(out, 1, "BLOCK Slide");
  WriteKeyLine(out, 2, "NAME", name_);
  WriteKeyLine(out, 2, "ENABLED", enabled_);
  WriteKeyLine(out, 2, "GRAPHIC", pictureFile_);
  WriteKeyLine(out, 2, "BACKCOLOR", backColor_);
  // The 16-bit fields are widened to the 32-bit form that WriteKeyLine takes.
  WriteKeyLine(out, 2, "LEFT", int32_t{left_});
  WriteKeyLine(out, 2, "TOP", int32_t{top_});
  WriteKeyLine(out, 2, "WIDTH", int32_t{width_});
  WriteKeyLine(out, 2, "HEIGHT", int32_t{height_});
  WriteKeyLine(out, 2, "HELPTOPIC", int32_t{helpTopic_});
  for (const auto& i : icons_) i->SaveToFile(out);
  WritePlainLine(out, 1, "END");
}

void Slide::LoadFromBinary(BinaryStream& s, int16_t nFormatControl) {
  LoadBinaryHead(s);
  icons_.AddFromBinary(s, nFormatControl);
}

// The order must match SaveToBinary; CollectSampleSetWhileReading also reads heads through this
// method before counting the icons.
void Slide::LoadBinaryHead(BinaryStream& s) {
  s.GetString(name_);
  s.GetBoolean(enabled_);
  s.GetString(pictureFile_);
  s.GetLong(backColor_);
  s.GetInteger(left_);
  s.GetInteger(top_);
  s.GetInteger(width_);
  s.GetInteger(height_);
  s.GetInteger(helpTopic_);
}

void Slide::SaveToBinary(BinaryStream& s) {
  s.WriteString(name_);
  s.WriteBoolean(enabled_);
  s.WriteString(pictureFile_);
  s.WriteLong(backColor_);
  s.WriteInteger(left_);
  s.WriteInteger(top_);
  s.WriteInteger(width_);
  s.WriteInteger(height_);
  s.WriteInteger(helpTopic_);
  icons_.SaveToBinary(s);
}

const std::shared_ptr<Slide>& SlideCollection::Item(int32_t index) const {
  // Index 1 is items_[0]; 0 or Count() + 1 raises SubscriptOutOfRange.
  if (index < 1 || index > Count()) common::RaisePlatformError(common::err::SubscriptOutOfRange, "SlideCollection.Item");
  return items_[static_cast<size_t>(index - 1)];
}

std::shared_ptr<Slide> SlideCollection::NewSlide() const {
  auto s = MakeNode<Slide>(*profile_);
  s->SetName(common::GetMessage(profile_->newSlideName));
  return s;
}

std::shared_ptr<Slide> SlideCollection::Add() {
  Changed();
  items_.push_back(NewSlide());
  return items_.back();
}

std::shared_ptr<Slide> SlideCollection::Add(int32_t vInsertAfter) {
  // 0 puts the slide first; with 3 slides, 3 appends it as slide 4.
  if (vInsertAfter < 0 || vInsertAfter > Count()) {
    common::RaisePlatformError(common::err::SubscriptOutOfRange, "SlideCollection.Add");
  }
  auto s = NewSlide();
  Changed();
  items_.insert(items_.begin() + vInsertAfter, s);
  return s;
}

std::shared_ptr<Slide> SlideCollection::Insert() { return Add(); }

std::shared_ptr<Slide> SlideCollection::Insert(int32_t vInsertBefore) {
  // With 3 slides, Insert(2) places the new slide at items_[1], and 4 appends.
  if (vInsertBefore < 1 || vInsertBefore > Count() + 1) {
    common::RaisePlatformError(common::err::SubscriptOutOfRange, "SlideCollection.Insert");
  }
  auto s = NewSlide();
  Changed();
  items_.insert(items_.begin() + (vInsertBefore - 1), s);
  return s;
}

void SlideCollection::Remove(int32_t index) {
  if (index < 1 || index > Count()) common::RaisePlatformError(common::err::SubscriptOutOfRange, "SlideCollection.Remove");
  Changed();
  // The slide is detached from the index while the list still holds it.
  BindingIndex::Detach(*items_[static_cast<size_t>(index - 1)]);
  items_.erase(items_.begin() + (index - 1));
}

int32_t SlideCollection::Move(int32_t from, int32_t to, const char* source) {
  // Only AutomationError is caught and shown; any other exception passes to the caller.
  try {
    // Both positions are checked before anything moves, so a refused move loses no slide.
    if (from < 1 || from > Count() || to < 1 || to > Count()) {
      common::RaisePlatformError(common::err::SubscriptOutOfRange, source);
    }
    Changed();
    std::swap(items_[static_cast<size_t>(from - 1)], items_[static_cast<size_t>(to - 1)]);
    return to;
  } catch (const common::AutomationError& e) {
    common::CurrentPrompts().ShowMessage(std::to_string(e.Number()) + ": " + e.Description(),
                                         common::mb::Exclamation, "Error at " + e.Source());
    return 0;
  }
}

int32_t SlideCollection::MoveDown(int32_t lMoveAfter) {
  // With 5 slides, MoveDown(3) swaps slides 3 and 4 and returns 4; MoveDown(5) asks for 6, so it
  // shows the error and returns 0.
  return Move(lMoveAfter, lMoveAfter + 1, "SlideCollection.MoveDown");
}

int32_t SlideCollection::MoveUp(int32_t lMoveBefore) {
  return Move(lMoveBefore, lMoveBefore - 1, "SlideCollection.MoveUp");
}

bool SlideCollection::IsOutOfTolerance(int32_t lIndex) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    // lIndex is 1-based; a value outside the list excludes no slide.
    if (static_cast<int32_t>(i + 1) != lIndex && items_[i]->IsOutOfTolerance()) return true;
  }
  return false;
}

int32_t SlideCollection::WorstTolerance() const {
  // An empty list folds tolerance::Empty.
  int32_t worst = tolerance::Empty;
  for (const auto& s : items_) worst = std::max(worst, s->WorstTolerance());
  return FoldTolerance(worst);
}

void SlideCollection::AddFromFile(BlockParser& parser) {
  auto s = MakeNode<Slide>(*profile_);
  // The slide is read whole before Changed and push_back, so a throw while reading leaves the list
  // unchanged.
  s->LoadFromFile(parser);
  Changed();
  items_.push_back(std::move(s));
}

int32_t SlideCollection::CountFromBinary(BinaryStream& stream, const MessageProfile& profile) {
  return stream.GetCount(BinaryStream::kMinSlideRecord, profile.slideSource);
}

void SlideCollection::AddFromBinary(BinaryStream& stream, int16_t nFormatControl) {
  const int32_t n = CountFromBinary(stream, *profile_);
  Changed();
  // A throw partway through reading keeps the slides already pushed.
  items_.reserve(items_.size() + static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    auto s = MakeNode<Slide>(*profile_);
    s->LoadFromBinary(stream, nFormatControl);
    items_.push_back(std::move(s));
  }
}

void SlideCollection::SaveToBinary(BinaryStream& stream) {
  // The count comes first, as CountFromBinary expects when the record is read back.
  stream.WriteLong(Count());
  for (const auto& s : items_) s->SaveToBinary(stream);
}

}  // namespace zephra::document
