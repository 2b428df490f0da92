// zephra store and the publishing of `zephra run --history`: two stations logging the sample
// part, the store's statistics beside those of their history folders, and an outbox that waits
// for a store that cannot be reached.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "common/number_text.h"
#include "common/paths.h"
#include "document/history.h"
#include "document/statistics.h"
#include "run_tool.h"
#include "store/pg.h"
#include "store_fixture.h"
#include "support/temp_home.h"

using namespace zephra;
using zephra::testing::RunTool;
using zephra::testing::StoreTest;
using zephra::testing::TempDir;

namespace {

std::string Samples() { return common::ResourceDirectory() + "/samples"; }

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream cellsIn(line);
    while (std::getline(cellsIn, cell, ',')) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

class ToolStore : public StoreTest {
 protected:
  // A station: its own data home, machine and history folder.
  struct Station {
    TempDir home;
    TempDir history;
  };

  void Configure(Station& s, const std::string& machine, const std::string& conninfo) {
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"VRDMachine", machine}, {"ResultStore", conninfo}, {"DefaultSlideDirectory", Samples()}}) {
      ASSERT_EQ(RunTool({"reg", "set", "USER_ZEP", name, value}, s.home.Path()).exitCode, 0);
    }
  }
  zephra::testing::ToolResult RunStation(Station& s, const std::string& seed) {
    return RunTool({"run", Samples() + "/bracket.prg", "--slideshow", Samples() + "/bracket-a.zep", "--history",
                    s.history.Path(), "--runs", "2", "--max", "30", "--seed", seed},
                   s.home.Path());
  }
};

TEST_F(ToolStore, StatisticsAcrossStationsEqualThoseOfTheirHistories) {
  ASSERT_EQ(RunTool({"store", "init", Conninfo()}).exitCode, 0);
  Station a, b;
  Configure(a, "CMM-A", Conninfo());
  Configure(b, "CMM-B", Conninfo());
  for (auto [station, seed] : {std::pair{&a, "5"}, std::pair{&b, "9"}}) {
    const auto r = RunStation(*station, seed);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("result store"), std::string::npos) << r.err;
  }

  // One station's runs in the store: the very table its history gives.
  for (auto [station, name] : {std::pair{&a, "CMM-A"}, std::pair{&b, "CMM-B"}}) {
    const auto fromHistory = RunTool({"history", station->history.Path(), "--stats", "--csv"});
    const auto fromStore = RunTool({"store", "stats", "BRACKET-7", "--station", name, "--csv"}, a.home.Path());
    ASSERT_EQ(fromStore.exitCode, 0) << fromStore.err;
    EXPECT_EQ(fromStore.out, fromHistory.out) << name;
  }

  // Every station: the samples of both folders, in the order the runs ended (station A ran
  // first), through the same statistics.
  std::map<std::string, document::Characteristic> merged;
  for (Station* station : {&a, &b}) {
    document::ZEPHistory history;
    int16_t max = 30;
    ASSERT_TRUE(history.Initialize({}, station->history.Path(), "", max));
    for (const auto& c : document::CollectHistoryValues(history).characteristics) {
      auto& into = merged[c.Key()];
      into.feature = c.feature;
      into.axis = c.axis;
      into.samples.insert(into.samples.end(), c.samples.begin(), c.samples.end());
    }
  }
  const auto all = RunTool({"store", "stats", "BRACKET-7", "--csv"}, b.home.Path());
  ASSERT_EQ(all.exitCode, 0) << all.err;
  const auto rows = CsvRows(all.out);
  ASSERT_EQ(rows.size(), merged.size() + 1);
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_TRUE(merged.count(rows[i][0])) << rows[i][0];
    const auto s = document::ComputeStatistics(merged[rows[i][0]]);
    EXPECT_EQ(rows[i][1], std::to_string(s.count));
    EXPECT_EQ(s.count, 4) << rows[i][0];
    const std::vector<std::pair<size_t, double>> numbers = {{2, s.mean}, {3, s.sigma}, {13, s.movingRange}, {11, s.cp}, {12, s.cpk}};
    for (const auto& [column, expected] : numbers) {
      if (std::isnan(expected)) {
        EXPECT_EQ(rows[i][column], "") << rows[i][0] << " column " << column;
      } else {
        EXPECT_EQ(rows[i][column], common::FormatDouble(expected)) << rows[i][0] << " column " << column;
      }
    }
  }

  // The export across stations holds every run's values.
  TempDir out;
  ASSERT_EQ(RunTool({"store", "export", "BRACKET-7", "csv", out.File("all.csv")}, a.home.Path()).exitCode, 0);
  size_t samples = 0;
  for (const auto& [key, c] : merged) samples += c.samples.size();
  EXPECT_EQ(CsvRows(zephra::testing::ReadAll(out.File("all.csv"))).size(), samples + 1);
}

TEST_F(ToolStore, OutboxWaitsForAStoreThatCannotBeReached) {
  ASSERT_EQ(RunTool({"store", "init", Conninfo()}).exitCode, 0);
  Station s;
  Configure(s, "CMM-W", "host=" + s.home.Path() + "/no-server user=zephra dbname=none");
  const auto run = RunStation(s, "3");
  EXPECT_EQ(run.exitCode, 0) << run.err;  // the operator's runs are logged all the same
  EXPECT_NE(run.err.find("runs wait in the outbox"), std::string::npos) << run.err;
  EXPECT_EQ(RunTool({"store", "send"}, s.home.Path()).exitCode, 1);
  auto status = RunTool({"store", "status"}, s.home.Path());
  EXPECT_NE(status.out.find("waiting: 4\n"), std::string::npos) << status.out;
  EXPECT_EQ(status.out.find("last error: none"), std::string::npos) << status.out;

  // The store comes within reach: the waiting runs go, once.
  ASSERT_EQ(RunTool({"reg", "set", "USER_ZEP", "ResultStore", Conninfo()}, s.home.Path()).exitCode, 0);
  const auto sent = RunTool({"store", "send"}, s.home.Path());
  EXPECT_EQ(sent.exitCode, 0) << sent.err;
  EXPECT_EQ(sent.out, "4 runs delivered\n");
  EXPECT_EQ(RunTool({"store", "send"}, s.home.Path()).out, "0 runs delivered\n");
  status = RunTool({"store", "status"}, s.home.Path());
  EXPECT_NE(status.out.find("waiting: 0\n"), std::string::npos) << status.out;
  EXPECT_NE(status.out.find("last error: none"), std::string::npos) << status.out;

  // The folder pushed afterwards (the history named with a closing separator, as the monitor
  // names it) holds only runs the store has: none is added twice.
  const auto push = RunTool({"store", "push", s.history.Path() + "/", "--part", "PUSHED"}, s.home.Path());
  EXPECT_EQ(push.out, "0 of 4 runs added\n") << push.err;

  // A station that logged without the store pushes its folder once the store is on: its runs
  // arrive, and a second push adds none.
  Station later;
  Configure(later, "CMM-P", "");
  ASSERT_EQ(RunStation(later, "7").exitCode, 0);
  ASSERT_EQ(RunTool({"reg", "set", "USER_ZEP", "ResultStore", Conninfo()}, later.home.Path()).exitCode, 0);
  EXPECT_EQ(RunTool({"store", "push", later.history.Path()}, later.home.Path()).out, "4 of 4 runs added\n");
  EXPECT_EQ(RunTool({"store", "push", later.history.Path()}, later.home.Path()).out, "0 of 4 runs added\n");
  store::PgConnection c(Conninfo());
  EXPECT_EQ(c.Exec("SELECT count(*) FROM run").Integer(0, 0), 8);
}

}  // namespace
