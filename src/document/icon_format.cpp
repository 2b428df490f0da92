/*
 * Keeps one icon box's drawing settings and moves them between objects. Each setter clamps its
 * value into a fixed range. Changing the digits calls NotifyDigitsChanged for the owning icon.
 * Copy and Paste move every property through these setters. When the other side is a CIconFormat
 * they copy directly; otherwise they go late-bound, by member identifier, through Get and Put.
 * Reset copies from a freshly built default format. Table exposes the same properties and methods
 * to automation callers, and RegisterIconFormatComponent registers a factory that makes unowned
 * formats.
 */
#include "icon_format.h"

#include <algorithm>

#include "common/component_registry.h"
#include "common/paths.h"

namespace zephra::document {

using common::Args;
using common::Dispatch;
using common::Variant;

namespace {

// Both bounds are inclusive and lo must not exceed hi: Clamp(1500, 0, 1000) gives 1000 and
// Clamp(-5, 0, 1000) gives 0.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }

// A missing or empty argument counts as false, so a late-bound Copy(obj) with no flag leaves the
// location untouched.
bool OptionalFlag(const Args& args, size_t i) {
  const Variant& v = common::Arg(args, i);
  return v.IsMissing() || v.IsEmpty() ? false : v.ToBool();
}

// Never returns null: an absent argument raises ArgumentNotOptional, and a variant holding no
// object raises ObjectVariableNotSet. In both cases source names the member in the error.
std::shared_ptr<Dispatch> ObjectArg(const Args& args, size_t i, const char* source) {
  const Variant& v = common::Arg(args, i);
  if (v.IsMissing()) common::RaisePlatformError(common::err::ArgumentNotOptional, source);
  std::shared_ptr<Dispatch> obj = v.ToObject();
  if (!obj) common::RaisePlatformError(common::err::ObjectVariableNotSet, source);
  return obj;
}

}  // namespace

// Coordinates stay within 0..1000, so SetLeft(1500) stores 1000 and SetLeft(-20) stores 0.
void CIconFormat::SetLeft(int32_t v) { left_ = Clamp(v, 0, 1000); }
void CIconFormat::SetTop(int32_t v) { top_ = Clamp(v, 0, 1000); }
void CIconFormat::SetLeaderX(int32_t v) { leaderX_ = Clamp(v, 0, 1000); }
void CIconFormat::SetLeaderY(int32_t v) { leaderY_ = Clamp(v, 0, 1000); }
// The bend point stays within 0..100, so narrowing back to int16_t cannot overflow.
void CIconFormat::SetLeaderBendPoint(int16_t v) { bendPoint_ = static_cast<int16_t>(Clamp(v, 0, 100)); }
void CIconFormat::SetDisplayDigits(int16_t v) {
  // Digits stay within 1..15: a request for 0 stores 1, and a request for 20 stores 15.
  const auto digits = static_cast<int16_t>(Clamp(v, 1, 15));
  // An unchanged value returns here, so copying or resetting to the same digits sends no
  // notification.
  if (digits == displayDigits_) return;
  displayDigits_ = digits;
  // Only a format attached to an icon notifies. owner_ is not carried by copies, so copied and
  // factory-made formats stay silent.
  if (owner_.icon) NotifyDigitsChanged(*owner_.icon);
}
// Font size stays within 8..24.
void CIconFormat::SetFontSize(int16_t v) { fontSize_ = static_cast<int16_t>(Clamp(v, 8, 24)); }

// A function-local static gives FontName a lasting reference to return when no name is stored.
const std::string& CIconFormat::DefaultFontName() {
  static const std::string name = kDefaultFontName;
  return name;
}

void CIconFormat::SetFontName(std::string v) {
  // Setting the default name drops the stored part rather than keeping a copy, so FontName falls
  // back to the shared default.
  if (v == DefaultFontName()) {
    fontName_.Reset();
  } else {
    fontName_.Make() = std::move(v);
  }
}

void CIconFormat::Copy(const CIconFormat& s, bool includeLocation) {
  SetDisplayDigits(s.DisplayDigits());
  SetDrawTagLine(s.DrawTagLine());
  SetFontName(s.FontName());
  SetFontSize(s.FontSize());
  SetFontBold(s.FontBold());
  SetFontColor(s.FontColor());
  SetIsLeaderVertical(s.IsLeaderVertical());
  SetLeaderBendPoint(s.LeaderBendPoint());
  SetLeaderColor(s.LeaderColor());
  SetNameColor(s.NameColor());
  // Location moves only on request, so a format can be copied without moving the target icon.
  if (includeLocation) {
    SetLeft(s.Left());
    SetTop(s.Top());
    SetLeaderX(s.LeaderX());
    SetLeaderY(s.LeaderY());
  }
}

void CIconFormat::Copy(Dispatch& source, bool includeLocation) {
  // A real CIconFormat takes the direct path and skips all variant conversions.
  if (auto* f = dynamic_cast<CIconFormat*>(&source)) {
    Copy(*f, includeLocation);
    return;
  }
  // Foreign values still pass through the setters, so clamping applies to them. For example, a
  // source Left of 2000 becomes 1000.
  SetDisplayDigits(source.Get(kDisplayDigits).ToInt());
  SetDrawTagLine(source.Get(kDrawTagLine).ToBool());
  SetFontName(source.Get(kFontName).ToString());
  SetFontSize(source.Get(kFontSize).ToInt());
  SetFontBold(source.Get(kFontBold).ToBool());
  SetFontColor(source.Get(kFontColor).ToLong());
  SetIsLeaderVertical(source.Get(kIsLeaderVertical).ToBool());
  SetLeaderBendPoint(source.Get(kLeaderBendPoint).ToInt());
  SetLeaderColor(source.Get(kLeaderColor).ToLong());
  SetNameColor(source.Get(kNameColor).ToLong());
  if (includeLocation) {
    SetLeft(source.Get(kLeft).ToLong());
    SetTop(source.Get(kTop).ToLong());
    SetLeaderX(source.Get(kLeaderX).ToLong());
    SetLeaderY(source.Get(kLeaderY).ToLong());
  }
}

void CIconFormat::Paste(CIconFormat& target, bool includeLocation) const { target.Copy(*this, includeLocation); }

void CIconFormat::Paste(Dispatch& target, bool includeLocation) const {
  if (auto* f = dynamic_cast<CIconFormat*>(&target)) {
    f->Copy(*this, includeLocation);
    return;
  }
  // Raw fields are written, except the font name. FontName() resolves the default when no name is
  // stored.
  target.Put(kDisplayDigits, Variant(displayDigits_));
  target.Put(kDrawTagLine, Variant(drawTagLine_));
  target.Put(kFontName, Variant(FontName()));
  target.Put(kFontSize, Variant(fontSize_));
  target.Put(kFontBold, Variant(fontBold_));
  target.Put(kFontColor, Variant(fontColor_));
  target.Put(kIsLeaderVertical, Variant(leaderVertical_));
  target.Put(kLeaderBendPoint, Variant(bendPoint_));
  target.Put(kLeaderColor, Variant(leaderColor_));
  target.Put(kNameColor, Variant(nameColor_));
  if (includeLocation) {
    target.Put(kLeft, Variant(left_));
    target.Put(kTop, Variant(top_));
    target.Put(kLeaderX, Variant(leaderX_));
    target.Put(kLeaderY, Variant(leaderY_));
  }
}

void CIconFormat::Reset(bool includeLocation) {
  // The defaults come from the member initialisers of a new object. If the digits differ from 4,
  // resetting them notifies the owning icon.
  const CIconFormat defaults;
  Copy(defaults, includeLocation);
}

const common::DispatchTable<CIconFormat>& CIconFormat::Table() {
  // Built once on first call; C++ makes the initialisation of a function-local static thread-safe.
  // The setters go through the public setters, so late-bound writes are clamped too.
  static const common::DispatchTable<CIconFormat> table = [] {
    using T = CIconFormat;
    common::DispatchTable<T> t;
    t.Property(kDisplayDigits, "DisplayDigits",
               [](T& f, Args&) { return Variant(f.DisplayDigits()); },
               [](T& f, Args&, const Variant& v) { f.SetDisplayDigits(v.ToInt()); });
    t.Property(kDrawTagLine, "DrawTagLine",
               [](T& f, Args&) { return Variant(f.DrawTagLine()); },
               [](T& f, Args&, const Variant& v) { f.SetDrawTagLine(v.ToBool()); });
    t.Property(kFontName, "FontName",
               [](T& f, Args&) { return Variant(f.FontName()); },
               [](T& f, Args&, const Variant& v) { f.SetFontName(v.ToString()); });
    t.Property(kFontSize, "FontSize",
               [](T& f, Args&) { return Variant(f.FontSize()); },
               [](T& f, Args&, const Variant& v) { f.SetFontSize(v.ToInt()); });
    t.Property(kFontBold, "FontBold",
               [](T& f, Args&) { return Variant(f.FontBold()); },
               [](T& f, Args&, const Variant& v) { f.SetFontBold(v.ToBool()); });
    t.Property(kFontColor, "FontColor",
               [](T& f, Args&) { return Variant(f.FontColor()); },
               [](T& f, Args&, const Variant& v) { f.SetFontColor(v.ToLong()); });
    t.Property(kIsLeaderVertical, "IsLeaderVertical",
               [](T& f, Args&) { return Variant(f.IsLeaderVertical()); },
               [](T& f, Args&, const Variant& v) { f.SetIsLeaderVertical(v.ToBool()); });
    t.Property(kLeaderBendPoint, "LeaderBendPoint",
               [](T& f, Args&) { return Variant(f.LeaderBendPoint()); },
               [](T& f, Args&, const Variant& v) { f.SetLeaderBendPoint(v.ToInt()); });
    t.Property(kLeaderColor, "LeaderColor",
               [](T& f, Args&) { return Variant(f.LeaderColor()); },
               [](T& f, Args&, const Variant& v) { f.SetLeaderColor(v.ToLong()); });
    t.Property(kLeaderX, "LeaderX",
               [](T& f, Args&) { return Variant(f.LeaderX()); },
               [](T& f, Args&, const Variant& v) { f.SetLeaderX(v.ToLong()); });
    t.Property(kLeaderY, "LeaderY",
               [](T& f, Args&) { return Variant(f.LeaderY()); },
               [](T& f, Args&, const Variant& v) { f.SetLeaderY(v.ToLong()); });
    t.Property(kLeft, "Left",
               [](T& f, Args&) { return Variant(f.Left()); },
               [](T& f, Args&, const Variant& v) { f.SetLeft(v.ToLong()); });
    t.Property(kNameColor, "NameColor",
               [](T& f, Args&) { return Variant(f.NameColor()); },
               [](T& f, Args&, const Variant& v) { f.SetNameColor(v.ToLong()); });
    t.Property(kTop, "Top",
               [](T& f, Args&) { return Variant(f.Top()); },
               [](T& f, Args&, const Variant& v) { f.SetTop(v.ToLong()); });
    // Copy and Paste need an object as argument 0 and take an optional location flag as argument
    // 1. Reset takes its flag as argument 0. All three return an empty Variant.
    t.Method(kCopy, "Copy", [](T& f, Args& a) {
      f.Copy(*ObjectArg(a, 0, "CIconFormat.Copy"), OptionalFlag(a, 1));
      return Variant();
    });
    t.Method(kPaste, "Paste", [](T& f, Args& a) {
      f.Paste(*ObjectArg(a, 0, "CIconFormat.Paste"), OptionalFlag(a, 1));
      return Variant();
    });
    t.Method(kReset, "Reset", [](T& f, Args& a) {
      f.Reset(OptionalFlag(a, 0));
      return Variant();
    });
    return t;
  }();
  return table;
}

void RegisterIconFormatComponent(common::ProgramKind program, bool writeClassHive) {
  // Any program other than the editor gets the monitor's ProgID, class identifier and server
  // title.
  const bool editor = program == common::ProgramKind::Editor;
  common::ComponentInfo info;
  info.progId = editor ? CIconFormat::kEditorProgId : CIconFormat::kMonitorProgId;
  info.classId = editor ? "{6B1D3C52-0E4A-4F7B-9C21-5A8E2D7F1C01}" : "{6B1D3C52-0E4A-4F7B-9C21-5A8E2D7F1C02}";
  info.serverPath = common::JoinPath(common::ProgramDirectory(),
                                     common::ProgramTitle(editor ? common::ProgramKind::Editor
                                                                 : common::ProgramKind::Monitor));
  // Registered as an out-of-process server whose path is the program directory joined with that
  // program's title.
  info.inProcess = false;
  // The factory returns a fresh format with default values and no owning icon.
  common::ComponentRegistry::Instance().Register(
      info, [] { return std::static_pointer_cast<Dispatch>(std::make_shared<CIconFormat>()); }, writeClassHive);
}

}  // namespace zephra::document
