#include "store_writer.h"

#include <algorithm>
#include <cctype>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// COPY's binary form: every field in network byte order, behind its length. The numbers go as
// the station holds them, bit for bit, and nobody spends time writing and reading them as text.
constexpr char kBinaryCopyHeader[] = "PGCOPY\n\377\r\n";  // and its terminating zero byte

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

// One value's row: the field count, then run, position, characteristic, five numbers, state.
constexpr size_t kValueRowBytes = 2 + (4 + 8) + 2 * (4 + 4) + 5 * (4 + 8) + (4 + 2);

// A run identifier as the store writes it back (lower-case hexadecimal).
std::string CanonicalUid(std::string uid) {
  for (char& c : uid) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return uid;
}

// Epoch seconds with microseconds, as to_timestamp() takes them.
std::string Seconds(double localDate) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", ToEpochSeconds(localDate));
  return text;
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
    std::vector<std::string> uids, stations, parts, shows, started, ended, worst, status;
    std::vector<int> partIds;
    for (const auto& r : batch.runs) {
      const PublishedRun& run = r.head;
      uids.push_back(run.runUid);
      stations.push_back(std::to_string(StationId(run.machine, run.host)));
      partIds.push_back(PartId(run.part));
      parts.push_back(std::to_string(partIds.back()));
      shows.push_back(run.show);
      started.push_back(Seconds(run.started));
      ended.push_back(Seconds(run.ended));
      worst.push_back(std::to_string(run.worst));
      status.push_back(run.status);
    }
    const PgResult inserted = c_.Exec(
        "INSERT INTO run (run_uid, station_id, part_id, show_name, started, ended, worst, status)"
        " SELECT u, s, p, n, to_timestamp(a), to_timestamp(b), w, t FROM unnest($1::uuid[], $2::integer[],"
        " $3::integer[], $4::text[], $5::double precision[], $6::double precision[], $7::integer[], $8::text[])"
        " AS x (u, s, p, n, a, b, w, t) ON CONFLICT (run_uid) DO NOTHING RETURNING run_uid::text, id",
        {ArrayLiteral(uids), ArrayLiteral(stations), ArrayLiteral(parts), ArrayLiteral(shows), ArrayLiteral(started),
         ArrayLiteral(ended), ArrayLiteral(worst), ArrayLiteral(status)});
    std::map<std::string, int64_t> newIds;
    for (int i = 0; i < inserted.Rows(); ++i) newIds.emplace(inserted.Text(i, 0), inserted.Integer(i, 1));
    // Every question to the store is asked before the copy starts: the new runs with their ids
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
    if (!fresh.empty()) {
      // The rows are written into one small buffer, sent each time it is full.
      if (!chunk_) chunk_ = std::make_unique_for_overwrite<char[]>(kChunkBytes);
      char* const begin = chunk_.get();
      char* const last = begin + kChunkBytes - kValueRowBytes - 2;  // room for one more row and the end mark
      PgCopy copy(c_, "COPY run_value (run_id, position, characteristic_id, nominal, plus_tol, minus_tol, measured,"
                      " deviation, state) FROM STDIN (FORMAT binary)");
      char* p = begin;
      std::memcpy(p, kBinaryCopyHeader, sizeof kBinaryCopyHeader);
      p += sizeof kBinaryCopyHeader;
      p = PutBig<int32_t>(p, 0);  // flags
      p = PutBig<int32_t>(p, 0);  // no header extension
      // What the runs of one layout share in their rows (position, characteristic, nominal and
      // tolerances) is written once as it goes out; a run adds its id and its measured parts.
      constexpr size_t kSharedBytes = 2 * (4 + 4) + 3 * (4 + 8);
      std::map<std::pair<size_t, size_t>, std::string> shared;  // characteristic list and layout
      for (const NewRun& r : fresh) {
        const std::vector<PublishedValue>& layout = *batch.layouts[r.run->layout];
        auto [fixed, made] = shared.try_emplace({r.characteristics, r.run->layout});
        if (made) {
          const std::vector<int>& ids = characteristicLists[r.characteristics];
          fixed->second.resize(layout.size() * kSharedBytes);
          char* f = fixed->second.data();
          for (size_t i = 0; i < layout.size(); ++i) {
            f = PutField(f, static_cast<int32_t>(i));
            f = PutField(f, static_cast<int32_t>(ids[i]));
            for (double d : {layout[i].nominal, layout[i].plusTol, layout[i].minusTol}) f = PutField(f, d);
          }
        }
        char head[2 + 4 + 8];  // the field count and the run's id
        static_assert(sizeof head + kSharedBytes + 2 * (4 + 8) + (4 + 2) == kValueRowBytes);
        PutField(PutBig<int16_t>(head, 9), r.id);
        const char* f = fixed->second.data();
        MeasuredReader measured(batch.parts[r.run->parts]);
        for (size_t i = 0; i < layout.size(); ++i, f += kSharedBytes) {
          if (p > last) {
            copy.Put(std::string_view(begin, static_cast<size_t>(p - begin)));
            p = begin;
          }
          const MeasuredPart m = measured.Next(layout[i].nominal);
          std::memcpy(p, head, sizeof head);
          std::memcpy(p + sizeof head, f, kSharedBytes);
          p += sizeof head + kSharedBytes;
          p = PutField(p, m.measured);
          p = PutField(p, m.deviation);
          p = PutField(p, static_cast<int16_t>(m.state));
        }
      }
      p = PutBig<int16_t>(p, -1);
      copy.Put(std::string_view(begin, static_cast<size_t>(p - begin)));
      copy.End();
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
