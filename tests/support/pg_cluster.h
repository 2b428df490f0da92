#pragma once
// A throw-away PostgreSQL cluster for tests and benchmarks: initdb into a temporary folder,
// the server listening only on a Unix socket in that folder, stopped and removed at the end.
// The server refuses to run as root, so as root it runs as the "postgres" system user, which
// then owns the folder.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zephra::testing {

class PgCluster {
 public:
  // The folder of initdb, pg_ctl and postgres: ZEPHRA_PG_BINDIR, else the newest
  // /usr/lib/postgresql/N/bin, else the one of initdb on PATH; empty when there is none.
  static std::string FindBinaries() {
    namespace fs = std::filesystem;
    if (const char* dir = std::getenv("ZEPHRA_PG_BINDIR"); dir && fs::exists(fs::path(dir) / "initdb")) return dir;
    std::string best;
    int bestVersion = -1;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
      const std::string name = entry.path().filename().string();
      const int version = std::atoi(name.c_str());
      if (version > bestVersion && fs::exists(entry.path() / "bin" / "initdb")) {
        bestVersion = version;
        best = (entry.path() / "bin").string();
      }
    }
    if (!best.empty()) return best;
    if (const char* path = std::getenv("PATH")) {
      std::string all = path;
      size_t start = 0;
      while (start <= all.size()) {
        const size_t end = all.find(':', start);
        const std::string dir = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && fs::exists(fs::path(dir) / "initdb") && fs::exists(fs::path(dir) / "pg_ctl")) return dir;
        if (end == std::string::npos) break;
        start = end + 1;
      }
    }
    return "";
  }

  // Creates and starts a cluster in a new folder under `parent` (the temporary directory when
  // empty). A server of low priority gets only the processor time the programs measured beside
  // it leave, as if it ran on a machine of its own. On failure Error() tells why and nothing is
  // left behind.
  bool Create(bool durable = false, const std::string& parent = "", bool lowPriority = false) {
    nice_ = lowPriority ? "nice -n 19 " : "";
    bin_ = FindBinaries();
    if (bin_.empty()) return Fail("no PostgreSQL server found (initdb, pg_ctl; install the postgresql package)");
    const std::filesystem::path base = parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
    std::string pattern = (base / "zephra-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return Fail("cannot make a temporary folder");
    dir_ = pattern;
    if (::geteuid() == 0) {
      // initdb refuses root: the cluster belongs to the postgres system user.
      const passwd* pw = ::getpwnam("postgres");
      if (!pw) return Fail("running as root and there is no 'postgres' user to run the server as");
      if (::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) return Fail("cannot hand the folder to 'postgres'");
      as_ = "runuser -u postgres -- ";
    }
    ::chmod(dir_.c_str(), 0755);
    durable_ = durable;
    if (!Run(as_ + Quote(bin_ + "/initdb") + " -D " + Quote(dir_ + "/data") +
             " -A trust -U zephra -E UTF8 --no-locale --no-sync > " + Quote(dir_ + "/initdb.log") + " 2>&1")) {
      return Fail("initdb failed: " + ReadText(dir_ + "/initdb.log"));
    }
    if (!Start()) return false;
    return true;
  }

  // Starts the server of a created cluster (again), waiting until it takes connections.
  bool Start() {
    const std::string options = "-c listen_addresses='' -k " + dir_ + " -c max_connections=40" +
                                (durable_ ? "" : " -c fsync=off -c synchronous_commit=off -c full_page_writes=off");
    if (!Run(nice_ + as_ + Quote(bin_ + "/pg_ctl") + " -D " + Quote(dir_ + "/data") + " -l " + Quote(dir_ + "/server.log") +
             " -o " + Quote(options) + " -w -t 60 start > /dev/null 2>&1")) {
      return Fail("the server did not start: " + ReadText(dir_ + "/server.log"));
    }
    return true;
  }

  // Stops the server at once (the fast shutdown: connections are cut, the data stays).
  bool Stop() {
    if (dir_.empty()) return false;
    return Run(as_ + Quote(bin_ + "/pg_ctl") + " -D " + Quote(dir_ + "/data") + " -m fast -w stop > /dev/null 2>&1");
  }

  // Stops the server and removes the folder.
  void Destroy() {
    if (dir_.empty()) return;
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
  }

  // Adopts a cluster created by another process (the test fixture's), by its folder.
  void Adopt(const std::string& dir) {
    dir_ = dir;
    bin_ = FindBinaries();
    if (::geteuid() == 0) as_ = "runuser -u postgres -- ";
  }

  // A connection string for a database of the cluster.
  std::string Conninfo(const std::string& database = "postgres") const {
    return "host=" + dir_ + " user=zephra dbname=" + database;
  }
  const std::string& Directory() const { return dir_; }
  const std::string& Error() const { return error_; }

 private:
  static std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }
  static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
  }
  bool Fail(const std::string& why) {
    error_ = why;
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
      dir_.clear();
    }
    return false;
  }

  std::string bin_;
  std::string dir_;
  std::string as_;
  std::string nice_;
  std::string error_;
  bool durable_ = false;
};

}  // namespace zephra::testing
