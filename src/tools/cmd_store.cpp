// zephra store: the plant-wide result store. Creates and migrates its schema, publishes a
// history folder, delivers the station's outbox, tells how the outbox stands, and gives the
// statistics and exports of a part across every station.

#include <climits>
#include <filesystem>
#include <iostream>

#include "cli.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "document/history.h"
#include "document/history_export.h"
#include "document/message_profile.h"
#include "document/slide_show.h"
#include "stats_table.h"
#include "store/outbox.h"
#include "store/pg.h"
#include "store/publisher.h"
#include "store/schema.h"
#include "store/sender.h"
#include "store/store_query.h"
#include "store/store_writer.h"

namespace zephra::tools {
namespace {

// The store of the settings; exit 1 with a word when there is none.
std::string ConfiguredStore() {
  // An empty setting means no store is configured. The error names the setting to set, and the
  // tool exits 1.
  const std::string conninfo = store::ResultStoreSetting();
  if (conninfo.empty()) {
    throw std::runtime_error(std::string("no result store is configured (USER_ZEP\\") + store::kResultStoreSetting + ")");
  }
  return conninfo;
}

int Init(Arguments& args) {
  if (args.size() != 1) throw UsageError("store init takes CONN");
  // MigrateSchema returns the version found before it ran: 0 when there was no schema, and
  // kSchemaVersion when nothing was changed. For example, 0 prints "created", and an older number
  // prints "N migrated to" the current version.
  store::PgConnection c(store::WithConnectTimeout(args[0]));
  const int before = store::MigrateSchema(c);
  if (before == store::kSchemaVersion) {
    std::cout << "schema version " << store::kSchemaVersion << ", up to date\n";
  } else if (before == 0) {
    std::cout << "schema version " << store::kSchemaVersion << " created\n";
  } else {
    std::cout << "schema version " << before << " migrated to " << store::kSchemaVersion << '\n';
  }
  return 0;
}

int Push(Arguments& args) {
  const auto partOption = TakeOption(args, "--part");
  RefuseUnknownOptions(args);
  DropEndOfOptions(args);
  if (args.size() != 1) throw UsageError("store push takes DIR");
  const std::string conninfo = ConfiguredStore();
  document::ZEPHistory history;
  // Passed to Initialize together with the folder.
  int16_t max = document::kDefaultHistoryMax;
  // Normalized so that the comparison with the folders of the station's history list below has a
  // stable form.
  const std::string folder = std::filesystem::absolute(args[0]).lexically_normal().string();
  // A folder that cannot be opened as a history throws the error the history recorded.
  if (!history.Initialize({}, folder, "", max)) throw *history.LastError();
  // The part the live monitor publishes the folder's runs under: the title the station's history
  // list gives the folder.
  std::string title;
  document::ZEPHistoryCollection listed;
  // When several listed histories match the folder, the last match gives the title. With no match
  // the title stays empty and is passed to PartOfRun as such.
  if (listed.Initialize({})) {
    for (const auto& h : listed) {
      if (common::SameFile(h->Directory(), folder)) title = h->Title();
    }
  }

  const std::string machine = store::StationMachine();
  const std::string host = store::HostName();
  store::PgConnection c(store::WithConnectTimeout(conninfo));
  // Brought up to date before writing, so pushing into a database without the tables, or with an
  // older schema, still works.
  store::MigrateSchema(c);
  store::StoreWriter writer(c);
  // Delivered 50 runs at a time, so a long history never sits in memory whole.
  std::vector<store::PublishedRun> runs;
  int added = 0;
  int read = 0;
  int skipped = 0;
  const auto& logs = history.HistoryLogs();
  // Log items are numbered from 1 and are taken from the last to the first.
  for (int32_t i = logs.Count(); i >= 1; --i) {
    const auto& log = *logs.Item(i);
    const std::string file = log.RunFile(history.Directory());
    document::SlideShow show(document::kMonitorMessages);
    // A run file that fails to load, with either error type, is counted as skipped and left out.
    // The remaining runs are still published.
    try {
      show.LoadFromFile(file);
    } catch (const common::AutomationError& e) {
      std::cerr << "warning: run file skipped: " << file << ": " << e.Description() << '\n';
      ++skipped;
      continue;
    } catch (const std::exception& e) {
      std::cerr << "warning: run file skipped: " << file << ": " << e.what() << '\n';
      ++skipped;
      continue;
    }
    store::PublishedRun run;
    // The identifier the run got when it was logged: pushing the folder again, or pushing runs
    // the station published as it logged them, adds nothing.
    run.runUid = store::LoggedRunUid(machine, host, history.Directory(), log.ID(), log.Timestamp());
    run.machine = machine;
    run.host = host;
    run.show = show.Name();
    run.part = partOption ? *partOption : store::PartOfRun(title, "", show.Name());
    // A log entry carries one timestamp, so it stands for both the start and the end of the run.
    run.started = log.Timestamp();
    run.ended = log.Timestamp();
    run.worst = log.TOLERANCE();
    run.status = log.Status();
    run.values = store::ReportedValues(show);
    runs.push_back(std::move(run));
    ++read;
    // Deliver returns how many runs were actually added. Runs already in the store are not
    // counted. The call after the loop sends the rest, which may be none.
    if (runs.size() == 50) {
      added += writer.Deliver(runs);
      runs.clear();
    }
  }
  added += writer.Deliver(runs);
  // For example, 120 runs read, of which 20 were already in the store, prints "100 of 120 runs
  // added".
  std::cout << added << " of " << read << " runs added";
  if (skipped) std::cout << ", " << skipped << " run files skipped";
  std::cout << '\n';
  // Any skipped file makes the exit code 1, even when every run that was read was added.
  return skipped ? 1 : 0;
}

int Send(Arguments& args) {
  if (!args.empty()) throw UsageError("store send takes no arguments");
  // The delivered count is printed even when the store could not be reached, since part of the
  // outbox may have gone out before that.
  const auto result = store::SendOutbox(store::Outbox::DefaultPath(), ConfiguredStore());
  std::cout << result.delivered << " runs delivered\n";
  if (!result.reached) {
    std::cerr << "error: the result store cannot be reached: " << result.error << '\n';
    return 1;
  }
  return 0;
}

int Status(Arguments& args) {
  if (!args.empty()) throw UsageError("store status takes no arguments");
  // Status reads only the setting and the local outbox. It never connects, so it also works with
  // no store configured.
  const std::string conninfo = store::ResultStoreSetting();
  store::Outbox outbox(store::Outbox::DefaultPath());
  const store::OutboxStatus s = outbox.Status();
  std::cout << "store: " << (conninfo.empty() ? std::string("not configured") : store::WithoutPassword(conninfo))
            << '\n';
  std::cout << "waiting: " << s.waiting << '\n';
  if (s.held > 0) std::cout << "held (unreadable, kept in the outbox): " << s.held << '\n';
  std::cout << "delivered: " << s.delivered << '\n';
  std::cout << "last delivery: " << (s.lastDelivery ? common::FormatDateTime(*s.lastDelivery) : "never") << '\n';
  std::cout << "last error: "
            << (s.lastError.empty() ? std::string("none")
                                    : s.lastError + " (" + common::FormatDateTime(s.lastErrorTime.value_or(0)) + ")")
            << '\n';
  return 0;
}

document::HistoryValues ReadPart(const std::string& part, int32_t last, const std::string& station) {
  store::PgConnection c(store::WithConnectTimeout(ConfiguredStore()));
  // Reading requires exactly the current schema. No migration happens here, and any other version,
  // 0 included, points the user to init.
  if (const int version = store::SchemaVersion(c); version != store::kSchemaVersion) {
    throw std::runtime_error("the result store has schema version " + std::to_string(version) + ", not " +
                             std::to_string(store::kSchemaVersion) + " (zephra store init)");
  }
  return store::ReadPartValues(c, part, last, station);
}

int Stats(Arguments& args) {
  const auto lastOption = TakeOption(args, "--last");
  const auto stationOption = TakeOption(args, "--station");
  const bool csv = TakeFlag(args, "--csv");
  RefuseUnknownOptions(args);
  DropEndOfOptions(args);
  if (args.size() != 1) throw UsageError("store stats takes PART");
  // Absent, this is 0 and is passed on as is. Given, it must be at least 1.
  const auto last = static_cast<int32_t>(WholeNumberOption(lastOption, "--last", 0, 1, INT32_MAX));
  return PrintStatistics(ReadPart(args[0], last, stationOption.value_or("")), csv);
}

int Export(Arguments& args) {
  const auto lastOption = TakeOption(args, "--last");
  const auto stationOption = TakeOption(args, "--station");
  RefuseUnknownOptions(args);
  DropEndOfOptions(args);
  if (args.size() != 3) throw UsageError("store export takes PART, csv or dfq, and OUT");
  // The format is checked before the store is contacted, so a wrong word fails without a
  // connection.
  if (args[1] != "csv" && args[1] != "dfq") throw UsageError("store export takes csv or dfq, not '" + args[1] + "'");
  const auto last = static_cast<int32_t>(WholeNumberOption(lastOption, "--last", 0, 1, INT32_MAX));
  const auto values = ReadPart(args[0], last, stationOption.value_or(""));
  common::WriteFileAtomically(args[2], args[1] == "csv" ? document::HistoryCsv(values) : document::HistoryDfq(values));
  return 0;
}

int RunStore(Arguments& args) {
  ApplyLanguageOption(args);
  if (args.empty()) throw UsageError("store takes init, push, send, status, stats or export");
  const std::string what = args[0];
  // The subcommand is removed, so each handler sees only its own arguments and options.
  args.erase(args.begin());
  try {
    if (what == "init") return Init(args);
    if (what == "push") return Push(args);
    if (what == "send") return Send(args);
    if (what == "status") return Status(args);
    if (what == "stats") return Stats(args);
    if (what == "export") return Export(args);
  } catch (const store::PgError& e) {
    std::cerr << "error: result store: " << e.what() << '\n';
    return 1;
  }
  // Reached only when no subcommand matched.
  throw UsageError("unknown store command '" + what + "'");
}

const CommandRegistrar registrar(
    "store", "publish runs to the plant-wide result store and analyse every station's runs",
    "usage: zephra store init CONN\n"
    "       zephra store push DIR [--part NAME]\n"
    "       zephra store send\n"
    "       zephra store status\n"
    "       zephra store stats PART [--last N] [--csv] [--station NAME]\n"
    "       zephra store export PART csv|dfq OUT [--last N] [--station NAME]\n\n"
    "The result store is a PostgreSQL database where every station's runs meet. A station\n"
    "publishes to the store named by the connection string in USER_ZEP\\ResultStore (empty: no\n"
    "store): every run the live monitor or `zephra run --history` logs is also written to the\n"
    "outbox ResultOutbox.db in the data home and delivered from there in the background; runs\n"
    "wait there while the server cannot be reached. Each run carries an identifier made at the\n"
    "station, so a delivery that is repeated adds nothing.\n\n"
    "init CONN     creates the store's tables in the database CONN (a libpq connection string,\n"
    "              \"host=HOST dbname=DB user=USER\") or brings an older schema up to date.\n"
    "push DIR      publishes every readable run of the history folder DIR to the store, as runs\n"
    "              of this station and of the part NAME (else the folder's title in the\n"
    "              station's history list, else their show's name); a run the store holds\n"
    "              already (pushed before, or published when it was logged) is not added\n"
    "              again. Exit 1 when a run file was skipped.\n"
    "send          delivers what waits in the outbox now; exit 1 when the store cannot be\n"
    "              reached.\n"
    "status        the store configured (its password hidden), the runs waiting in the outbox,\n"
    "              the runs held there because they cannot be read back, the runs delivered,\n"
    "              the last delivery and the last error.\n"
    "stats PART    the process statistics of every characteristic of PART over the runs of every\n"
    "              station (--station NAME: of one station, by its machine, host or\n"
    "              MACHINE@HOST), oldest to newest by the time they ended: the columns of\n"
    "              `zephra history --stats`; --last N the N newest runs, --csv as CSV.\n"
    "export PART   the values of those runs written to OUT as `zephra history --export` writes\n"
    "              them (csv or dfq); RunID is the store's run number.\n\n"
    "Errors of the store print 'error: result store: TEXT' and exit 1.\n",
    RunStore);

}  // namespace
}  // namespace zephra::tools
