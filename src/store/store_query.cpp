#include "store_query.h"

#include <map>
#include <set>
#include <unordered_map>

#include "pg.h"
#include "published_run.h"
#include "store_writer.h"

namespace zephra::store {

document::HistoryValues ReadPartValues(PgConnection& c, const std::string& part, int last,
                                       const std::string& station) {
  document::HistoryValues result;
  // Newest first, as the limit counts them; ties in time keep the order they arrived in.
  const PgResult runs = c.Exec(
      "SELECT r.id, extract(epoch FROM r.ended)::double precision, r.show_name, s.machine || '@' || s.host,"
      " r.run_uid::text FROM run r JOIN part p ON p.id = r.part_id JOIN station s ON s.id = r.station_id"
      " WHERE p.name = $1 AND ($2 = '' OR s.machine = $2 OR s.host = $2 OR s.machine || '@' || s.host = $2)"
      " ORDER BY r.ended DESC, r.id DESC LIMIT CASE WHEN $3::integer > 0 THEN $3::integer END",
      {part, station, std::to_string(last)});
  if (runs.Rows() == 0) return result;
  std::vector<std::string> ids;
  for (int i = 0; i < runs.Rows(); ++i) ids.push_back(runs.Text(i, 0));
  const PgResult values = c.Exec(
      "SELECT v.run_id, c.feature, c.axis, v.nominal, v.plus_tol, v.minus_tol, v.measured, v.deviation, v.state"
      " FROM run_value v JOIN characteristic c ON c.id = v.characteristic_id"
      " WHERE v.run_id = ANY ($1::bigint[]) ORDER BY v.run_id, v.position",
      {ArrayLiteral(ids)});
  // The rows of each run.
  std::unordered_map<long long, std::pair<int, int>> rowsOf;
  for (int i = 0; i < values.Rows(); ++i) {
    auto [it, added] = rowsOf.try_emplace(values.Integer(i, 0), i, i + 1);
    if (!added) it->second.second = i + 1;
  }

  // The order of the characteristics: newest run first, each in its show's order.
  std::map<std::pair<std::string, std::string>, size_t> index;
  for (int r = 0; r < runs.Rows(); ++r) {
    const auto found = rowsOf.find(runs.Integer(r, 0));
    if (found == rowsOf.end()) continue;
    for (int i = found->second.first; i < found->second.second; ++i) {
      auto key = std::make_pair(values.Text(i, 1), values.Text(i, 2));
      if (index.try_emplace(key, result.characteristics.size()).second) {
        result.characteristics.push_back({key.first, key.second, {}});
      }
    }
  }
  result.showName = runs.Text(0, 2);
  // Samples oldest first.
  for (int r = runs.Rows() - 1; r >= 0; --r) {
    const long long id = runs.Integer(r, 0);
    if (id > INT32_MAX) throw PgError("run number " + std::to_string(id) + " is too large");
    const double time = FromEpochSeconds(runs.Number(r, 1));
    result.runs.push_back({static_cast<int32_t>(id), time, runs.Text(r, 3) + "/" + runs.Text(r, 4)});
    const auto found = rowsOf.find(id);
    if (found == rowsOf.end()) continue;
    std::set<size_t> taken;
    for (int i = found->second.first; i < found->second.second; ++i) {
      const size_t k = index.at({values.Text(i, 1), values.Text(i, 2)});
      if (!taken.insert(k).second) continue;
      result.characteristics[k].samples.push_back({static_cast<int32_t>(id), time, values.Number(i, 6),
                                                   values.Number(i, 3), values.Number(i, 4), values.Number(i, 5),
                                                   values.Number(i, 7), static_cast<int32_t>(values.Integer(i, 8))});
    }
  }
  return result;
}

}  // namespace zephra::store
