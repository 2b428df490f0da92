// The test run's throw-away PostgreSQL cluster: `pg_fixture start FILE` creates and starts it
// and writes its folder to FILE; `pg_fixture stop FILE` stops and removes it. When no server
// can be started, FILE says why ("unavailable: REASON") and the store tests skip with that
// reason; the fixture itself does not fail, so the rest of the suite runs.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "support/pg_cluster.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pg_fixture start|stop FILE\n";
    return 2;
  }
  const std::string what = argv[1];
  const std::string file = argv[2];
  if (what == "start") {
    zephra::testing::PgCluster cluster;
    std::ofstream out(file, std::ios::trunc);
    if (cluster.Create()) {
      out << cluster.Directory() << '\n';
      std::cout << "PostgreSQL test cluster in " << cluster.Directory() << '\n';
    } else {
      out << "unavailable: " << cluster.Error() << '\n';
      std::cout << "no PostgreSQL test cluster: " << cluster.Error() << '\n';
    }
    return 0;
  }
  if (what == "stop") {
    std::ifstream in(file);
    std::string dir;
    std::getline(in, dir);
    if (!dir.empty() && dir.rfind("unavailable:", 0) != 0) {
      zephra::testing::PgCluster cluster;
      cluster.Adopt(dir);
      cluster.Destroy();
    }
    std::filesystem::remove(file);
    return 0;
  }
  std::cerr << "usage: pg_fixture start|stop FILE\n";
  return 2;
}
