/*
 * Keeps one icon of a slide show: its name, a feature name, its dimension type, its format and its
 * values, and moves them to and from the keyed text block and the binary stream. The feature name
 * is held in featureName_ only while it differs from the name. NameSetAsFeature derives it by
 * raising the name's ASCII lowercase letters, and SetName keeps the former name apart as the
 * feature name. A linked index is told of each change. Most value operations first push the
 * format's display digits into every value. IconCollection owns a show's icons in order, calls
 * Changed before it grows or shrinks, and detaches removed icons from their binding index.
 */
#include "icon.h"

#include <algorithm>

#include "binary_stream.h"
#include "common/automation_error.h"
#include "common/text.h"
#include "dimension_offer.h"
#include "document_io.h"
#include "node_pool.h"

namespace zephra::document {

Icon::Icon(const MessageProfile& profile)
    : profile_(&profile), format_(MakeNode<CIconFormat>()), values_(profile) {
  // Gives the format a way back to its icon; the destructor clears this again.
  format_->owner_.icon = this;
}

Icon::~Icon() {
  // A caller may keep the format after the icon is gone.
  format_->owner_.icon = nullptr;
}

void NotifyDigitsChanged(Icon& icon) {
  if (icon.link_.index) icon.link_.index->IconDigitsChanged(icon);
}

void Icon::SetName(std::string v) {
  // An unchanged name changes nothing, so the index hears of no rename.
  if (v == name_) return;
  // The feature name stays: it is kept apart from now on, unless it is the new name.
  if (!featureName_) featureName_.Make() = name_;
  std::string old = std::move(name_);
  name_ = std::move(v);
  // Renaming to the kept feature name makes the two equal again, so the copy is dropped: with name
  // "A" and feature "B", SetName("B") leaves featureName_ empty.
  if (*featureName_ == name_) featureName_.Reset();
  // The index is told only after both fields hold their new values, and it is handed the former
  // name.
  if (link_.index) link_.index->IconNameChanged(*this, old);
}

void Icon::NameSetAsFeature() {
  // As ToUpperAscii; a feature name that is the name itself is not kept twice.
  const auto lower = std::find_if(name_.begin(), name_.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  // A name with no lowercase letter is its own feature name, so nothing is kept apart.
  if (lower == name_.end()) {
    featureName_.Reset();
    return;
  }
  std::string& feature = featureName_.Make();
  feature = name_;
  // Nothing before the first lowercase letter is a-z, so raising starts there: "Hole a1" becomes
  // "HOLE A1".
  for (auto c = feature.begin() + (lower - name_.begin()); c != feature.end(); ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  }
}

void Icon::SetFeatureName(const std::string& v) {
  // With no index there is no one to tell, so the name is set and the feature name derived
  // straight away.
  if (!link_.index) {
    name_ = v;
    NameSetAsFeature();
    ++version_;
    return;
  }
  std::string next = v;  // v may be this icon's own name
  std::string oldFeature = FeatureName();
  std::string oldName = std::move(name_);
  name_ = std::move(next);
  NameSetAsFeature();
  ++version_;
  if (link_.index) {
    // The feature change is reported before the rename, and each is reported only when its value
    // really differs.
    if (oldFeature != FeatureName()) link_.index->FeatureNameChanged(*this, oldFeature);
    if (oldName != name_) link_.index->IconNameChanged(*this, oldName);
  }
}

void Icon::SetDimensionType(int32_t v) {
  // Values outside 1 to 19 leave the type as it was, and no error is raised.
  if (v >= 1 && v <= 19) dimensionType_ = v;
}

void Icon::SetDisplayDigits(int16_t v) {
  UpdateDigits(v);
  format_->SetDisplayDigits(v);
}

void Icon::UpdateDigits(int16_t lDigits) {
  for (const auto& v : values_) v->UpdateDigits(lDigits);
}

void Icon::UpdateReport(std::shared_ptr<common::Dispatch> oDCmd) {
  DimensionOffer offer(std::move(oDCmd));
  UpdateReport(offer);
}

void Icon::UpdateReport(DimensionOffer& dimension) {
  bool lastTook = false;
  for (const auto& v : values_) {
    v->UpdateDigits(format_->DisplayDigits());
    // Each value gets the format's digits and the feature name. Only the last value's answer
    // decides whether version_ advances, so an icon without values never advances it here.
    lastTook = v->UpdateReport(dimension, FeatureName());
  }
  if (lastTook) ++version_;
}

void Icon::CalculateAverage() {
  for (const auto& v : values_) {
    v->UpdateDigits(format_->DisplayDigits());
    v->CalculateAverage();
  }
}

void Icon::CollectSampleSet(Icon& oAvg, const std::string& sLogFilename) {
  // Only an average icon with the same name is used. Each of its values is offered to every own
  // value, so 2 average values and 3 own values make 6 calls.
  if (oAvg.Name() != name_) return;
  for (const auto& avgValue : oAvg.Values()) {
    for (const auto& own : values_) {
      own->UpdateDigits(format_->DisplayDigits());
      own->CollectSampleSet(*avgValue, sLogFilename);
    }
  }
}

void Icon::InitializeSampleSet(int16_t nSampleSize) {
  for (const auto& v : values_) v->InitializeSampleSet(nSampleSize);
}

void Icon::Copy(Icon& target) const {
  if (&target == this) return;
  target.SetDimensionType(dimensionType_);
  // The feature name goes first, and this also sets the target's name from it. SetName then puts
  // this icon's name in place, keeping the feature name apart when the two differ.
  target.SetFeatureName(FeatureName());
  target.SetName(name_);
  target.IconFormat()->Copy(*format_, false);
  values_.Copy(target.Values());
}

void Icon::LoadFromFile(BlockParser& parser) {
  const MessageProfile& p = *profile_;
  const int32_t src = p.iconSource;
  CIconFormat& f = *format_;
  while (true) {
    const int token = parser.GetToken();
    if (token == BlockParser::TokenEndBlock || token == BlockParser::TokenEndFile) break;
    if (token == BlockParser::TokenStartBlock) {
      // Only VALUE blocks may nest inside an icon; any other block type goes to
      // RaiseBlockMismatch.
      if (parser.BlockType() != "VALUE") RaiseBlockMismatch(parser, p, src, "VALUE");
      values_.AddFromFile(parser);
      continue;
    }
    const std::string_view key = parser.Key();
    if (key == "FEATURENAME") {
      // This sets the name as well as the feature name, through SetFeatureName.
      SetFeatureName(parser.Value());
    } else if (key == "DIMENSIONTYPE") {
      dimensionType_ = KeyLong(parser, p, src);
    } else if (key == "LEFT") {
      f.SetLeft(KeyLong(parser, p, src));
    } else if (key == "TOP") {
      f.SetTop(KeyLong(parser, p, src));
    } else if (key == "DRAWLEADER") {
      f.SetDrawTagLine(KeyBool(parser, p, src));
    } else if (key == "LEADERCOLOR") {
      f.SetLeaderColor(KeyLong(parser, p, src));
    } else if (key == "LEADERX") {
      f.SetLeaderX(KeyLong(parser, p, src));
    } else if (key == "LEADERY") {
      f.SetLeaderY(KeyLong(parser, p, src));
    } else if (key == "BENDPOINT") {
      f.SetLeaderBendPoint(KeyInt(parser, p, src));
    } else if (key == "ISVERTICAL") {
      f.SetIsLeaderVertical(KeyBool(parser, p, src));
    } else if (key == "DISPLAYDIGITS") {
      f.SetDisplayDigits(KeyInt(parser, p, src));
    } else if (key == "FONTNAME") {
      f.SetFontName(parser.Value());
    } else if (key == "FONTSIZE") {
      f.SetFontSize(KeyInt(parser, p, src));
    } else if (key == "FONTBOLD") {
      f.SetFontBold(KeyBool(parser, p, src));
    } else if (key == "FONTCOLOR") {
      f.SetFontColor(KeyLong(parser, p, src));
    } else if (key == "NAMECOLOR") {
      f.SetNameColor(KeyLong(parser, p, src));
    } else {
      // An unknown key is reported and reading goes on, so keys may come in any order.
      ReportUnknownKey(p, "Icon", parser.Key(), src);
    }
  }
  ++version_;
}

void Icon::SaveToFile(std::string& out) {
  const CIconFormat& f = *format_;
  WritePlainLine(out, 2, "BLOCK Icon");
  // Only the feature name is written. Reading it back through SetFeatureName makes it the name
  // too, so a name held apart from its feature name does not survive the text form.
  WriteKeyLine(out, 3, "FEATURENAME", FeatureName());
  WriteKeyLine(out, 3, "DIMENSIONTYPE", dimensionType_);
  WriteKeyLine(out, 3, "LEFT", f.Left());
  WriteKeyLine(out, 3, "TOP", f.Top());
  WriteKeyLine(out, 3, "DRAWLEADER", f.DrawTagLine());
  WriteKeyLine(out, 3, "LEADERCOLOR", f.LeaderColor());
  WriteKeyLine(out, 3, "LEADERX", f.LeaderX());
  WriteKeyLine(out, 3, "LEADERY", f.LeaderY());
  WriteKeyLine(out, 3, "BENDPOINT", int32_t{f.LeaderBendPoint()});
  WriteKeyLine(out, 3, "ISVERTICAL", f.IsLeaderVertical());
  WriteKeyLine(out, 3, "DISPLAYDIGITS", int32_t{f.DisplayDigits()});
  WriteKeyLine(out, 3, "FONTNAME", f.FontName());
  WriteKeyLine(out, 3, "FONTSIZE", int32_t{f.FontSize()});
  WriteKeyLine(out, 3, "FONTBOLD", f.FontBold());
  WriteKeyLine(out, 3, "FONTCOLOR", f.FontColor());
  WriteKeyLine(out, 3, "NAMECOLOR", f.NameColor());
  for (const auto& v : values_) v->SaveToFile(out);
  WritePlainLine(out, 2, "END");
}

void Icon::LoadFromBinary(BinaryStream& s, int16_t nFormatControl) {
  LoadBinaryHead(s);
  values_.AddFromBinary(s, nFormatControl);
}

void Icon::LoadBinaryHead(BinaryStream& s, bool whole) {
  CIconFormat& f = *format_;
  int32_t l = 0;
  int16_t i = 0;
  bool b = false;
  std::string text;
  // The fixed head is 28 bytes: five 4-byte longs, then a boolean, an integer, a boolean and an
  // integer of 2 bytes each. When TryTake cannot hand over all 28 at once, the same fields are
  // read one by one in the same order.
  if (const char* p = s.TryTake(28)) {
    f.SetLeft(BinaryStream::LongAt(p));
    f.SetTop(BinaryStream::LongAt(p + 4));
    f.SetLeaderColor(BinaryStream::LongAt(p + 8));
    f.SetLeaderX(BinaryStream::LongAt(p + 12));
    f.SetLeaderY(BinaryStream::LongAt(p + 16));
    f.SetDrawTagLine(BinaryStream::BooleanAt(p + 20));
    f.SetLeaderBendPoint(BinaryStream::IntegerAt(p + 22));
    f.SetIsLeaderVertical(BinaryStream::BooleanAt(p + 24));
    f.SetDisplayDigits(BinaryStream::IntegerAt(p + 26));
  } else {
    s.GetLong(l);
    f.SetLeft(l);
    s.GetLong(l);
    f.SetTop(l);
    s.GetLong(l);
    f.SetLeaderColor(l);
    s.GetLong(l);
    f.SetLeaderX(l);
    s.GetLong(l);
    f.SetLeaderY(l);
    s.GetBoolean(b);
    f.SetDrawTagLine(b);
    s.GetInteger(i);
    f.SetLeaderBendPoint(i);
    s.GetBoolean(b);
    f.SetIsLeaderVertical(b);
    s.GetInteger(i);
    f.SetDisplayDigits(i);
  }
  if (whole) {
    // A font name equal to the format's current one is skipped rather than set again. A partial
    // read (whole false) skips the font name in every case and leaves it as it was.
    if (!s.SkipStringIf(f.FontName())) {
      s.GetString(text);
      f.SetFontName(std::move(text));
    }
  } else {
    s.SkipString();
  }
  // The second fixed run is 16 bytes: an integer, a boolean, then three longs. The dimension type
  // is assigned directly, not through SetDimensionType and its range check.
  if (const char* p = s.TryTake(16)) {
    f.SetFontSize(BinaryStream::IntegerAt(p));
    f.SetFontBold(BinaryStream::BooleanAt(p + 2));
    f.SetFontColor(BinaryStream::LongAt(p + 4));
    f.SetNameColor(BinaryStream::LongAt(p + 8));
    dimensionType_ = BinaryStream::LongAt(p + 12);
  } else {
    s.GetInteger(i);
    f.SetFontSize(i);
    s.GetBoolean(b);
    f.SetFontBold(b);
    s.GetLong(l);
    f.SetFontColor(l);
    s.GetLong(l);
    f.SetNameColor(l);
    s.GetLong(dimensionType_);
  }
  if (whole) {
    // A linked icon takes the name through SetFeatureName so that the index hears of it. An
    // unlinked one sets the name directly, derives the feature name and advances version_, just as
    // SetFeatureName would.
    if (link_.index) {
      s.GetString(text);
      SetFeatureName(text);
    } else {
      s.GetString(name_);
      NameSetAsFeature();
      ++version_;
    }
  } else {
    if (!featureName_) featureName_.Make() = name_;  // it stays as it was
    // A partial read replaces only the name, with no index notice and no change to version_.
    s.GetString(name_);
  }
}

void Icon::SaveToBinary(BinaryStream& s) {
  const CIconFormat& f = *format_;
  // The fields are written in exactly the order LoadBinaryHead reads them. name_, not the feature
  // name, ends the head, and the values follow.
  s.WriteLong(f.Left());
  s.WriteLong(f.Top());
  s.WriteLong(f.LeaderColor());
  s.WriteLong(f.LeaderX());
  s.WriteLong(f.LeaderY());
  s.WriteBoolean(f.DrawTagLine());
  s.WriteInteger(f.LeaderBendPoint());
  s.WriteBoolean(f.IsLeaderVertical());
  s.WriteInteger(f.DisplayDigits());
  s.WriteString(f.FontName());
  s.WriteInteger(f.FontSize());
  s.WriteBoolean(f.FontBold());
  s.WriteLong(f.FontColor());
  s.WriteLong(f.NameColor());
  s.WriteLong(dimensionType_);
  s.WriteString(name_);
  values_.SaveToBinary(s);
}

IconCollection::~IconCollection() {
  // From the last, as a show goes: the icons made last are the ones still in the cache.
  while (!items_.empty()) items_.pop_back();
}

const std::shared_ptr<Icon>& IconCollection::Item(int32_t index) const {
  // Indexes are 1-based: Item(1) is the first icon, and 0 or anything past Count raises
  // SubscriptOutOfRange.
  if (index < 1 || index > Count()) common::RaisePlatformError(common::err::SubscriptOutOfRange, "IconCollection.Item");
  return items_[static_cast<size_t>(index - 1)];
}

std::shared_ptr<Icon> IconCollection::Add() {
  Changed();
  items_.push_back(MakeNode<Icon>(*profile_));
  return items_.back();
}

void IconCollection::Remove(const Icon& icon) {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == &icon; });
  // An icon that is not in this collection is ignored, and Changed is not called.
  if (it == items_.end()) return;
  Changed();
  // The icon leaves its binding index before it leaves the list.
  BindingIndex::Detach(**it);
  items_.erase(it);
}

void IconCollection::Remove(int32_t index) {
  if (index < 1 || index > Count()) common::RaisePlatformError(common::err::SubscriptOutOfRange, "IconCollection.Remove");
  Changed();
  BindingIndex::Detach(*items_[static_cast<size_t>(index - 1)]);
  items_.erase(items_.begin() + (index - 1));
}

bool IconCollection::IsOutOfTolerance() const {
  return std::any_of(items_.begin(), items_.end(), [](const auto& i) { return i->IsOutOfTolerance(); });
}

int32_t IconCollection::WorstTolerance() const {
  // An empty collection folds tolerance::Empty. Otherwise the largest tolerance of any icon is
  // folded.
  int32_t worst = tolerance::Empty;
  for (const auto& i : items_) worst = std::max(worst, i->WorstTolerance());
  return FoldTolerance(worst);
}

void IconCollection::AddFromFile(BlockParser& parser) {
  auto icon = MakeNode<Icon>(*profile_);
  // The icon is read in full before Changed is called and before it joins the list, so a block
  // that raises while being read adds nothing.
  icon->LoadFromFile(parser);
  Changed();
  items_.push_back(std::move(icon));
}

int32_t IconCollection::CountFromBinary(BinaryStream& stream, const MessageProfile& profile) {
  return stream.GetCount(BinaryStream::kMinIconRecord, profile.iconSource);
}

void IconCollection::AddFromBinary(BinaryStream& stream, int16_t nFormatControl) {
  const int32_t n = CountFromBinary(stream, *profile_);
  // Changed is called before any icon is read, and each icon joins the list as soon as it is read,
  // so icons read before a failing one stay in the list.
  Changed();
  items_.reserve(items_.size() + static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    auto icon = MakeNode<Icon>(*profile_);
    icon->LoadFromBinary(stream, nFormatControl);
    items_.push_back(std::move(icon));
  }
}

void IconCollection::SaveToBinary(BinaryStream& stream) {
  // The count goes first as a long; AddFromBinary reads it back through CountFromBinary.
  stream.WriteLong(Count());
  for (const auto& i : items_) i->SaveToBinary(stream);
}

}  // namespace zephra::document
