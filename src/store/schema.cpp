#include "schema.h"

#include <iterator>

#include "pg.h"

namespace zephra::store {

namespace {

// Step N takes the store from version N - 1 to N. Steps are never edited once released; a
// change is a new step.
constexpr const char* kSteps[] = {
    // 1: stations, parts, their characteristics, runs made at stations and their values.
    R"(CREATE TABLE station (
         id serial PRIMARY KEY,
         machine text NOT NULL,
         host text NOT NULL,
         UNIQUE (machine, host));
       CREATE TABLE part (
         id serial PRIMARY KEY,
         name text NOT NULL UNIQUE);
       CREATE TABLE characteristic (
         id serial PRIMARY KEY,
         part_id integer NOT NULL REFERENCES part,
         feature text NOT NULL,
         axis text NOT NULL,
         UNIQUE (part_id, feature, axis));
       CREATE TABLE run (
         id bigserial PRIMARY KEY,
         run_uid uuid NOT NULL UNIQUE,
         station_id integer NOT NULL REFERENCES station,
         part_id integer NOT NULL REFERENCES part,
         show_name text NOT NULL,
         started timestamptz,
         ended timestamptz NOT NULL,
         worst smallint NOT NULL,
         status text NOT NULL);
       CREATE TABLE run_value (
         run_id bigint NOT NULL REFERENCES run ON DELETE CASCADE,
         position integer NOT NULL,
         characteristic_id integer NOT NULL REFERENCES characteristic,
         nominal double precision NOT NULL,
         plus_tol double precision NOT NULL,
         minus_tol double precision NOT NULL,
         measured double precision NOT NULL,
         deviation double precision NOT NULL,
         state smallint NOT NULL,
         PRIMARY KEY (run_id, position));)",
    // 2: the time a run reached the store, and indexes for the questions engineers ask: the
    // newest runs of a part (at one station or all), and one characteristic across runs.
    R"(ALTER TABLE run ADD COLUMN received timestamptz NOT NULL DEFAULT now();
       CREATE INDEX run_part_ended ON run (part_id, ended DESC);
       CREATE INDEX run_station_part_ended ON run (station_id, part_id, ended DESC);
       CREATE INDEX run_value_characteristic ON run_value (characteristic_id);)",
};
static_assert(std::size(kSteps) == kSchemaVersion);

// Serialises migrations between every client of the database.
constexpr const char* kLock = "SELECT pg_advisory_xact_lock(7202612190)";

int ReadVersion(PgConnection& c) {
  const PgResult table = c.Exec("SELECT to_regclass('zep_schema') IS NOT NULL");
  if (table.Text(0, 0) != "t") return 0;
  const PgResult r = c.Exec("SELECT max(version) FROM zep_schema");
  return r.Rows() == 0 || r.IsNull(0, 0) ? 0 : static_cast<int>(r.Integer(0, 0));
}

}  // namespace

int SchemaVersion(PgConnection& c) { return ReadVersion(c); }

int MigrateSchema(PgConnection& c, int target) {
  if (target < 1 || target > kSchemaVersion) throw PgError("no schema version " + std::to_string(target));
  int before = -1;
  for (;;) {
    PgTransaction t(c);
    c.Exec(kLock);
    const int version = ReadVersion(c);
    if (before < 0) before = version;
    if (version > kSchemaVersion) {
      throw PgError("the result store has schema version " + std::to_string(version) +
                    ", newer than this program knows (" + std::to_string(kSchemaVersion) + ")");
    }
    if (version >= target) {
      t.Commit();
      return before;
    }
    if (version == 0) c.Exec("CREATE TABLE zep_schema (version integer NOT NULL, applied timestamptz NOT NULL DEFAULT now())");
    c.Exec(kSteps[version]);
    c.Exec("INSERT INTO zep_schema (version) VALUES (" + std::to_string(version + 1) + ")");
    t.Commit();
  }
}

}  // namespace zephra::store
