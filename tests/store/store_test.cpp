// The result store against a real server: its schema and migration, delivery that a retry
// cannot duplicate, two stations publishing at once, and a server that goes away in the middle
// of a series of runs.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "document/document_io.h"
#include "document/icon.h"
#include "document/message_profile.h"
#include "document/slide.h"
#include "document/slide_show.h"
#include "document/value.h"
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
  // The same names in another order each keep their own characteristic.
  auto reversed = MakeRun("P-1", 4, 4);
  std::reverse(reversed.values.begin(), reversed.values.end());
  EXPECT_EQ(writer.Deliver({reversed}), 1);
  for (const auto& ch : store::ReadPartValues(c, "P-1").characteristics) {
    if (ch.Key() != "F3:X" && ch.Key() != "F0:X") continue;
    ASSERT_EQ(ch.samples.size(), ch.Key() == "F3:X" ? 4u : 3u) << ch.Key();
    EXPECT_EQ(ch.samples.back().measured, reversed.values[ch.Key() == "F3:X" ? 0 : 3].measured) << ch.Key();
  }
  // A batch that names one run twice adds it once, with its values once.
  const auto twice = MakeRun("P-2", 3, 1);
  EXPECT_EQ(writer.Deliver({twice, twice}), 1);
  EXPECT_EQ(Count(c, "SELECT count(*) FROM run_value JOIN run ON run.id = run_id WHERE run_uid = '" + twice.runUid + "'"), 3);
  // --last and --station narrow the runs.
  EXPECT_EQ(store::ReadPartValues(c, "P-1", 2).runs.size(), 2u);
  EXPECT_EQ(store::ReadPartValues(c, "P-1", 0, "CMM-2").runs.size(), 0u);
  EXPECT_EQ(store::ReadPartValues(c, "P-1", 0, "CMM-1").runs.size(), 4u);
}

// The values of a batch go in a few runs at a time: every row arrives once, in place, with
// every column exact, whether its deviation is the measured value less the nominal (left to the
// store to work out) or not; a batch that fails on the server leaves the connection usable.
TEST_F(StoreTest, ABatchOfManyRunsArrivesWholeWithEveryColumnExactOrNotAtAll) {
  store::PgConnection c(Conninfo());
  store::MigrateSchema(c);
  store::StoreWriter writer(c);
  // Long stretches of runs of one show, runs of two shows taking turns, and one run of many
  // values: statements end both on the count of runs and where the layout changes.
  std::vector<store::PublishedRun> runs;
  for (int k = 0; k < 70; ++k) runs.push_back(MakeRun("BIG", k >= 30 && k < 40 && k % 2 ? 7 : 20, k));
  runs.push_back(MakeRun("BIG", 1500, 70));
  for (auto& run : runs) {
    for (size_t i = 0; i < run.values.size(); ++i) {
      auto& v = run.values[i];
      if (i % 3 == 0) v.deviation = v.measured - v.nominal;  // the usual case
      v.state = static_cast<int32_t>(i % 6);
    }
  }
  // Differences the store must not be asked to work out: one beyond the largest double, one
  // of infinities, and a deviation that is not a number.
  auto& odd = runs.front().values;
  odd[3] = {"F3", "X", -1e308, 0.1, 0.2, 1e308, HUGE_VAL, 5};
  odd[6] = {"F6", "X", 1.0, 0.1, 0.2, HUGE_VAL, HUGE_VAL, 5};
  odd[9].deviation = std::nan("");
  odd[12].measured = -0.0;
  odd[12].nominal = 0.0;
  odd[12].deviation = -0.0;
  odd[15].measured = 0.0;  // the difference is 0, the deviation -0: not the same bits
  odd[15].nominal = 0.0;
  odd[15].deviation = -0.0;
  runs[1].show = "TAB\tQUOTE\"{CURLY,COMMA}\\ \u00b5m.zep";
  runs[1].status = "NULL";
  runs[1].worst = 5;
  EXPECT_EQ(writer.Deliver(runs), static_cast<int>(runs.size()));

  std::map<std::string, const store::PublishedRun*> byUid;
  size_t expected = 0;
  for (const auto& run : runs) {
    byUid[run.runUid] = &run;
    expected += run.values.size();
  }
  const store::PgResult rows = c.Exec(
      "SELECT r.run_uid::text, v.position, ch.feature, v.nominal, v.plus_tol, v.minus_tol, v.measured, v.deviation,"
      " v.state FROM run_value v JOIN run r ON r.id = v.run_id JOIN characteristic ch ON ch.id = v.characteristic_id");
  ASSERT_EQ(static_cast<size_t>(rows.Rows()), expected);
  const auto same = [](double a, double b) {
    return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;  // every bit, and the sign of a zero
  };
  std::set<std::pair<std::string, long long>> seen;
  for (int i = 0; i < rows.Rows(); ++i) {
    const auto run = byUid.find(rows.Text(i, 0));
    ASSERT_NE(run, byUid.end());
    const long long position = rows.Integer(i, 1);
    ASSERT_TRUE(seen.insert({rows.Text(i, 0), position}).second);
    ASSERT_LT(static_cast<size_t>(position), run->second->values.size());
    const auto& v = run->second->values[static_cast<size_t>(position)];
    EXPECT_EQ(rows.Text(i, 2), v.feature);
    EXPECT_TRUE(same(rows.Number(i, 3), v.nominal)) << v.feature;
    EXPECT_TRUE(same(rows.Number(i, 4), v.plusTol)) << v.feature;
    EXPECT_TRUE(same(rows.Number(i, 5), v.minusTol)) << v.feature;
    EXPECT_TRUE(same(rows.Number(i, 6), v.measured)) << v.feature;
    EXPECT_TRUE(same(rows.Number(i, 7), v.deviation)) << v.feature << " " << rows.Text(i, 7);
    EXPECT_EQ(rows.Integer(i, 8), v.state) << v.feature;
  }
  const store::PgResult heads = c.Exec(
      "SELECT run_uid::text, show_name, status, worst, extract(epoch FROM started), extract(epoch FROM ended) FROM run");
  ASSERT_EQ(static_cast<size_t>(heads.Rows()), runs.size());
  for (int i = 0; i < heads.Rows(); ++i) {
    const store::PublishedRun& run = *byUid.at(heads.Text(i, 0));
    EXPECT_EQ(heads.Text(i, 1), run.show);
    EXPECT_EQ(heads.Text(i, 2), run.status);
    EXPECT_EQ(heads.Integer(i, 3), run.worst);
    EXPECT_NEAR(heads.Number(i, 4), store::ToEpochSeconds(run.started), 1e-6);
    EXPECT_NEAR(heads.Number(i, 5), store::ToEpochSeconds(run.ended), 1e-6);
  }

  // A characteristic that vanished behind the writer's back: the store refuses the rows, nothing
  // of the batch stays, and the next delivery goes through.
  c.Exec("DELETE FROM run_value; DELETE FROM run; DELETE FROM characteristic");
  EXPECT_THROW(writer.Deliver({MakeRun("BIG", 1500, 4)}), store::PgError);
  EXPECT_EQ(Count(c, "SELECT count(*) FROM run"), 0);
  EXPECT_EQ(writer.Deliver({MakeRun("BIG", 1500, 5)}), 1);
  EXPECT_EQ(Count(c, "SELECT count(*) FROM run_value"), 1500);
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

// SQL run straight on an outbox file, as a damaged disk or an earlier version leaves it.
void ExecOn(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The number a "SELECT count(*) ..." on an outbox file gives.
int CountOn(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  int n = -1;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_exec(
        db, sql.c_str(),
        [](void* into, int, char** row, char**) {
          *static_cast<int*>(into) = std::atoi(row[0]);
          return 0;
        },
        &n, nullptr);
  }
  sqlite3_close(db);
  return n;
}

// No server needed: what the station's outbox does with a run it cannot read back.
TEST(Outbox, AnUnreadableRunIsSetAsideAndTheRunsAfterItGoOn) {
  zephra::testing::TempDir dir;
  const std::string path = dir.File("outbox.db");
  store::Outbox outbox(path);
  const auto first = MakeRun("P", 3, 1), damaged = MakeRun("P", 3, 2), last = MakeRun("P", 3, 3);
  for (const auto* run : {&first, &damaged, &last}) outbox.Add(*run);
  ExecOn(path, "UPDATE run SET run_values = substr(run_values, 1, 10) WHERE run_uid = '" + damaged.runUid + "'");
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
  ExecOn(dir.File("again.db"), "UPDATE run SET value_count = 7 WHERE run_uid <> '" + good.runUid + "'");
  const auto batch = again.Oldest(2);
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0].runUid, good.runUid);
  EXPECT_EQ(again.Status().held, 3);
}

void ExpectSameValues(const std::vector<store::PublishedValue>& got, const std::vector<store::PublishedValue>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].feature, want[i].feature) << i;
    EXPECT_EQ(got[i].axis, want[i].axis) << i;
    EXPECT_EQ(got[i].state, want[i].state) << i;
    const double g[] = {got[i].nominal, got[i].plusTol, got[i].minusTol, got[i].measured, got[i].deviation};
    const double w[] = {want[i].nominal, want[i].plusTol, want[i].minusTol, want[i].measured, want[i].deviation};
    EXPECT_EQ(std::memcmp(g, w, sizeof g), 0) << i;  // every bit of every number
  }
}

TEST(Outbox, RunsOfOneShowShareALayoutAndComeBackExactly) {
  zephra::testing::TempDir dir;
  const std::string path = dir.File("outbox.db");
  store::Outbox logger(path, store::Outbox::Role::Logger);
  store::Outbox sender(path);
  auto first = MakeRun("P", 4, 1);
  first.values[0].deviation = first.values[0].measured - first.values[0].nominal;  // the usual deviation
  first.values[1].state = 300;                                                       // beyond one byte
  first.values[2].state = -1;
  first.values[3].measured = std::nan("");
  auto second = MakeRun("P", 4, 2);
  logger.Add(first);
  logger.Add(second);
  auto runs = sender.Oldest(10);
  ASSERT_EQ(runs.size(), 2u);
  ExpectSameValues(runs[0].values, first.values);
  ExpectSameValues(runs[1].values, second.values);
  auto layouts = [&path] { return CountOn(path, "SELECT count(*) FROM layout"); };
  EXPECT_EQ(layouts(), 1);
  // Delivered: the layout goes with its runs, and the logger that still knows it writes it anew.
  sender.Delivered({first.runUid, second.runUid});
  EXPECT_EQ(layouts(), 0);
  const auto third = MakeRun("P", 4, 3);
  logger.Add(third);
  runs = sender.Oldest(10);
  ASSERT_EQ(runs.size(), 1u);
  ExpectSameValues(runs[0].values, third.values);
  // Another show, another layout.
  logger.Add(MakeRun("Q", 2, 1));
  EXPECT_EQ(layouts(), 2);

  // Everything delivered, then a second logging handle writes a layout of its own: the first
  // handle must not take it for the one it wrote last.
  sender.Delivered({third.runUid, runs[0].runUid});
  runs = sender.Oldest(10);
  ASSERT_EQ(runs.size(), 1u);
  sender.Delivered({runs[0].runUid});
  EXPECT_EQ(layouts(), 0);
  store::Outbox other(path, store::Outbox::Role::Logger);
  const auto small = MakeRun("R", 1, 1);
  auto stranger = MakeRun("R", 2, 1);
  stranger.values[0].feature = "STRANGER";
  other.Add(small);
  other.Add(stranger);
  const auto fourth = MakeRun("Q", 2, 4);
  logger.Add(fourth);
  runs = sender.Oldest(10);
  ASSERT_EQ(runs.size(), 3u);
  ExpectSameValues(runs[1].values, stranger.values);
  ExpectSameValues(runs[2].values, fourth.values);

  // Layouts left behind while runs still wait are dropped once they pile up.
  std::vector<std::string> delivered{runs[0].runUid, runs[1].runUid, runs[2].runUid};
  for (int i = 0; i < 12; ++i) {
    auto run = MakeRun("S", 1, i);
    run.values[0].nominal += i;
    logger.Add(run);
    delivered.push_back(run.runUid);
  }
  logger.Add(MakeRun("T", 1, 1));
  sender.Delivered(delivered);
  EXPECT_EQ(layouts(), 1);
  EXPECT_EQ(sender.Oldest(10).size(), 1u);
}

// The sender takes a run this process wrote from memory while the outbox holds it under the
// same place and identifier; a place another run has taken since is read from the outbox.
TEST(Outbox, ARunKnownInMemoryIsTakenFromThereOnlyWhileItWaits) {
  zephra::testing::TempDir dir;
  const std::string path = dir.File("outbox.db");
  store::Outbox logger(path, store::Outbox::Role::Logger);
  store::Outbox sender(path);
  const auto first = MakeRun("P", 3, 1), second = MakeRun("P", 3, 2);
  store::WrittenRun w1, w2;
  logger.Add(first, &w1);
  std::map<int64_t, store::WrittenRun> known;
  known[w1.seq] = w1;
  // Delivered by another process: the outbox is empty, and the next run gets the same place.
  store::Outbox other(path);
  store::RunBatch batch;
  other.Oldest(10, batch);
  other.Delivered(batch);
  logger.Add(second, &w2);
  ASSERT_EQ(w2.seq, w1.seq);
  sender.Oldest(10, batch, &known);
  ASSERT_EQ(batch.runs.size(), 1u);
  ExpectSameValues(batch.Expand(0).values, second.values);
  EXPECT_TRUE(known.empty());

  // Known and waiting: taken from memory (a mark set only there shows it), and let go.
  const double mark = 12345;
  std::memcpy(w2.measured.data() + 1, &mark, sizeof mark);  // the first value's measured, behind its head byte
  known[w2.seq] = w2;
  sender.Oldest(10, batch, &known);
  ASSERT_EQ(batch.runs.size(), 1u);
  EXPECT_EQ(batch.Expand(0).values[0].measured, 12345);
  EXPECT_EQ(batch.Expand(0).runUid, second.runUid);
  EXPECT_TRUE(known.empty());
}

// A delivery removes the runs of its batch and nothing else: not a run logged after the batch
// was taken, nor one that took the place of a run another process delivered meanwhile.
TEST(Outbox, ADeliveryRemovesOnlyTheRunsItDelivered) {
  struct Case {
    const char* name;
    // Between taking the batch (runs A, B, C) and its delivery: what another process and the
    // logger do, with the names of the runs that must still wait afterwards.
    std::function<void(store::Outbox& logger, store::Outbox& other, std::map<std::string, std::string>& uids)> meanwhile;
    std::vector<std::string> waiting;
  };
  const auto add = [](store::Outbox& logger, std::map<std::string, std::string>& uids, const std::string& name) {
    const auto run = MakeRun("P", 3, static_cast<int>(uids.size()));
    uids[name] = run.runUid;
    logger.Add(run);
  };
  const std::vector<Case> cases{
      {"nothing", [](auto&, auto&, auto&) {}, {}},
      {"a run logged", [&](auto& logger, auto&, auto& uids) { add(logger, uids, "D"); }, {"D"}},
      {"B and C delivered elsewhere, two runs logged into their places",
       [&](auto& logger, auto& other, auto& uids) {
         other.Delivered(std::vector<std::string>{uids["B"], uids["C"]});
         add(logger, uids, "D");
         add(logger, uids, "E");
       },
       {"D", "E"}},
      {"C delivered elsewhere, one run logged into its place",
       [&](auto& logger, auto& other, auto& uids) {
         other.Delivered(std::vector<std::string>{uids["C"]});
         add(logger, uids, "D");
       },
       {"D"}},
  };
  for (const auto& c : cases) {
    zephra::testing::TempDir dir;
    const std::string path = dir.File("outbox.db");
    store::Outbox logger(path, store::Outbox::Role::Logger);
    store::Outbox sender(path);
    store::Outbox other(path);
    std::map<std::string, std::string> uids;
    for (const char* name : {"A", "B", "C"}) add(logger, uids, name);
    store::RunBatch batch;
    sender.Oldest(10, batch);
    ASSERT_EQ(batch.runs.size(), 3u) << c.name;
    c.meanwhile(logger, other, uids);
    sender.Delivered(batch);
    std::vector<std::string> left;
    for (const auto& run : sender.Oldest(10)) {
      for (const auto& [name, uid] : uids) {
        if (uid == run.runUid) left.push_back(name);
      }
    }
    EXPECT_EQ(left, c.waiting) << c.name;
  }
}

// Delivered runs are not copied back from the write-ahead log into the file: once nothing waits,
// the file is rewritten to a few pages, and a logging handle goes on writing after it.
TEST(Outbox, DeliveredRunsLeaveTheFileSmallOnceNothingWaits) {
  zephra::testing::TempDir dir;
  const std::string path = dir.File("outbox.db");
  store::Outbox logger(path, store::Outbox::Role::Logger);
  store::Outbox sender(path);
  for (int i = 0; i < 400; ++i) logger.Add(MakeRun("P", 500, i));  // some 1,500 pages of log
  store::RunBatch batch;
  int delivered = 0;
  for (sender.Oldest(200, batch); !batch.Empty(); sender.Oldest(200, batch)) {
    delivered += static_cast<int>(batch.runs.size());
    sender.Delivered(batch);
  }
  EXPECT_EQ(delivered, 400);
  EXPECT_LE(CountOn(path, "PRAGMA page_count"), 10);
  EXPECT_LT(std::filesystem::file_size(path), 64u * 1024);
  const auto next = MakeRun("P", 500, 401);
  logger.Add(next);
  const auto runs = sender.Oldest(10);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].runUid, next.runUid);
  ExpectSameValues(runs[0].values, next.values);
}

// Two icons of two values; the second icon's Y was not measured (state empty).
std::unique_ptr<document::SlideShow> SmallShow() {
  auto show = std::make_unique<document::SlideShow>(document::kMonitorMessages);
  show->SetName("Small");
  auto slide = show->Slides().Add();
  for (int i = 0; i < 2; ++i) {
    auto icon = slide->Icons().Add();
    icon->SetFeatureName("CIR" + std::to_string(i));
    for (const char* axis : {"X", "Y"}) {
      auto value = icon->Values().Add();
      value->SetAxisLetter(axis);
      value->SetNominal(10.0 + i);
      value->SetPlusTol(0.1);
      value->SetMinusTol(0.1);
      value->SetMeasured(10.0 + i + 0.01);
      value->SetDeviation(0.01);
      value->SetTOLERANCE(i == 1 && axis[0] == 'Y' ? document::tolerance::Empty : document::tolerance::OK);
    }
  }
  return show;
}

TEST(Outbox, RunsAddedFromTheirShowCarryWhatTheShowReported) {
  zephra::testing::TempDir dir;
  const std::string path = dir.File("outbox.db");
  store::Outbox logger(path, store::Outbox::Role::Logger);
  store::Outbox sender(path);
  auto show = SmallShow();
  auto value = [&show](int icon, int v) { return show->Slides().Item(1)->Icons().Item(icon)->Values().Item(v); };
  std::vector<std::string> uids;
  // Each step changes the show, adds it and reads the run back beside what the show reports.
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"first run", [] {}},
      {"new measured values", [&] { value(1, 1)->SetMeasured(10.02); value(1, 2)->SetTOLERANCE(300); }},
      {"a nominal changed", [&] { value(2, 1)->SetNominal(11.5); }},
      {"a value measured now", [&] { value(2, 2)->SetTOLERANCE(document::tolerance::Error); }},
      {"and not measured again", [&] { value(2, 2)->SetTOLERANCE(document::tolerance::Empty); }},
      {"every run delivered before", [&] { sender.Delivered(uids); }},
  };
  for (const auto& [what, change] : steps) {
    change();
    store::PublishedRun run = MakeRun("P", 0, static_cast<int>(uids.size()));
    logger.AddShow(run, *show);
    uids.push_back(run.runUid);
    const auto runs = sender.Oldest(100);
    ASSERT_FALSE(runs.empty()) << what;
    ASSERT_EQ(runs.back().runUid, run.runUid) << what;
    ExpectSameValues(runs.back().values, store::ReportedValues(*show));
  }
}

TEST(Outbox, RunsWaitingInAnOutboxOfTheFirstFormAreStillDelivered) {
  zephra::testing::TempDir dir;
  const std::string path = dir.File("outbox.db");
  // The first form: no layouts, every value written out in full.
  store::PublishedValue v{"F 1", "X", 1.0, 0.1, 0.1, 1.05, 0.05000000000000004, 1};
  std::string blob;
  auto put = [&blob](const void* p, size_t n) { blob.append(static_cast<const char*>(p), n); };
  for (const std::string* text : {&v.feature, &v.axis}) {
    const auto n = static_cast<uint32_t>(text->size());
    put(&n, 4);
    put(text->data(), n);
  }
  for (double d : {v.nominal, v.plusTol, v.minusTol, v.measured, v.deviation}) put(&d, 8);
  put(&v.state, 4);
  std::string hex;
  for (unsigned char c : blob) {
    static const char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  ExecOn(path,
         "PRAGMA journal_mode=WAL;"
         "CREATE TABLE run (seq INTEGER PRIMARY KEY AUTOINCREMENT, run_uid TEXT NOT NULL UNIQUE, machine TEXT,"
         " host TEXT, part TEXT, show TEXT, started REAL, ended REAL, worst INTEGER, status TEXT,"
         " value_count INTEGER, run_values BLOB);"
         "CREATE TABLE state (key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
         "CREATE TABLE held (run_uid TEXT, machine TEXT, host TEXT, part TEXT, show TEXT, started REAL,"
         " ended REAL, worst INTEGER, status TEXT, value_count INTEGER, run_values BLOB, reason TEXT, held_at REAL);"
         "INSERT INTO run (run_uid, machine, host, part, show, started, ended, worst, status, value_count,"
         " run_values) VALUES ('old-run', 'CMM-1', 'h', 'P', 'P.zep', 46000.5, 46000.6, 1, 'OK', 1, X'" +
             hex + "');");
  store::Outbox outbox(path);
  const auto next = MakeRun("P", 2, 1);
  outbox.Add(next);
  const auto runs = outbox.Oldest(10);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].runUid, "old-run");
  ExpectSameValues(runs[0].values, {v});
  ExpectSameValues(runs[1].values, next.values);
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
