// The result store against a real server: its schema and migration, delivery that a retry
// cannot duplicate, two stations publishing at once, and a server that goes away in the middle
// of a series of runs.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <set>
#include <thread>

#include "store/outbox.h"
#include "store/sender.h"
#include "store/pg.h"
#include "store/publisher.h"
#include "store/schema.h"
#include "store/store_query.h"
#include "store/store_writer.h"
#include "store_fixture.h"
#include "support/temp_home.h"

using namespace zephra;
using zephra::testing::StoreTest;

namespace {

// A run of `count` values of PART; measured values differ by seed.
store::PublishedRun MakeRun(const std::string& part, int count, int seed, const std::string& machine = "CMM-1") {
  store::PublishedRun run;
  run.runUid = store::NewRunUid();
  run.machine = machine;
  run.host = "station";
  run.part = part;
  run.show = part + ".zep";
  run.started = 46000.25 + seed / 86400.0;
  run.ended = run.started + 30 / 86400.0;
  run.worst = 1;
  run.status = "OK";
  for (int i = 0; i < count; ++i) {
    run.values.push_back({"F" + std::to_string(i), "X", 10.0 + i, 0.05, 0.05, 10.0 + i + 0.001 * seed + 1e-13,
                          0.001 * seed, 1});
  }
  return run;
}

long long Count(store::PgConnection& c, const std::string& sql) { return c.Exec(sql).Integer(0, 0); }

// Drains a publisher; the sender retries on its own after a failure (a deadlock the server
// broke, say), so a few rounds are allowed.
bool DrainAll(store::ResultPublisher& p) {
  for (int i = 0; i < 10; ++i) {
    if (p.Drain(std::chrono::seconds(30))) return true;
  }
  return false;
}

TEST_F(StoreTest, OlderSchemaIsMigratedKeepingItsRuns) {
  store::PgConnection c(Conninfo());
  EXPECT_EQ(store::SchemaVersion(c), 0);
  EXPECT_EQ(store::MigrateSchema(c, 1), 0);
  // A run as the first version stored it.
  c.Exec("INSERT INTO station (machine, host) VALUES ('CMM-OLD', 'h');"
         "INSERT INTO part (name) VALUES ('P');"
         "INSERT INTO characteristic (part_id, feature, axis) VALUES (1, 'F', 'X');"
         "INSERT INTO run (run_uid, station_id, part_id, show_name, ended, worst, status)"
         " VALUES ('00000000-0000-4000-8000-000000000001', 1, 1, 'S', '2020-01-01', 1, 'OK');"
         "INSERT INTO run_value VALUES (1, 0, 1, 1, 0.1, 0.1, 1.05, 0.05, 1)");

  EXPECT_EQ(store::MigrateSchema(c), 1);
  EXPECT_EQ(store::SchemaVersion(c), store::kSchemaVersion);
  EXPECT_EQ(Count(c, "SELECT count(*) FROM run WHERE received IS NOT NULL"), 1);
  EXPECT_EQ(Count(c, "SELECT count(*) FROM pg_indexes WHERE indexname IN ('run_part_ended',"
                     " 'run_station_part_ended', 'run_value_characteristic')"),
            3);
  // The migrated store takes new runs beside the old one.
  store::StoreWriter writer(c);
  EXPECT_EQ(writer.Deliver({MakeRun("P", 3, 1)}), 1);
  const auto values = store::ReadPartValues(c, "P");
  ASSERT_EQ(values.runs.size(), 2u);
  EXPECT_EQ(values.characteristics.front().Key(), "F0:X");  // the newest run's order first
  EXPECT_EQ(store::MigrateSchema(c), store::kSchemaVersion);  // up to date: nothing to do

  c.Exec("INSERT INTO zep_schema (version) VALUES (" + std::to_string(store::kSchemaVersion + 1) + ")");
  EXPECT_THROW(store::MigrateSchema(c), store::PgError);
}

TEST_F(StoreTest, RepeatedDeliveryAddsNothingAndValuesComeBackExactly) {
  store::PgConnection c(Conninfo());
  store::MigrateSchema(c);
  store::StoreWriter writer(c);
  auto first = MakeRun("P-1", 4, 1);
  // Names the copy format and array literals must carry unchanged.
  first.values[0].feature = "TAB\tQUOTE\"BACK\\SLASH";
  first.values[1].feature = "{CURLY,COMMA}";
  first.values[2].axis = "NULL";
  const auto second = MakeRun("P-1", 4, 2);
  EXPECT_EQ(writer.Deliver({first, second}), 2);
  // A sender that crashed after the store committed sends the batch again, with a new run.
  EXPECT_EQ(writer.Deliver({first, second, MakeRun("P-1", 4, 3)}), 1);
  EXPECT_EQ(Count(c, "SELECT count(*) FROM run"), 3);
  EXPECT_EQ(Count(c, "SELECT count(*) FROM run_value"), 12);

  const auto values = store::ReadPartValues(c, "P-1", 0, "CMM-1@station");
  ASSERT_EQ(values.runs.size(), 3u);
  ASSERT_EQ(values.characteristics.size(), 7u);  // the first run's three renamed ones and F0..F3
  std::set<std::string> keys;
  for (const auto& ch : values.characteristics) keys.insert(ch.Key());
  EXPECT_TRUE(keys.count("TAB\tQUOTE\"BACK\\SLASH:X"));
  EXPECT_TRUE(keys.count("{CURLY,COMMA}:X"));
  EXPECT_TRUE(keys.count("F2:NULL"));
  for (const auto& ch : values.characteristics) {
    if (ch.Key() != "F3:X") continue;
    ASSERT_EQ(ch.samples.size(), 3u);
    EXPECT_EQ(ch.samples[0].measured, first.values[3].measured);  // every bit of the double
    EXPECT_EQ(ch.samples[1].measured, second.values[3].measured);
    EXPECT_LT(ch.samples[0].timestamp, ch.samples[1].timestamp);
  }
  // --last and --station narrow the runs.
  EXPECT_EQ(store::ReadPartValues(c, "P-1", 2).runs.size(), 2u);
  EXPECT_EQ(store::ReadPartValues(c, "P-1", 0, "CMM-2").runs.size(), 0u);
  EXPECT_EQ(store::ReadPartValues(c, "P-1", 0, "CMM-1").runs.size(), 3u);
}

TEST_F(StoreTest, TwoStationsPublishingAtOnceLoseNothing) {
  {
    store::PgConnection c(Conninfo());
    store::MigrateSchema(c);
  }
  zephra::testing::TempDir dir;
  constexpr int kRuns = 60;
  constexpr int kValues = 40;
  std::vector<int> refused(2);
  std::vector<bool> drained(2);
  std::vector<std::thread> stations;
  for (int s = 0; s < 2; ++s) {
    stations.emplace_back([&, s] {
      const std::string machine = s == 0 ? "CMM-A" : "CMM-B";
      store::ResultPublisher publisher(Conninfo(), dir.File(machine + ".db"), machine);
      for (int i = 0; i < kRuns; ++i) {
        if (publisher.Publish(MakeRun("SHARED", kValues, i))) ++refused[s];
      }
      drained[s] = DrainAll(publisher);
    });
  }
  for (auto& t : stations) t.join();
  EXPECT_TRUE(drained[0]);
  EXPECT_TRUE(drained[1]);
  EXPECT_EQ(refused[0] + refused[1], 0);

  store::PgConnection c(Conninfo());
  EXPECT_EQ(Count(c, "SELECT count(*) FROM run r JOIN station s ON s.id = r.station_id WHERE s.machine = 'CMM-A'"),
            kRuns);
  EXPECT_EQ(Count(c, "SELECT count(*) FROM run r JOIN station s ON s.id = r.station_id WHERE s.machine = 'CMM-B'"),
            kRuns);
  EXPECT_EQ(Count(c, "SELECT count(DISTINCT run_uid) FROM run"), 2 * kRuns);
  EXPECT_EQ(Count(c, "SELECT count(*) FROM run_value"), 2 * kRuns * kValues);
  EXPECT_EQ(Count(c, "SELECT count(*) FROM characteristic"), kValues);
  EXPECT_EQ(store::Outbox(dir.File("CMM-A.db")).Count(), 0);
  EXPECT_EQ(store::Outbox(dir.File("CMM-B.db")).Count(), 0);
}

TEST(StoreServer, ServerStoppedMidSeriesGetsEveryRunOnce) {
  zephra::testing::PgCluster cluster;
  if (!cluster.Create()) GTEST_SKIP() << "no PostgreSQL server for the store tests: " << cluster.Error();
  struct Cleanup {
    zephra::testing::PgCluster& c;
    ~Cleanup() { c.Destroy(); }
  } cleanup{cluster};
  {
    store::PgConnection c(cluster.Conninfo());
    store::MigrateSchema(c);
  }
  zephra::testing::TempDir dir;
  const std::string outbox = dir.File("outbox.db");
  store::ResultPublisher publisher(cluster.Conninfo(), outbox, "CMM-S");
  auto series = [&](int from, int to) {
    for (int i = from; i < to; ++i) EXPECT_EQ(publisher.Publish(MakeRun("SERIES", 20, i)), std::nullopt);
  };
  series(0, 5);
  ASSERT_TRUE(DrainAll(publisher));

  ASSERT_TRUE(cluster.Stop());
  // The operator's runs go on: each is taken by the outbox and waits there.
  series(5, 12);
  EXPECT_FALSE(publisher.Drain(std::chrono::seconds(20)));
  EXPECT_EQ(store::Outbox(outbox).Count(), 7);
  EXPECT_FALSE(store::Outbox(outbox).Status().lastError.empty());

  ASSERT_TRUE(cluster.Start());
  series(12, 15);
  ASSERT_TRUE(DrainAll(publisher));
  store::PgConnection c(cluster.Conninfo());
  EXPECT_EQ(Count(c, "SELECT count(*) FROM run"), 15);
  EXPECT_EQ(Count(c, "SELECT count(DISTINCT run_uid) FROM run"), 15);
  EXPECT_EQ(Count(c, "SELECT count(*) FROM run_value"), 15 * 20);
  const auto status = store::Outbox(outbox).Status();
  EXPECT_EQ(status.waiting, 0);
  EXPECT_EQ(status.delivered, 15);
  EXPECT_TRUE(status.lastError.empty());
}

// No server needed: what the station's outbox does with a run it cannot read back.
TEST(Outbox, AnUnreadableRunIsSetAsideAndTheRunsAfterItGoOn) {
  zephra::testing::TempDir dir;
  const std::string path = dir.File("outbox.db");
  store::Outbox outbox(path);
  const auto first = MakeRun("P", 3, 1), damaged = MakeRun("P", 3, 2), last = MakeRun("P", 3, 3);
  for (const auto* run : {&first, &damaged, &last}) outbox.Add(*run);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE run SET run_values = substr(run_values, 1, 10) WHERE run_uid = '" + damaged.runUid + "'";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  const auto runs = outbox.Oldest(10);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].runUid, first.runUid);
  EXPECT_EQ(runs[1].runUid, last.runUid);
  EXPECT_EQ(runs[1].values.size(), 3u);
  const auto status = outbox.Status();
  EXPECT_EQ(status.waiting, 2);
  EXPECT_EQ(status.held, 1);
  // A batch made only of unreadable runs does not end the delivery early either.
  store::Outbox again(dir.File("again.db"));
  for (int seed = 0; seed < 3; ++seed) again.Add(MakeRun("Q", 2, seed));
  auto good = MakeRun("Q", 2, 9);
  again.Add(good);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("again.db").c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE run SET value_count = 7 WHERE run_uid <> '" + good.runUid + "'";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  const auto batch = again.Oldest(2);
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0].runUid, good.runUid);
  EXPECT_EQ(again.Status().held, 3);
}

TEST(Outbox, ConnectionStringsAreShownWithoutTheirPassword) {
  const std::pair<std::string, std::string> cases[] = {
      {"host=db dbname=qs user=cmm1", "host=db dbname=qs user=cmm1"},
      {"host=db password=s3cret user=cmm1", "host=db password=*** user=cmm1"},
      {"password = 'a b\\'c' host=db", "password = *** host=db"},
      {"host=db passwordfile=x", "host=db passwordfile=x"},
      {"postgresql://cmm1:s3cret@db/qs", "postgresql://cmm1:***@db/qs"},
      {"postgres://cmm1@db/qs", "postgres://cmm1@db/qs"},
  };
  for (const auto& [given, shown] : cases) EXPECT_EQ(store::WithoutPassword(given), shown) << given;
}

}  // namespace
