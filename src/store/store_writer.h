#pragma once
// Delivers runs to the result store: stations, parts and characteristics are created as they
// first appear, each run is inserted once by its identifier (a repeated delivery adds
// nothing), and the values of the new runs go in a few runs at a time, as binary arrays.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "published_run.h"

namespace zephra::store {

class PgConnection;

class StoreWriter {
 public:
  explicit StoreWriter(PgConnection& c);
  ~StoreWriter();
  // Delivers the runs in one transaction: all of them are in the store afterwards, or, when
  // this raises PgError, none of them was added by this call. Returns how many were new.
  int Deliver(const std::vector<PublishedRun>& runs);
  int Deliver(const RunBatch& batch);

 private:
  int StationId(const std::string& machine, const std::string& host);
  int PartId(const std::string& name);
  // The characteristic ids of a run's values, created as needed.
  const std::vector<int>& CharacteristicIds(int partId, const std::vector<PublishedValue>& values);

  PgConnection& c_;
  // Ids the store handed out; forgotten when a transaction fails, since what it created is
  // gone with it.
  std::map<std::pair<std::string, std::string>, int> stations_;
  std::map<std::string, int> parts_;
  std::map<std::tuple<int, std::string, std::string>, int> characteristics_;
  // The feature and axis names of each part's last delivered run, with their ids.
  struct Layout {
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<int> ids;
  };
  std::map<int, Layout> layouts_;
  // The runs whose values one statement takes: for shows of a few hundred values their arrays
  // stay within a few hundred kilobytes.
  static constexpr size_t kRunsPerStatement = 25;
  struct ValueArrays;
  std::unique_ptr<ValueArrays> arrays_;  // the statements' arrays, kept with their memory
};

// A text array literal for a parameter ("{\"a\",\"b\"}").
std::string ArrayLiteral(const std::vector<std::string>& items);

}  // namespace zephra::store
