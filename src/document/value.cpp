#include "value.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

#include "binary_stream.h"
#include "common/automation_error.h"
#include "common/number_text.h"
#include "common/text.h"
#include "dimension_offer.h"
#include "document_io.h"
#include "icon.h"
#include "node_pool.h"

namespace zephra::document {

using common::Variant;
using common::VarType;

namespace {

// How far ahead of the value being destroyed the memory of the next ones is asked for: some
// fifteen values back, as they go from the last (the memory comes from the far cache, and
// destroying a value takes less than a tenth of that wait); a whole node's lines each time.
constexpr size_t kReleaseAhead = 4096;
constexpr size_t kReleaseLines = 5;

// Beyond this many decimals rounding cannot change a double any more (its shortest decimal
// form ends before), so longer formats are rounded at this length.
constexpr int kMaxRoundingDecimals = 400;

// Rounds the way the display format "0.000" does and reads the text back.
double RoundToDecimals(double v, int16_t decimals) {
  if (!std::isfinite(v)) return v;
  const int d = std::clamp<int>(decimals, 0, kMaxRoundingDecimals);
  if (auto r = common::FixedNumber(v, d)) return *r;
  if (auto r = common::ParseNumber(common::FormatFixed(v, d))) return *r;
  return v;
}

// Host command types whose M axis has a lower tolerance too: always, or when the dimension's
// member 26 is 1.
constexpr int32_t kTwoSidedMTypes[] = {1106, 1107};
constexpr int32_t kTwoSidedMTypesWith26[] = {1118, 1105};

template <size_t N>
bool IsOneOf(int32_t type, const int32_t (&types)[N]) {
  return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

bool IsTwoSidedAxis(const std::string& a) {
  static const char* const kAxes[] = {"A", "D", "DD", "DF", "L", "PD", "R", "RS", "RT", "S", "T", "V"};
  return std::any_of(std::begin(kAxes), std::end(kAxes), [&](const char* x) { return a == x; });
}

bool IsPositionalAxis(const std::string& a) {
  return a == "PA" || a == "PR" || a == "X" || a == "Y" || a == "Z";
}

}  // namespace

Value::Value(const MessageProfile& profile) : profile_(MessageProfile::NumberOf(profile)) {}

void Value::SetUniqueID(std::string v) { SetUniqueIdNotifying(std::move(v)); }

void Value::SetAxisLetter(std::string v) { SetAxisNotifying(std::move(v)); }

void Value::SetUniqueIdNotifying(std::string v) {
  if (!link_.index) {
    uniqueId_ = std::move(v);
    return;
  }
  std::string old = std::move(uniqueId_);
  uniqueId_ = std::move(v);
  link_.index->UniqueIdChanged(*this, old);
}

void Value::SetAxisNotifying(std::string v) {
  if (!link_.index || v == axisLetter_) {
    axisLetter_ = std::move(v);
    return;
  }
  std::string old = std::move(axisLetter_);
  axisLetter_ = std::move(v);
  link_.index->AxisChanged(*this, old);
}

void Value::SetGeometricSymbol(int32_t v) {
  if (v >= 1 && v <= 48) symbol_ = v;
}

int16_t Value::Percentage() const {
  // A fraction whose percent does not fit a 16-bit integer overflows (error 6) instead of
  // wrapping round to a different percentage.
  return common::Variant(PercentageFraction() * 100.0).ToInt();
}

void Value::SetPercentage(int16_t percent) { SetPercentageFraction(percent / 100.0); }

bool Value::OutOfTolerance() const { return IsOutOfToleranceState(tolerance_); }

const std::string& Value::LogItem(int32_t index) const {
  if (index < 1 || index > LogCount()) common::RaisePlatformError(common::err::SubscriptOutOfRange, "Value.LogItem");
  return *runs_->items[static_cast<size_t>(index - 1)].log;
}

const std::string& Value::ValueType() const {
  static const std::string kDefault = kDefaultType;
  return reported_ ? reported_->valueType : kDefault;
}

void Value::SetValueType(std::string v) {
  if (reported_ || v != kDefaultType) reported_.Make().valueType = std::move(v);
}

const std::string& Value::Feat1() const {
  static const std::string kNone;
  return reported_ ? reported_->feat1 : kNone;
}

void Value::SetFeat1(std::string v) {
  if (reported_ || !v.empty()) reported_.Make().feat1 = std::move(v);
}

Value::Runs& Value::NewRuns(int16_t expected) {
  runs_.Make().items.reserve(static_cast<size_t>(std::max<int16_t>(expected, 1)));
  return *runs_;
}

namespace {

// The entry that takes the next log name or the next shown run: both lists share the entries.
template <typename Runs>
auto& NextSlot(Runs& r, int32_t& count) {
  if (static_cast<size_t>(count) == r.items.size()) r.items.emplace_back();
  return r.items[static_cast<size_t>(count++)];
}

}  // namespace

void Value::AddLog(std::string fileName) {
  if (link_.index) link_.index->LogAdded(fileName);
  Runs& r = MakeRuns(0);
  auto& slot = NextSlot(r, r.logCount);
  slot.log = std::make_shared<const std::string>(std::move(fileName));
  r.lastLog = slot.log.get();
}

void Value::AddValue(std::string sValue) {
  Runs& r = MakeRuns(0);
  auto& slot = NextSlot(r, r.sampleCount);
  slot.number = 0;
  slot.format = format_;
  slot.text = static_cast<int32_t>(r.texts.size());
  r.texts.push_back(std::move(sValue));
}

namespace {

// The display text of a single or double shown with the decimals given.
std::string ShownNumberText(double v, int16_t format) {
  if (!std::isfinite(v)) return common::FormatDouble(v);
  std::string s = common::FormatFixed(v, std::max<int>(format, 0));
  // The display pattern has no digit before the separator: 0.25 shows as .250.
  const bool negative = !s.empty() && s[0] == '-';
  const size_t intStart = negative ? 1 : 0;
  if (s.compare(intStart, 1, "0") == 0 && (s.size() == intStart + 1 || s[intStart + 1] == '.')) {
    s.erase(intStart, 1);
  }
  if (format <= 0) s.push_back('.');
  return s;
}

}  // namespace

std::string Value::ValueItem(int32_t index) const {
  if (index < 1 || index > ValueCount()) {
    common::RaisePlatformError(common::err::SubscriptOutOfRange, "Value.ValueItem");
  }
  const RunEntry& shown = runs_->items[static_cast<size_t>(index - 1)];
  if (shown.text >= 0) return runs_->texts[static_cast<size_t>(shown.text)];
  return ShownNumberText(shown.number, shown.format);
}

namespace {

// Whether the fixed text of y with d decimals is the text y was read back from, without
// formatting y again: when neighbouring doubles lie much closer together than the steps of d
// decimals, the only d-decimal text that reads back as y is the one it came from, and y's own
// shortest text rounds to it.
bool FixedTextIsItsSource(double y, int d) {
  static constexpr double kSteps[] = {1,     1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                      1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};
  if (d < 0 || d >= static_cast<int>(std::size(kSteps)) || !std::isfinite(y)) return false;
  return common::StepAbove(std::fabs(y)) * 8 <= kSteps[d];
}

}  // namespace

bool Value::ShowsRounding() const {
  return currentValue_.Type() == VarType::Double && ShowsRoundingOf(currentValue_.ToDouble());
}

bool Value::ShowsRoundingOf(double v) const {
  return roundMemo_ && roundMemoShown_ && roundMemoFormat_ == format_ && std::memcmp(&roundMemoOut_, &v, sizeof v) == 0;
}

std::string Value::DisplayText() const {
  switch (currentValue_.Type()) {
    case VarType::Empty: return "";
    case VarType::Null: return "NULL";
    case VarType::Single:
    case VarType::Double: return ShownNumberText(currentValue_.ToDouble(), format_);
    case VarType::Object:
    case VarType::Array:
    case VarType::Error: return "";
    default: return currentValue_.ToString();
  }
}

double Value::ColumnNumber(int16_t column) const {
  switch (column) {
    case kColumnMeasured: return measured_;
    case kColumnNominal: return nominal_;
    case kColumnPlusTol: return plusTol_;
    case kColumnMinusTol: return minusTol_;
    case kColumnDeviation: return deviation_;
    case kColumnOutTol: return outTol_;
    default: return 0;
  }
}

double Value::RoundedColumnNumber() {
  const double in = ColumnNumber(column_);
  // Compared bit for bit, so -0.0 and NaN are never confused with another input.
  if (!roundMemo_ || roundMemoFormat_ != format_ || std::memcmp(&roundMemoIn_, &in, sizeof in) != 0) {
    // RoundToDecimals, remembering whether the number was read back from the fixed text.
    bool read = false;
    roundMemoOut_ = in;
    const int decimals = std::clamp<int>(format_, 0, kMaxRoundingDecimals);
    if (const std::optional<double> r = common::FixedNumber(in, decimals)) {
      // Most numbers are rounded without writing their text.
      roundMemoOut_ = *r;
      read = true;
    } else if (std::isfinite(in)) {
      bool readsBack = false;
      const std::string text = common::FormatFixed(in, decimals, readsBack);
      if (readsBack) {
        read = true;
      } else if (auto r = common::ParseNumber(text)) {
        roundMemoOut_ = *r;
        read = true;
      }
    }
    roundMemoShown_ = read && FixedTextIsItsSource(roundMemoOut_, format_);
    roundMemoIn_ = in;
    roundMemoFormat_ = format_;
    roundMemo_ = true;
  }
  return roundMemoOut_;
}


void Value::RoundCurrent() {
  if (IsNumberColumn(column_)) currentValue_ = Variant(RoundedColumnNumber());
}

void Value::SetRawColumnValue() {
  if (IsNumberColumn(column_)) currentValue_ = Variant(ColumnNumber(column_));
  Unrounded();
}

void Value::UpdateDigits(int16_t lDigits) {
  format_ = lDigits;
  RoundCurrent();
  Unrounded();
}

int32_t Value::Classify(double d, double plusTol, double minusTol, double softPlusTol, double softMinusTol) {
  if (d == 0) return tolerance::OK;
  if (d < -minusTol) return tolerance::ErrorMinus;
  if (d > plusTol) return tolerance::ErrorPlus;
  if (d < -softMinusTol) return tolerance::WarningMinus;
  if (d > softPlusTol) return tolerance::WarningPlus;
  return tolerance::OK;
}

bool Value::UpdateReport(std::shared_ptr<common::Dispatch> oDCmd, const std::string& iFeatureName) {
  DimensionOffer offer(std::move(oDCmd));
  return UpdateReport(offer, iFeatureName);
}

bool Value::UpdateReport(DimensionOffer& dim, const std::string& iFeatureName) {
  const std::string& key = dim.UniqueKey();
  if (key != uniqueId_) {
    // Not bound to this dimension (or bound to one the program no longer has): take it only
    // when axis and feature name agree, and bind to it from now on.
    if (axisLetter_ != dim.AxisLetter()) return false;
    if (dim.FeatureName() != iFeatureName) return false;
    SetUniqueIdNotifying(key);
  }

  Unrounded();
  if (axisLetter_ != dim.AxisLetter()) SetAxisNotifying(dim.AxisLetter());
  const DimensionOffer::Numbers& n = dim.Results();
  measured_ = n.measured;
  nominal_ = n.nominal;
  plusTol_ = n.plusTol;
  minusTol_ = n.minusTol;
  deviation_ = n.deviation;
  outTol_ = n.outTol;
  if (reported_ || n.angle != 0 || n.bonus != 0 || n.devAngle != 0 || n.length != 0 || n.max != 0 || n.min != 0 ||
      !n.feat1.empty()) {
    Reported& r = reported_.Make();
    r.angle = n.angle;
    r.bonus = n.bonus;
    r.devAngle = n.devAngle;
    r.length = n.length;
    r.max = n.max;
    r.min = n.min;
    r.feat1 = n.feat1;
  }
  const int32_t commandType = dim.CommandType();

  if (IsNumberColumn(column_)) currentValue_ = Variant(ColumnNumber(column_));

  bool positional = false;
  bool twoSided = false;
  bool oneSided = false;
  if (IsTwoSidedAxis(axisLetter_)) {
    twoSided = true;
  } else if (IsPositionalAxis(axisLetter_)) {
    twoSided = true;
    positional = true;
  } else if (axisLetter_ == "M") {
    const bool m26 = dim.M26() == 1;
    twoSided = IsOneOf(commandType, kTwoSidedMTypes) || (m26 && IsOneOf(commandType, kTwoSidedMTypesWith26));
    oneSided = !twoSided;
  } else if (axisLetter_ == "TP") {
    oneSided = true;
  }
  const double fraction = PercentageFraction();
  if (twoSided) {
    softPlusTol_ = plusTol_ * fraction;
    softMinusTol_ = minusTol_ * fraction;
  } else if (oneSided) {
    // Form and position tolerances have only an upper limit, widened by the bonus.
    plusTol_ += Bonus();
    minusTol_ = 0;
    softMinusTol_ = 0;
    softPlusTol_ = plusTol_ * fraction;
  }

  // The X, Y and Z of a true position are the coordinates the position is computed from; the
  // position itself is judged, not each coordinate. The axes of a location group are judged.
  if (column_ != kColumnDeviation || (positional && dim.InTruePositionGroup())) {
    tolerance_ = tolerance::NotEvaluated;
  } else {
    gotTols_ = true;
    tolerance_ = Classify(currentValue_.ToDouble(), plusTol_, minusTol_, softPlusTol_, softMinusTol_);
  }
  RoundCurrent();
  return true;
}

void Value::Copy(Value& t) const {
  t.SetValueType(ValueType());
  t.SetColumn(column_);
  t.SetGeometricSymbol(symbol_);
  t.SetPercentage(Percentage());
  t.SetCurrentValue(currentValue_);
  t.SetIsAverage(isAverage_);
  t.SetUniqueID(uniqueId_);
  t.SetAngle(Angle());
  t.SetBonus(Bonus());
  t.SetDevAngle(DevAngle());
  t.SetDeviation(deviation_);
  t.SetLength(Length());
  t.SetMax(Max());
  t.SetMeasured(measured_);
  t.SetMin(Min());
  t.SetNominal(nominal_);
  t.SetOutTol(outTol_);
  t.SetAxisLetter(axisLetter_);
  t.SetFeat1(Feat1());
  t.SetMinusTol(minusTol_);
  t.SetPlusTol(plusTol_);
  t.SetSoftMinusTol(softMinusTol_);
  t.SetSoftPlusTol(softPlusTol_);
}

void Value::InitializeSampleSet(int16_t nSize) {
  if (runs_) runs_->summ = 0;
  summCount_ = 0;
  sampleSize_ = nSize;
  isAverage_ = true;
}

void Value::CollectSampleSet(Value& avg, const std::string& sLogFilename) const {
  CollectSampleSet(avg, sLogFilename, false);
}

void Value::CollectSampleSet(Value& avg, const std::string& sLogFilename, bool logNewToShow) const {
  CollectSampleSet(avg, std::make_shared<const std::string>(sLogFilename), logNewToShow);
}

namespace {

// Axis codes are one or two letters: compared without a call for the many that differ.
bool SameShortText(const std::string& a, const std::string& b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  if (n == 0) return true;
  return a[0] == b[0] && (n == 1 || std::memcmp(a.data() + 1, b.data() + 1, n - 1) == 0);
}

// Run file names of one history differ in their last characters (the run's number), so the
// name a value logged last is told from the next run's by comparing from the end.
bool SameTextFromEnd(const std::string& a, const std::string& b) {
  size_t n = a.size();
  if (n != b.size()) return false;
  const char* const pa = a.data();
  const char* const pb = b.data();
  for (; n >= 8; n -= 8) {
    uint64_t wa;
    uint64_t wb;
    std::memcpy(&wa, pa + n - 8, 8);
    std::memcpy(&wb, pb + n - 8, 8);
    if (wa != wb) return false;
  }
  return std::memcmp(pa, pb, n) == 0;
}

}  // namespace

void Value::CollectSampleSets(const ValueCollection& avgValues, const std::shared_ptr<const std::string>& logFilename,
                              bool logNewToShow) const {
  if (tolerance_ == tolerance::Empty) return;
  for (const auto& avg : avgValues) {
    if (avg->column_ == column_ && SameShortText(avg->axisLetter_, axisLetter_)) {
      TakeSample(*avg, logFilename, logNewToShow);
    }
  }
}

void Value::CollectSampleSet(Value& avg, const std::shared_ptr<const std::string>& logFilename,
                             bool logNewToShow) const {
  if (avg.column_ != column_ || tolerance_ == tolerance::Empty || !SameShortText(avg.axisLetter_, axisLetter_)) return;
  TakeSample(avg, logFilename, logNewToShow);
}

bool Value::AcceptsSample(Value& avg, const std::shared_ptr<const std::string>& logFilename, bool logNewToShow) {
  if (avg.summCount_ >= avg.sampleSize_) return false;
  if (logNewToShow) {
    // One run's values share the name, so the last entry is mostly this very string.
    const std::string* last = avg.runs_ ? avg.runs_->lastLog : nullptr;
    if (last && (last == logFilename.get() || SameTextFromEnd(*last, *logFilename))) return false;
  } else if (avg.IsLogCol(*logFilename)) {
    return false;
  }
  avg.Unrounded();
  return true;
}

namespace {

// The number a shown text adds to an average: what it reads as, else its conversion (which
// raises the platform's error for a text that is no number).
double SampleOfText(const std::string& text) {
  const std::optional<double> parsed = common::ParseNumber(text);
  return parsed ? *parsed : Variant(text).ToDouble();
}

}  // namespace

void Value::ShownSample(Sample& out) const {
  const VarType type = currentValue_.Type();
  out.number = type == VarType::Double || type == VarType::Single;
  out.shown = out.number ? currentValue_.ToDouble() : 0;
  if (format_ > 0 && type == VarType::Double && ShowsRoundingOf(out.shown)) {
    // The shown text is the rounding's text, at most without the 0 before the separator,
    // so it reads back as the number the rounding read from it.
    out.sample = roundMemoOut_;
  } else {
    out.text = DisplayText();
    out.sample = SampleOfText(out.text);
  }
}

void Value::TakeSample(Value& avg, const std::shared_ptr<const std::string>& logFilename, bool logNewToShow) const {
  try {
    if (!AcceptsSample(avg, logFilename, logNewToShow)) return;
    Sample sample;
    ShownSample(sample);
    AddSample(avg, logFilename, sample);
  } catch (const common::AutomationError&) {
    // A run that cannot be added (no number shown) is left out of the average.
  }
}

void Value::CollectRunSample(int16_t digits, const std::vector<Icon*>& partners,
                             const std::shared_ptr<const std::string>& logFilename, bool logNewToShow) {
  format_ = digits;
  if (tolerance_ == tolerance::Empty) return;
  enum class Known : uint8_t { No, Yes, NoNumber } known = Known::No;
  Sample sample;
  for (const Icon* partner : partners) {
    for (const auto& avg : partner->Values()) {
      if (avg->column_ != column_ || !SameShortText(avg->axisLetter_, axisLetter_)) continue;
      if (!AcceptsSample(*avg, logFilename, logNewToShow)) continue;
      if (known == Known::No) {
        try {
          if (IsNumberColumn(column_)) {
            // What UpdateDigits leaves shown: the column's number rounded, as RoundForRunSample
            // left it in the memo, a double.
            sample.number = true;
            sample.shown = roundMemoOut_;
            if (format_ > 0 && roundMemoShown_) {
              sample.sample = roundMemoOut_;
            } else {
              sample.text = ShownNumberText(sample.shown, format_);
              sample.sample = SampleOfText(sample.text);
            }
          } else {
            ShownSample(sample);
          }
          known = Known::Yes;
        } catch (const common::AutomationError&) {
          // A run that cannot be added (no number shown) is left out of the average.
          known = Known::NoNumber;
        }
      }
      if (known == Known::Yes) AddSample(*avg, logFilename, sample);
    }
  }
}

void Value::AddSample(Value& avg, const std::shared_ptr<const std::string>& logFilename, const Sample& sample) const {
  avg.summCount_ = static_cast<int16_t>(avg.summCount_ + 1);
  if (avg.link_.index) avg.link_.index->LogAdded(logFilename);
  Runs& runs = avg.MakeRuns(avg.sampleSize_);
  runs.summ += sample.sample;
  int32_t text = -1;
  if (!sample.number) {
    text = static_cast<int32_t>(runs.texts.size());
    runs.texts.push_back(sample.text);
  }
  if (runs.logCount == runs.sampleCount && static_cast<size_t>(runs.logCount) == runs.items.size()) {
    // The usual case: the log name and what the run showed go into one new entry.
    runs.items.push_back({logFilename, sample.number ? sample.shown : 0, format_, text});
    ++runs.logCount;
    ++runs.sampleCount;
  } else {
    NextSlot(runs, runs.logCount).log = logFilename;
    auto& slot = NextSlot(runs, runs.sampleCount);
    slot.number = sample.number ? sample.shown : 0;
    slot.format = format_;
    slot.text = text;
  }
  runs.lastLog = logFilename.get();
  if (!avg.gotTols_ && gotTols_) {
    avg.plusTol_ = plusTol_;
    avg.minusTol_ = minusTol_;
    avg.softPlusTol_ = softPlusTol_;
    avg.softMinusTol_ = softMinusTol_;
    avg.gotTols_ = true;
  }
}

void Value::CalculateAverage() {
  if (column_ != kColumnDeviation || summCount_ <= 0) return;
  Unrounded();
  const double average = RoundToDecimals(Summ() / summCount_, format_);
  currentValue_ = Variant(average);
  tolerance_ = summCount_ == sampleSize_ && gotTols_
                   ? Classify(average, plusTol_, minusTol_, softPlusTol_, softMinusTol_)
                   : tolerance::Empty;
}

bool Value::IsLogCol(const std::string& sLog) const {
  if (!runs_) return false;
  const auto end = runs_->items.begin() + runs_->logCount;
  return std::any_of(runs_->items.begin(), end, [&](const RunEntry& e) { return *e.log == sLog; });
}

std::string Value::VariantToTagged(const Variant& v) {
  switch (v.Type()) {
    case VarType::Empty: return "EMPTY";
    case VarType::Null: return "NULL";
    case VarType::Integer: return "INTEGER|" + v.ToString();
    case VarType::Long: return "LONG|" + v.ToString();
    case VarType::Single: return "SINGLE|" + v.ToString();
    case VarType::Double: return "DOUBLE|" + v.ToString();
    case VarType::Date: return "DATE|" + v.ToString();
    case VarType::String: return "STRING|" + v.ToString();
    case VarType::Boolean: return "BOOLEAN|" + v.ToString();
    case VarType::Byte: return "BYTE|" + v.ToString();
    default: return "UNSUPPORTED";
  }
}

Variant Value::TaggedToVariant(std::string_view text) {
  // The type word, a bar, the text; a third part is ignored.
  const std::string_view all(text);
  const size_t bar = all.find('|');
  const std::string type = common::ToUpperAscii(all.substr(0, bar));
  std::string_view bodyView;
  if (bar != std::string_view::npos) {
    bodyView = all.substr(bar + 1);
    bodyView = bodyView.substr(0, bodyView.find('|'));
  }
  const bool textual = type == "STRING" || type == "DATE";
  if (type == "DOUBLE") {
    if (bodyView.empty()) return Variant(0.0);
    if (auto d = common::ParseNumber(bodyView)) return Variant(*d);
  }
  std::string body(bodyView);
  if (body.empty() && !textual) body.assign(1, '0');
  const Variant b(body);
  if (type == "INTEGER") return Variant(b.ToInt());
  if (type == "LONG") return Variant(b.ToLong());
  if (type == "SINGLE") return Variant(b.ToSingle());
  if (type == "DOUBLE") return Variant(b.ToDouble());
  if (type == "DATE") return Variant::Date(b.ToDate());
  if (type == "STRING") return Variant(body);
  if (type == "BOOLEAN") return Variant(b.ToBool());
  if (type == "BYTE") return Variant(b.ToByte());
  if (type == "NULL") return Variant::Null();
  return Variant();
}

void Value::LoadFromFile(BlockParser& parser) {
  if (link_.index) link_.index->StructureChanged();
  const MessageProfile& p = MessageProfile::OfNumber(profile_);
  const int32_t src = p.valueSource;
  while (true) {
    const int token = parser.GetToken();
    if (token == BlockParser::TokenEndBlock || token == BlockParser::TokenEndFile) return;
    if (token == BlockParser::TokenStartBlock) RaiseBlockMismatch(parser, p, src, "none");
    const std::string_view key = parser.Key();
    if (key == "TYPE") {
      SetValueType(std::string(parser.ValueView()));
    } else if (key == "UNIQUEID") {
      uniqueId_ = parser.ValueView();
    } else if (key == "AXISLETTER") {
      axisLetter_ = parser.ValueView();
    } else if (key == "SYMBOL") {
      symbol_ = KeyLong(parser, p, src);
    } else if (key == "COLUMN") {
      column_ = KeyInt(parser, p, src);
    } else if (key == "PERCENTAGE") {
      SetPercentageFraction(KeyDouble(parser, p, src));
    } else if (key == "VALUE") {
      try {
        currentValue_ = TaggedToVariant(parser.ValueView());
      } catch (const common::AutomationError& e) {
        RaiseBadValue(e, parser, p, src);
      }
    } else if (key == "MEASURED") {
      measured_ = KeyDouble(parser, p, src);
    } else if (key == "NOMINAL") {
      nominal_ = KeyDouble(parser, p, src);
    } else if (key == "PLUSTOL") {
      plusTol_ = KeyDouble(parser, p, src);
    } else if (key == "MINUSTOL") {
      minusTol_ = KeyDouble(parser, p, src);
    } else if (key == "DEVIATION") {
      deviation_ = KeyDouble(parser, p, src);
    } else if (key == "OUTTOL") {
      outTol_ = KeyDouble(parser, p, src);
    } else if (key == "FORMAT") {
      format_ = KeyInt(parser, p, src);
    } else if (key == "TOLERANCE") {
      tolerance_ = KeyLong(parser, p, src);
    } else if (key == "ISLIMIT") {
      isLimit_ = KeyBool(parser, p, src);
    } else {
      ReportUnknownKey(p, "Icon Value", parser.Key(), src);
    }
  }
}

void Value::SaveToFile(std::string& out) {
  SetRawColumnValue();
  WritePlainLine(out, 3, "BLOCK Value");
  WriteKeyLine(out, 4, "TYPE", ValueType());
  WriteKeyLine(out, 4, "UNIQUEID", uniqueId_);
  WriteKeyLine(out, 4, "AXISLETTER", axisLetter_);
  WriteKeyLine(out, 4, "SYMBOL", symbol_);
  WriteKeyLine(out, 4, "COLUMN", int32_t{column_});
  WriteKeyDouble(out, 4, "PERCENTAGE", PercentageFraction());
  WriteKeyLine(out, 4, "VALUE", VariantToTagged(currentValue_));
  WriteKeyDouble(out, 4, "MEASURED", measured_);
  WriteKeyDouble(out, 4, "NOMINAL", nominal_);
  WriteKeyDouble(out, 4, "PLUSTOL", plusTol_);
  WriteKeyDouble(out, 4, "MINUSTOL", minusTol_);
  WriteKeyDouble(out, 4, "DEVIATION", deviation_);
  WriteKeyDouble(out, 4, "OUTTOL", outTol_);
  WriteKeyLine(out, 4, "FORMAT", int32_t{format_});
  WriteKeyLine(out, 4, "TOLERANCE", tolerance_);
  WriteKeyLine(out, 4, "ISLIMIT", isLimit_);
  WritePlainLine(out, 3, "END");
}

void Value::LoadFromBinary(BinaryStream& s, int16_t nFormatControl, bool texts) {
  if (link_.index) link_.index->StructureChanged();
  binaryVersion_ = nFormatControl;
  if (texts) {
    if (s.SkipStringIf(kDefaultType)) {
      if (reported_) reported_->valueType = kDefaultType;
    } else {
      std::string type;
      s.GetString(type);
      SetValueType(std::move(type));
    }
    s.GetString(uniqueId_);
  } else {
    s.SkipString();
    s.SkipString();
  }
  s.GetString(axisLetter_);
  if (const char* p = s.TryTake(22)) {
    symbol_ = BinaryStream::LongAt(p);
    column_ = BinaryStream::IntegerAt(p + 4);
    format_ = BinaryStream::IntegerAt(p + 6);
    SetPercentageFraction(BinaryStream::DoubleAt(p + 8));
    tolerance_ = BinaryStream::LongAt(p + 16);
    isLimit_ = BinaryStream::BooleanAt(p + 20);
  } else {
    s.GetLong(symbol_);
    s.GetInteger(column_);
    s.GetInteger(format_);
    double fraction = 0;
    s.GetDouble(fraction);
    SetPercentageFraction(fraction);
    s.GetLong(tolerance_);
    s.GetBoolean(isLimit_);
  }
  s.GetVariant(currentValue_);
  const bool tols = nFormatControl == 1;
  if (const char* p = s.TryTake(tols ? 64 : 32)) {
    measured_ = BinaryStream::DoubleAt(p);
    nominal_ = BinaryStream::DoubleAt(p + 8);
    deviation_ = BinaryStream::DoubleAt(p + 16);
    outTol_ = BinaryStream::DoubleAt(p + 24);
    if (tols) {
      plusTol_ = BinaryStream::DoubleAt(p + 32);
      minusTol_ = BinaryStream::DoubleAt(p + 40);
      softPlusTol_ = BinaryStream::DoubleAt(p + 48);
      softMinusTol_ = BinaryStream::DoubleAt(p + 56);
    }
  } else {
    s.GetDouble(measured_);
    s.GetDouble(nominal_);
    s.GetDouble(deviation_);
    s.GetDouble(outTol_);
    if (tols) {
      s.GetDouble(plusTol_);
      s.GetDouble(minusTol_);
      s.GetDouble(softPlusTol_);
      s.GetDouble(softMinusTol_);
    }
  }
  if (tols) gotTols_ = true;
}

void Value::SaveToBinary(BinaryStream& s) {
  SetRawColumnValue();
  s.WriteString(ValueType());
  s.WriteString(uniqueId_);
  s.WriteString(axisLetter_);
  s.WriteLong(symbol_);
  s.WriteInteger(column_);
  s.WriteInteger(format_);
  s.WriteDouble(PercentageFraction());
  s.WriteLong(tolerance_);
  s.WriteBoolean(isLimit_);
  s.WriteVariant(currentValue_);
  s.WriteDouble(measured_);
  s.WriteDouble(nominal_);
  s.WriteDouble(deviation_);
  s.WriteDouble(outTol_);
  s.WriteDouble(plusTol_);
  s.WriteDouble(minusTol_);
  s.WriteDouble(softPlusTol_);
  s.WriteDouble(softMinusTol_);
}

ValueCollection::~ValueCollection() {
  // Destroying a read show goes through its nodes from the last made (the ones still in the
  // cache) back to the first, each too far from the last to be in a near cache: the memory a few
  // nodes back is asked for ahead.
  while (!items_.empty()) {
    const char* at = reinterpret_cast<const char*>(items_.back().get());
    for (size_t line = 0; line < kReleaseLines; ++line) __builtin_prefetch(at - kReleaseAhead + 64 * line);
    items_.pop_back();
  }
}

const std::shared_ptr<Value>& ValueCollection::Item(int32_t index) const {
  if (index < 1 || index > Count()) common::RaisePlatformError(common::err::SubscriptOutOfRange, "ValueCollection.Item");
  return items_[static_cast<size_t>(index - 1)];
}

std::shared_ptr<Value> ValueCollection::Add() {
  Changed();
  items_.push_back(MakeNode<Value>(*profile_));
  return items_.back();
}

std::shared_ptr<Value> ValueCollection::Add(int32_t vPos) {
  if (vPos < 1 || vPos > Count() + 1) common::RaisePlatformError(common::err::SubscriptOutOfRange, "ValueCollection.Add");
  Changed();
  auto v = MakeNode<Value>(*profile_);
  items_.insert(items_.begin() + (vPos - 1), v);
  return v;
}

void ValueCollection::Remove(int32_t lIndex) {
  if (lIndex < 1 || lIndex > Count()) return;
  Changed();
  BindingIndex::Detach(*items_[static_cast<size_t>(lIndex - 1)]);
  items_.erase(items_.begin() + (lIndex - 1));
}

void ValueCollection::RemoveAll() {
  Changed();
  for (const auto& v : items_) BindingIndex::Detach(*v);
  items_.clear();
}

void ValueCollection::Copy(ValueCollection& target) const {
  if (&target == this) return;
  target.RemoveAll();
  for (const auto& v : items_) v->Copy(*target.Add());
}

bool ValueCollection::IsOutOfTolerance() const {
  return std::any_of(items_.begin(), items_.end(), [](const auto& v) { return v->OutOfTolerance(); });
}

int32_t ValueCollection::WorstTolerance() const {
  int32_t worst = tolerance::Empty;
  for (const auto& v : items_) worst = std::max(worst, v->TOLERANCE());
  return worst;
}

void ValueCollection::AddFromFile(BlockParser& parser) {
  auto v = MakeNode<Value>(*profile_);
  v->LoadFromFile(parser);
  Changed();
  items_.push_back(std::move(v));
}

int32_t ValueCollection::CountFromBinary(BinaryStream& stream, int16_t nFormatControl, const MessageProfile& profile) {
  return stream.GetCount(nFormatControl == 1 ? BinaryStream::kMinValueRecordV1 : BinaryStream::kMinValueRecord,
                         profile.valueSource);
}

void ValueCollection::AddFromBinary(BinaryStream& stream, int16_t nFormatControl) {
  const int32_t n = CountFromBinary(stream, nFormatControl, *profile_);
  Changed();
  items_.reserve(items_.size() + static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    auto v = MakeNode<Value>(*profile_);
    v->LoadFromBinary(stream, nFormatControl);
    items_.push_back(std::move(v));
  }
}

void ValueCollection::SaveToBinary(BinaryStream& stream) {
  stream.WriteLong(Count());
  for (const auto& v : items_) v->SaveToBinary(stream);
}

}  // namespace zephra::document
