#pragma once
// One number shown in an icon: one axis of one host dimension. It keeps the numbers the host
// reported, shows one of them (its column) rounded to its decimals, classifies the deviation
// against its tolerances, and carries the bookkeeping for averages over several runs.

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "binding_index.h"
#include "block_parser.h"
#include "common/dispatch.h"
#include "common/variant.h"
#include "message_profile.h"
#include "node_pool.h"
#include "part.h"

namespace zephra::document {

class BinaryStream;
class DimensionOffer;
class ValueCollection;

class Value {
 public:
  // Columns: which of the numbers the value shows.
  static constexpr int16_t kColumnMeasured = 0;
  static constexpr int16_t kColumnNominal = 1;
  static constexpr int16_t kColumnPlusTol = 2;
  static constexpr int16_t kColumnMinusTol = 3;
  static constexpr int16_t kColumnDeviation = 4;
  static constexpr int16_t kColumnOutTol = 5;

  explicit Value(const MessageProfile& profile = MessageProfile::Current());

  const std::string& ValueType() const;
  void SetValueType(std::string v);
  const std::string& UniqueID() const { return uniqueId_; }
  void SetUniqueID(std::string v);
  const std::string& AxisLetter() const { return axisLetter_; }
  void SetAxisLetter(std::string v);
  static constexpr const char* kDefaultType = "DA";
  static constexpr double kDefaultFraction = 0.8;
  const std::string& Feat1() const;
  void SetFeat1(std::string v);
  int32_t GeometricSymbol() const { return symbol_; }
  // Symbols outside 1..48 are ignored.
  void SetGeometricSymbol(int32_t v);
  int16_t Column() const { return column_; }
  void SetColumn(int16_t v) {
    column_ = v;
    Unrounded();
  }
  // The warning fraction as a whole percent (halves to even), and set from one.
  int16_t Percentage() const;
  void SetPercentage(int16_t percent);
  double PercentageFraction() const { return reported_ ? reported_->fraction : kDefaultFraction; }
  void SetPercentageFraction(double f) {
    if (reported_ || std::bit_cast<uint64_t>(f) != std::bit_cast<uint64_t>(kDefaultFraction)) reported_.Make().fraction = f;
  }
  const common::Variant& CurrentValue() const { return currentValue_; }
  void SetCurrentValue(common::Variant v) {
    currentValue_ = std::move(v);
    Unrounded();
  }

  double Measured() const { return measured_; }
  void SetMeasured(double v) {
    measured_ = v;
    Unrounded();
  }
  double Nominal() const { return nominal_; }
  void SetNominal(double v) {
    nominal_ = v;
    Unrounded();
  }
  double PlusTol() const { return plusTol_; }
  void SetPlusTol(double v) {
    plusTol_ = v;
    Unrounded();
  }
  double MinusTol() const { return minusTol_; }
  void SetMinusTol(double v) {
    minusTol_ = v;
    Unrounded();
  }
  double Deviation() const { return deviation_; }
  void SetDeviation(double v) {
    deviation_ = v;
    Unrounded();
  }
  double OutTol() const { return outTol_; }
  void SetOutTol(double v) {
    outTol_ = v;
    Unrounded();
  }
  double Angle() const { return reported_ ? reported_->angle : 0; }
  void SetAngle(double v) { SetReported(&Reported::angle, v); }
  double Bonus() const { return reported_ ? reported_->bonus : 0; }
  void SetBonus(double v) { SetReported(&Reported::bonus, v); }
  double DevAngle() const { return reported_ ? reported_->devAngle : 0; }
  void SetDevAngle(double v) { SetReported(&Reported::devAngle, v); }
  double Length() const { return reported_ ? reported_->length : 0; }
  void SetLength(double v) { SetReported(&Reported::length, v); }
  double Max() const { return reported_ ? reported_->max : 0; }
  void SetMax(double v) { SetReported(&Reported::max, v); }
  double Min() const { return reported_ ? reported_->min : 0; }
  void SetMin(double v) { SetReported(&Reported::min, v); }
  double SoftPlusTol() const { return softPlusTol_; }
  void SetSoftPlusTol(double v) { softPlusTol_ = v; }
  double SoftMinusTol() const { return softMinusTol_; }
  void SetSoftMinusTol(double v) { softMinusTol_ = v; }
  double Summ() const { return runs_ ? runs_->summ : 0; }
  void SetSumm(double v) {
    if (runs_ || std::bit_cast<uint64_t>(v) != 0) MakeRuns(0).summ = v;
  }

  // Decimals shown.
  int16_t Format() const { return format_; }
  void SetFormat(int16_t v) {
    format_ = v;
    Unrounded();
  }
  int32_t TOLERANCE() const { return tolerance_; }
  void SetTOLERANCE(int32_t v) { tolerance_ = v; }
  bool IsLimitTolerance() const { return isLimit_; }
  void SetIsLimitTolerance(bool v) { isLimit_ = v; }
  bool IsAverage() const { return isAverage_; }
  void SetIsAverage(bool v) { isAverage_ = v; }
  bool GotTols() const { return gotTols_; }
  void SetGotTols(bool v) { gotTols_ = v; }
  int16_t SampleSize() const { return sampleSize_; }
  void SetSampleSize(int16_t v) { sampleSize_ = v; }
  int16_t SummCount() const { return summCount_; }
  void SetSummCount(int16_t v) { summCount_ = v; }
  int16_t BinaryVersion() const { return binaryVersion_; }

  // States 2 to 7, warnings included.
  bool OutOfTolerance() const;
  int32_t LogCount() const { return runs_ ? runs_->logCount : 0; }
  // 1-based; error 9 outside the list.
  const std::string& LogItem(int32_t index) const;
  int32_t ValueCount() const { return runs_ ? runs_->sampleCount : 0; }
  // The text a collected run showed (DisplayText then); 1-based, error 9 outside the list.
  std::string ValueItem(int32_t index) const;

  // The `Value` property: the display text of CurrentValue. Empty for empty, "NULL" for null,
  // a single or double with the decimals of Format and no digit before the point when the
  // integer part is 0 (".250", "-.050", "12.346"), any other kind as plain text.
  std::string DisplayText() const;

  // The number of a column (0 to 5); 0 for any other column.
  double ColumnNumber(int16_t column) const;
  static bool IsNumberColumn(int16_t column) { return column >= kColumnMeasured && column <= kColumnOutTol; }

  // Sets the decimals and rounds CurrentValue anew.
  void UpdateDigits(int16_t lDigits);
  // Offers one executed host dimension; true when the value took it. iFeatureName is the
  // owning icon's feature name.
  bool UpdateReport(DimensionOffer& dimension, const std::string& iFeatureName);
  bool UpdateReport(std::shared_ptr<common::Dispatch> oDCmd, const std::string& iFeatureName);

  // Copies the description and results into target; format, state, limit flag, GotTols and
  // the sample fields stay the target's.
  void Copy(Value& target) const;

  // Sample sets (averages over runs).
  void InitializeSampleSet(int16_t nSize);
  void CollectSampleSet(Value& objAvg, const std::string& sLogFilename) const;
  // The same for a show that knows sLogFilename was never logged by any of its values before
  // this run's pairing began: then it can be in objAvg's log list only as its last entry.
  void CollectSampleSet(Value& objAvg, const std::string& sLogFilename, bool logNewToShow) const;
  // The same with the file name shared by the log lists of all values that take this run.
  void CollectSampleSet(Value& objAvg, const std::shared_ptr<const std::string>& logFilename, bool logNewToShow) const;
  // The same for each value of an icon of the average, in order.
  void CollectSampleSets(const ValueCollection& avgValues, const std::shared_ptr<const std::string>& logFilename,
                         bool logNewToShow) const;
  // Of a value read from a run only to be paired: RoundForRunSample sets the decimals and
  // rounds as UpdateDigits would; CollectRunSample (with the same decimals) then collects into
  // the values of each partner icon as CollectSampleSets after UpdateDigits would, with what
  // the value shows worked out once for all the average's values that take it. The value's
  // current value is left as read.
  // LoadFromBinary without the texts into a value read from a run before: the fields a record
  // without tolerances leaves alone go back to a new value's first, so it pairs as a new one.
  void ReloadForRunSample(BinaryStream& stream, int16_t nFormatControl) {
    plusTol_ = minusTol_ = softPlusTol_ = softMinusTol_ = 0;
    gotTols_ = false;
    LoadFromBinary(stream, nFormatControl, false);
  }
  void RoundForRunSample(int16_t digits) {
    format_ = digits;
    if (IsNumberColumn(column_)) RoundedColumnNumber();
  }
  void CollectRunSample(int16_t digits, const std::vector<Icon*>& partners,
                        const std::shared_ptr<const std::string>& logFilename, bool logNewToShow);
  void CalculateAverage();
  // Asks the processor to bring in ahead of use what collecting a run's sample into this
  // average's value reads and writes: the value itself (step 0), its run lists (step 1, once the
  // value is in) and where the next run goes (step 2, once the lists are in). An average visits
  // every value of the show for every run, too far apart for the cache to keep.
  void PrefetchForSample(int step) const {
    const char* const self = reinterpret_cast<const char*>(this);
    if (step == 0) {
      // The fields from the axis to the link to the index.
      __builtin_prefetch(self);
      __builtin_prefetch(reinterpret_cast<const char*>(&link_ + 1) - 1);
    } else if (!runs_) {
      return;
    } else if (step == 1) {
      __builtin_prefetch(&*runs_);
    } else if (runs_->items.size() < runs_->items.capacity()) {
      __builtin_prefetch(runs_->items.data() + runs_->items.size(), 1);
    }
  }
  bool IsLogCol(const std::string& sLog) const;
  void AddLog(std::string fileName);
  void AddValue(std::string sValue);
  // Every run file name in the log list, in order.
  template <typename F>
  void ForEachLog(F&& f) const {
    if (!runs_) return;
    for (int32_t i = 0; i < runs_->logCount; ++i) f(*runs_->items[static_cast<size_t>(i)].log);
  }

  // Classification of a deviation (all comparisons strict; a deviation on a limit is inside).
  static int32_t Classify(double d, double plusTol, double minusTol, double softPlusTol, double softMinusTol);

  // The value block of the text form, read just after its BLOCK line.
  void LoadFromFile(BlockParser& parser);
  // Appends the value block (depth 3 block lines, depth 4 keys). Sets CurrentValue to the
  // column's unrounded number first, so VALUE holds the raw number of the shown column.
  void SaveToFile(std::string& out);
  // With texts false, the type and unique key are passed over (a value read only to be paired
  // with an average, which reads neither); the checks are the same.
  void LoadFromBinary(BinaryStream& stream, int16_t nFormatControl, bool texts = true);
  void SaveToBinary(BinaryStream& stream);

  // The tagged text of a variant as VALUE holds it ("DOUBLE|0.25", "EMPTY"), and back.
  static std::string VariantToTagged(const common::Variant& v);
  static common::Variant TaggedToVariant(std::string_view text);

 private:
  friend class BindingIndex;

  // Tells the show's index that the value may no longer be rounded to its icon's decimals.
  void Unrounded() {
    if (link_.index && !link_.unrounded) link_.index->ValueUnrounded(*this);
  }
  void SetUniqueIdNotifying(std::string v);
  void SetAxisNotifying(std::string v);
  void RoundCurrent();
  void SetRawColumnValue();
  // Rounding through the display text is costly and every offered dimension rounds every
  // value again, so the last rounding is remembered by its inputs.
  double RoundedColumnNumber();

  // What a collected run showed, kept as its number and decimals: the text is made only when
  // asked for (ValueItem). A run that showed something other than a number keeps its text.
  // A run's log name and what it showed sit in one entry: an average appends both at once.
  struct RunEntry {
    std::shared_ptr<const std::string> log;
    double number = 0;
    int16_t format = 0;
    int32_t text = -1;  // index into texts, or -1 for a number
  };
  // The lists of an average's value, made when its first run is collected: most values never
  // belong to an average, and a value read from a file stays small without them. The log list
  // and the list of shown runs are counted apart (AddLog and AddValue may append to either).
  struct Runs {
    std::vector<RunEntry> items;
    int32_t logCount = 0;
    int32_t sampleCount = 0;
    std::vector<std::string> texts;
    const std::string* lastLog = nullptr;  // the last log name, read without going there
    double summ = 0;
  };
  // The fields that mostly keep their defaults: the type (nearly always "DA") and the results of
  // a host dimension that no file holds. Made when one of them first takes another value.
  struct Reported {
    std::string valueType = kDefaultType;
    double fraction = kDefaultFraction;
    std::string feat1;
    double angle = 0, bonus = 0, devAngle = 0, length = 0, max = 0, min = 0;
  };
  void SetReported(double Reported::*field, double v) {
    if (reported_ || v != 0) reported_.Make().*field = v;
  }
  Runs& MakeRuns(int16_t expected) { return runs_ ? *runs_ : NewRuns(expected); }
  Runs& NewRuns(int16_t expected);
  // What a run's value adds to an average's value: what it shows as a number (number), or as
  // a text, and the number summed.
  struct Sample {
    bool number = false;
    double shown = 0;
    double sample = 0;
    std::string text;
  };
  // The sample this value shows now; the platform's error when it shows no number.
  void ShownSample(Sample& out) const;
  // CollectSampleSet once column, axis and result are known to fit.
  void TakeSample(Value& avg, const std::shared_ptr<const std::string>& logFilename, bool logNewToShow) const;
  // Whether avg takes a sample of the run logFilename now (marking it no longer rounded when it
  // does, as taking the sample changes it).
  static bool AcceptsSample(Value& avg, const std::shared_ptr<const std::string>& logFilename, bool logNewToShow);
  // Adds a sample worked out already, by this value, to avg.
  void AddSample(Value& avg, const std::shared_ptr<const std::string>& logFilename, const Sample& sample) const;

  // Reading a show makes and later destroys a node per value, and an average visits every value
  // of its show for every run, so the fields are laid out for both: what pairing a run with an
  // average reads and writes on the average's side first (axis, run lists, column, counts, sum,
  // the link to the index), what destruction looks at (the strings, the variant, the parts) in
  // the same and the following lines, as close together as that allows.
  std::string axisLetter_;
  Part<Runs> runs_;
  Part<Reported> reported_;
  int16_t column_ = kColumnDeviation;
  int16_t format_ = 3;
  int32_t tolerance_ = 0;
  int16_t sampleSize_ = 0;
  int16_t summCount_ = 0;
  bool gotTols_ = false;
  bool roundMemo_ = false;
  // roundMemoOut_ was read back from the fixed text of format_ decimals, which is also the fixed
  // text of roundMemoOut_ itself.
  bool roundMemoShown_ = false;
  bool isLimit_ = false;
  IndexLink link_;
  common::Variant currentValue_;
  std::string uniqueId_;
  int16_t roundMemoFormat_ = 0;
  bool isAverage_ = false;
  uint8_t profile_;  // MessageProfile::NumberOf
  int16_t binaryVersion_ = 0;
  int32_t symbol_ = 1;
  double roundMemoIn_ = 0;
  double roundMemoOut_ = 0;
  double measured_ = 0, nominal_ = 0, plusTol_ = 0, minusTol_ = 0, deviation_ = 0, outTol_ = 0;
  double softPlusTol_ = 0, softMinusTol_ = 0;

  // Whether the current value is the last rounding's result, shown as the fixed text it was
  // read back from.
  bool ShowsRounding() const;
  // The same for a current double v.
  bool ShowsRoundingOf(double v) const;
};

// An icon's values, 1-based, in insertion order.
class ValueCollection {
 public:
  explicit ValueCollection(const MessageProfile& profile = MessageProfile::Current()) : profile_(&profile) {}
  ~ValueCollection();

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // 1-based; error 9 outside the list.
  const std::shared_ptr<Value>& Item(int32_t index) const;
  // A new default value before position vPos (1..Count+1), or appended without it.
  std::shared_ptr<Value> Add();
  std::shared_ptr<Value> Add(int32_t vPos);
  // Out-of-range indexes are ignored.
  void Remove(int32_t lIndex);
  void RemoveAll();
  // Empties target, then appends a copy (Value::Copy) of every value.
  void Copy(ValueCollection& target) const;
  bool IsOutOfTolerance() const;
  // The greatest state, starting from 0 (so -1 never wins); not folded.
  int32_t WorstTolerance() const;

  void AddFromFile(BlockParser& parser);
  void AddFromBinary(BinaryStream& stream, int16_t nFormatControl);
  // The count of values of a binary record, checked against what is left.
  static int32_t CountFromBinary(BinaryStream& stream, int16_t nFormatControl, const MessageProfile& profile);
  void SaveToBinary(BinaryStream& stream);

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  friend class BindingIndex;

  void Changed() {
    if (index_) index_->StructureChanged();
  }

  const MessageProfile* profile_;
  std::vector<std::shared_ptr<Value>, NodeListAllocator<std::shared_ptr<Value>>> items_;
  BindingIndex* index_ = nullptr;
};

}  // namespace zephra::document
