#include "store_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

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

// The shortest text that reads back as the same double: the store's statistics must equal the
// station's.
void AppendNumber(std::string& out, double v) {
  char text[40];
  const auto r = std::to_chars(text, text + sizeof text, v);
  out.append(text, r.ptr);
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

std::vector<int> StoreWriter::CharacteristicIds(int partId, const std::vector<PublishedValue>& values) {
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
  std::vector<int> ids;
  ids.reserve(values.size());
  for (const auto& v : values) ids.push_back(characteristics_.at({partId, v.feature, v.axis}));
  return ids;
}

int StoreWriter::Deliver(const std::vector<PublishedRun>& runs) {
  if (runs.empty()) return 0;
  int added = 0;
  try {
    PgTransaction t(c_);
    std::string rows;
    for (const auto& run : runs) {
      const int station = StationId(run.machine, run.host);
      const int part = PartId(run.part);
      const PgResult r = c_.Exec(
          "INSERT INTO run (run_uid, station_id, part_id, show_name, started, ended, worst, status)"
          " VALUES ($1, $2, $3, $4, to_timestamp($5::double precision), to_timestamp($6::double precision), $7, $8)"
          " ON CONFLICT (run_uid) DO NOTHING RETURNING id",
          {run.runUid, std::to_string(station), std::to_string(part), run.show, Seconds(run.started),
           Seconds(run.ended), std::to_string(run.worst), run.status});
      // Delivered before: the store has it with its values.
      if (r.Rows() == 0) continue;
      ++added;
      const std::string runId = r.Text(0, 0);
      const std::vector<int> ids = CharacteristicIds(part, run.values);
      for (size_t i = 0; i < run.values.size(); ++i) {
        const auto& v = run.values[i];
        rows += runId;
        rows += '\t';
        rows += std::to_string(i);
        rows += '\t';
        rows += std::to_string(ids[i]);
        for (double d : {v.nominal, v.plusTol, v.minusTol, v.measured, v.deviation}) {
          rows += '\t';
          AppendNumber(rows, d);
        }
        rows += '\t';
        rows += std::to_string(v.state);
        rows += '\n';
      }
    }
    if (!rows.empty()) {
      c_.CopyIn("COPY run_value (run_id, position, characteristic_id, nominal, plus_tol, minus_tol, measured,"
                " deviation, state) FROM STDIN",
                rows);
    }
    t.Commit();
  } catch (...) {
    stations_.clear();
    parts_.clear();
    characteristics_.clear();
    throw;
  }
  return added;
}

}  // namespace zephra::store
