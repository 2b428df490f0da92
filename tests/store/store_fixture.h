#pragma once
// Store tests run against the test run's throw-away cluster (pg_fixture): each test gets a
// database of its own, dropped afterwards. Without a cluster the test is skipped, saying why.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>

#include "store/pg.h"
#include "support/pg_cluster.h"

namespace zephra::testing {

// The cluster's folder, or the reason there is none.
inline std::string ClusterFolder(std::string& reason) {
  const char* file = std::getenv("ZEPHRA_TEST_PG_FILE");
  if (!file) {
    reason = "ZEPHRA_TEST_PG_FILE is not set (run the store tests through ctest, which starts the server)";
    return "";
  }
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  if (line.empty()) {
    reason = std::string("the test cluster was not started (") + file + " is missing)";
    return "";
  }
  if (line.rfind("unavailable: ", 0) == 0) {
    reason = "no PostgreSQL server for the store tests: " + line.substr(13);
    return "";
  }
  return line;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    folder_ = ClusterFolder(reason);
    if (folder_.empty()) GTEST_SKIP() << reason;
    static std::atomic<int> counter{0};
    database_ = "t_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    store::PgConnection admin(AdminConninfo());
    admin.Exec("CREATE DATABASE " + database_);
  }
  void TearDown() override {
    if (database_.empty()) return;
    try {
      store::PgConnection admin(AdminConninfo());
      admin.Exec("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    } catch (const store::PgError&) {
    }
  }
  std::string AdminConninfo() const { return "host=" + folder_ + " user=zephra dbname=postgres"; }
  std::string Conninfo() const { return "host=" + folder_ + " user=zephra dbname=" + database_; }

  std::string folder_;
  std::string database_;
};

}  // namespace zephra::testing
