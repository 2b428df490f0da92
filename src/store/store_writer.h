#pragma once
// Delivers runs to the result store: stations, parts and characteristics are created as they
// first appear, each run is inserted once by its identifier (a repeated delivery adds
// nothing), and the values of the new runs of a batch go in with one binary COPY.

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
  explicit StoreWriter(PgConnection& c) : c_(c) {}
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
  // The rows of a copy go out through this buffer, made once.
  static constexpr size_t kChunkBytes = 64 * 1024;
  std::unique_ptr<char[]> chunk_;
};

// A text array literal for a parameter ("{\"a\",\"b\"}").
std::string ArrayLiteral(const std::vector<std::string>& items);

}  // namespace zephra::store
