#include "store_writer.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <set>

#include "measured_parts.h"
#include "pg.h"

namespace zephra::store {

std::string ArrayLiteral(const std::vector<std::string>& items) {
  std::string out = "{";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += '"';
    for (char c : items[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  out += '}';
  return out;
}

namespace {

// Parameters in their binary form: every number in network byte order, behind its length. The
// numbers go as the station holds them, bit for bit, and nobody spends time writing and reading
// them as text.
template <typename U>
U ToNetworkOrder(U u) {
  if constexpr (std::endian::native == std::endian::big) return u;
  if constexpr (sizeof(U) == 2) return __builtin_bswap16(u);
  if constexpr (sizeof(U) == 4) return __builtin_bswap32(u);
  if constexpr (sizeof(U) == 8) return __builtin_bswap64(u);
}

template <typename T>
char* PutBig(char* at, T v) {
  const auto u = ToNetworkOrder(std::bit_cast<std::make_unsigned_t<T>>(v));
  std::memcpy(at, &u, sizeof u);
  return at + sizeof u;
}

template <typename T>
char* PutField(char* at, T v) {
  at = PutBig<int32_t>(at, sizeof(T));
  return PutBig(at, v);
}

char* PutField(char* at, double v) { return PutField(at, std::bit_cast<int64_t>(v)); }

// The types of the parameters' elements, by their OIDs, and the types of arrays of them.
constexpr unsigned kInt2Type = 21, kInt4Type = 23, kInt8Type = 20, kFloat8Type = 701, kTextType = 25,
                   kTimestampType = 1184;

constexpr unsigned ArrayTypeOf(unsigned element) {
  switch (element) {
    case kInt2Type: return 1005;
    case kInt4Type: return 1007;
    case kInt8Type: return 1016;
    case kFloat8Type: return 1022;
    case kTextType: return 1009;
    case kTimestampType: return 1185;
    default: return 0;
  }
}

// Position p of run r in a statement's arrays is element r * $2 + p of the runs' ones and
// element p of the layout's (the arrays count from 1).
constexpr const char* kInsertValues =
    "INSERT INTO run_value (run_id, position, characteristic_id, nominal, plus_tol, minus_tol, measured, deviation,"
    " state) SELECT $1[r + 1], p, $3[p + 1], $4[p + 1], $5[p + 1], $6[p + 1], m, coalesce(d, m - $4[p + 1]), s"
    " FROM unnest($7::double precision[], $8::double precision[], $9::smallint[]) WITH ORDINALITY AS v (m, d, s, i),"
    " LATERAL (SELECT ((i - 1) / $2)::integer AS r, ((i - 1) % $2)::integer AS p) AS at";

}  // namespace

// A one-dimensional array in the binary form: dimensions, whether it holds NULLs, element type,
// length and lower bound, then each element behind its length (-1 for NULL). Its memory is
// kept from one statement to the next.
class BinaryArray {
 public:
  // Begins an array of at most COUNT elements of TYPE, of at most DATA bytes together.
  void Begin(unsigned type, size_t count, size_t data) {
    if (ArrayTypeOf(type) == 0) throw std::logic_error("no array type for element type " + std::to_string(type));
    bytes_.resize(kHead + count * 4 + data);
    at_ = bytes_.data() + kHead;
    type_ = type;
    count_ = 0;
    nulls_ = false;
  }
  template <typename T>
  void Add(T v) {
    at_ = PutField(at_, v);
    ++count_;
  }
  void Add(std::string_view text) {
    at_ = PutBig<int32_t>(at_, static_cast<int32_t>(text.size()));
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
    ++count_;
  }
  void AddNull() {
    at_ = PutBig<int32_t>(at_, -1);
    ++count_;
    nulls_ = true;
  }
  // The array as a statement's parameter.
  PgBinaryParam Finish() {
    char* h = bytes_.data();
    h = PutBig<int32_t>(h, 1);
    h = PutBig<int32_t>(h, nulls_ ? 1 : 0);
    h = PutBig<uint32_t>(h, type_);
    h = PutBig<int32_t>(h, count_);
    PutBig<int32_t>(h, 1);
    return {ArrayTypeOf(type_), {bytes_.data(), static_cast<size_t>(at_ - bytes_.data())}};
  }

 private:
  static constexpr size_t kHead = 5 * 4;
  std::string bytes_;
  char* at_ = nullptr;
  unsigned type_ = 0;
  int32_t count_ = 0;
  bool nulls_ = false;
};

struct StoreWriter::ValueArrays {
  BinaryArray uids, stations, parts, shows, started, ended, worst, status;  // the runs
  BinaryArray runIds, ids, nominal, plusTol, minusTol, measured, deviation, state;  // their values
};

StoreWriter::StoreWriter(PgConnection& c) : c_(c), arrays_(std::make_unique<ValueArrays>()) {}
StoreWriter::~StoreWriter() = default;

namespace {

// A run identifier as the store writes it back (lower-case hexadecimal).
std::string CanonicalUid(std::string uid) {
  for (char& c : uid) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return uid;
}

// A time as the store keeps it: microseconds since 2000-01-01 00:00 UTC.
int64_t StoreTime(double localDate) {
  constexpr double kStoreEpoch = 946684800;  // in seconds since 1970
  const double micro = (ToEpochSeconds(localDate) - kStoreEpoch) * 1e6;
  // The store's own times reach some 290,000 years either way.
  if (!(std::fabs(micro) < 9e18)) throw PgError("a run's time is not a valid date");
  return std::llround(micro);
}

}  // namespace

int StoreWriter::StationId(const std::string& machine, const std::string& host) {
  const auto key = std::make_pair(machine, host);
  if (auto it = stations_.find(key); it != stations_.end()) return it->second;
  // Two statements: a row another station committed while this insert waited is seen only by
  // a statement that starts after it.
  PgResult r = c_.Exec("INSERT INTO station (machine, host) VALUES ($1, $2) ON CONFLICT DO NOTHING RETURNING id",
                       {machine, host});
  if (r.Rows() == 0) r = c_.Exec("SELECT id FROM station WHERE machine = $1 AND host = $2", {machine, host});
  return stations_[key] = static_cast<int>(r.Integer(0, 0));
}

int StoreWriter::PartId(const std::string& name) {
  if (auto it = parts_.find(name); it != parts_.end()) return it->second;
  PgResult r = c_.Exec("INSERT INTO part (name) VALUES ($1) ON CONFLICT DO NOTHING RETURNING id", {name});
  if (r.Rows() == 0) r = c_.Exec("SELECT id FROM part WHERE name = $1", {name});
  return parts_[name] = static_cast<int>(r.Integer(0, 0));
}

const std::vector<int>& StoreWriter::CharacteristicIds(int partId, const std::vector<PublishedValue>& values) {
  // A part's runs nearly always come from the same show, so the ids of its last run are kept
  // with the names they were for and used again while the names are the same.
  Layout& last = layouts_[partId];
  const bool same = last.keys.size() == values.size() &&
                    std::equal(values.begin(), values.end(), last.keys.begin(), [](const PublishedValue& v, const auto& k) {
                      return v.feature == k.first && v.axis == k.second;
                    });
  if (same) return last.ids;
  // Missing ones are inserted in sorted order, so stations adding the same new ones never wait
  // for each other in a circle.
  std::set<std::pair<std::string, std::string>> missing;
  for (const auto& v : values) {
    if (!characteristics_.count({partId, v.feature, v.axis})) missing.insert({v.feature, v.axis});
  }
  if (!missing.empty()) {
    std::vector<std::string> features;
    std::vector<std::string> axes;
    for (const auto& [f, a] : missing) {
      features.push_back(f);
      axes.push_back(a);
    }
    const std::string part = std::to_string(partId);
    c_.Exec("INSERT INTO characteristic (part_id, feature, axis) SELECT $1, f, a FROM unnest($2::text[], $3::text[])"
            " AS t (f, a) ORDER BY f, a ON CONFLICT DO NOTHING",
            {part, ArrayLiteral(features), ArrayLiteral(axes)});
    const PgResult r = c_.Exec("SELECT id, feature, axis FROM characteristic WHERE part_id = $1", {part});
    for (int i = 0; i < r.Rows(); ++i) {
      characteristics_[{partId, r.Text(i, 1), r.Text(i, 2)}] = static_cast<int>(r.Integer(i, 0));
    }
  }
  last.keys.clear();
  last.ids.clear();
  last.keys.reserve(values.size());
  last.ids.reserve(values.size());
  for (const auto& v : values) {
    last.keys.emplace_back(v.feature, v.axis);
    last.ids.push_back(characteristics_.at({partId, v.feature, v.axis}));
  }
  return last.ids;
}

int StoreWriter::Deliver(const std::vector<PublishedRun>& runs) {
  RunBatch batch;
  for (const auto& run : runs) batch.Add(run);
  return Deliver(batch);
}

int StoreWriter::Deliver(const RunBatch& batch) {
  if (batch.Empty()) return 0;
  int added = 0;
  try {
    PgTransaction t(c_);
    // The runs go in with one statement; the store hands back the ids of those it did not have.
    std::vector<int> partIds;
    partIds.reserve(batch.runs.size());
    size_t textBytes = 0;
    for (const auto& r : batch.runs) textBytes += r.head.runUid.size() + r.head.show.size() + r.head.status.size();
    ValueArrays& a = *arrays_;
    const size_t runs = batch.runs.size();
    a.uids.Begin(kTextType, runs, textBytes);
    a.stations.Begin(kInt4Type, runs, runs * 4);
    a.parts.Begin(kInt4Type, runs, runs * 4);
    a.shows.Begin(kTextType, runs, textBytes);
    a.started.Begin(kTimestampType, runs, runs * 8);
    a.ended.Begin(kTimestampType, runs, runs * 8);
    a.worst.Begin(kInt4Type, runs, runs * 4);
    a.status.Begin(kTextType, runs, textBytes);
    for (const auto& r : batch.runs) {
      const PublishedRun& run = r.head;
      partIds.push_back(PartId(run.part));
      a.uids.Add(std::string_view(run.runUid));
      a.stations.Add(static_cast<int32_t>(StationId(run.machine, run.host)));
      a.parts.Add(static_cast<int32_t>(partIds.back()));
      a.shows.Add(std::string_view(run.show));
      a.started.Add(StoreTime(run.started));
      a.ended.Add(StoreTime(run.ended));
      a.worst.Add(static_cast<int32_t>(run.worst));
      a.status.Add(std::string_view(run.status));
    }
    const PgResult inserted = c_.ExecBinary(
        "INSERT INTO run (run_uid, station_id, part_id, show_name, started, ended, worst, status)"
        " SELECT u::uuid, s, p, n, a, b, w, t FROM unnest($1::text[], $2::integer[], $3::integer[], $4::text[],"
        " $5::timestamptz[], $6::timestamptz[], $7::integer[], $8::text[]) AS x (u, s, p, n, a, b, w, t)"
        " ON CONFLICT (run_uid) DO NOTHING RETURNING run_uid::text, id",
        {a.uids.Finish(), a.stations.Finish(), a.parts.Finish(), a.shows.Finish(), a.started.Finish(),
         a.ended.Finish(), a.worst.Finish(), a.status.Finish()});
    std::map<std::string, int64_t> newIds;
    for (int i = 0; i < inserted.Rows(); ++i) newIds.emplace(inserted.Text(i, 0), inserted.Integer(i, 1));
    // Every question to the store is asked before the values go: the new runs with their ids
    // and their values' characteristics (runs of one layout share one list).
    struct NewRun {
      const RunBatch::Run* run;
      int64_t id;
      size_t characteristics;
    };
    std::vector<NewRun> fresh;
    std::vector<std::vector<int>> characteristicLists;
    std::map<std::pair<int, size_t>, size_t> listOf;  // part and layout: their characteristics
    for (size_t n = 0; n < batch.runs.size(); ++n) {
      const RunBatch::Run& run = batch.runs[n];
      // Delivered before: the store has it with its values. A run named twice in one batch gets
      // its values once.
      const auto found = newIds.find(CanonicalUid(run.head.runUid));
      if (found == newIds.end()) continue;
      auto [list, first] = listOf.try_emplace({partIds[n], run.layout}, characteristicLists.size());
      if (first) {
        const std::vector<int>& ids = CharacteristicIds(partIds[n], *batch.layouts[run.layout]);
        if (!characteristicLists.empty() && characteristicLists.back() == ids) {
          list->second = characteristicLists.size() - 1;
        } else {
          characteristicLists.push_back(ids);
        }
      }
      fresh.push_back({&run, found->second, list->second});
      newIds.erase(found);
    }
    added = static_cast<int>(fresh.size());
    // The values go in a few runs at a time, each statement with the runs of one layout: the
    // layout's characteristics, nominals and tolerances once, and the runs' measured parts as
    // arrays the store makes the rows of. A deviation that is the measured value less the
    // nominal is left for the store to work out, in the same arithmetic.
    for (size_t from = 0; from < fresh.size();) {
      const NewRun& first = fresh[from];
      const std::vector<PublishedValue>& layout = *batch.layouts[first.run->layout];
      size_t to = from + 1;
      while (to < fresh.size() && to - from < kRunsPerStatement && fresh[to].run->layout == first.run->layout &&
             fresh[to].characteristics == first.characteristics) {
        ++to;
      }
      const std::vector<int>& ids = characteristicLists[first.characteristics];
      const size_t n = layout.size();
      const size_t values = n * (to - from);
      a.runIds.Begin(kInt8Type, to - from, (to - from) * 8);
      a.ids.Begin(kInt4Type, n, n * 4);
      a.nominal.Begin(kFloat8Type, n, n * 8);
      a.plusTol.Begin(kFloat8Type, n, n * 8);
      a.minusTol.Begin(kFloat8Type, n, n * 8);
      a.measured.Begin(kFloat8Type, values, values * 8);
      a.deviation.Begin(kFloat8Type, values, values * 8);
      a.state.Begin(kInt2Type, values, values * 2);
      for (size_t i = 0; i < n; ++i) {
        a.ids.Add(static_cast<int32_t>(ids[i]));
        a.nominal.Add(layout[i].nominal);
        a.plusTol.Add(layout[i].plusTol);
        a.minusTol.Add(layout[i].minusTol);
      }
      for (size_t r = from; r < to; ++r) {
        a.runIds.Add(fresh[r].id);
        MeasuredReader measured(batch.parts[fresh[r].run->parts]);
        for (const PublishedValue& v : layout) {
          const MeasuredPart m = measured.Next(v.nominal);
          a.measured.Add(m.measured);
          const double difference = m.measured - v.nominal;
          if (std::isfinite(difference) && SameBits(difference, m.deviation)) {
            a.deviation.AddNull();
          } else {
            a.deviation.Add(m.deviation);
          }
          a.state.Add(static_cast<int16_t>(m.state));
        }
      }
      char count[4];
      PutBig(count, static_cast<int32_t>(n));
      c_.ExecBinary(kInsertValues, {a.runIds.Finish(), {kInt4Type, std::string_view(count, sizeof count)},
                                    a.ids.Finish(), a.nominal.Finish(), a.plusTol.Finish(), a.minusTol.Finish(),
                                    a.measured.Finish(), a.deviation.Finish(), a.state.Finish()});
      from = to;
    }
    t.Commit();
  } catch (...) {
    stations_.clear();
    parts_.clear();
    characteristics_.clear();
    layouts_.clear();
    throw;
  }
  return added;
}

}  // namespace zephra::store
