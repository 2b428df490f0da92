#include "sender.h"

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "outbox.h"
#include "pg.h"
#include "store_writer.h"

namespace zephra::store {

std::string WithConnectTimeout(const std::string& conninfo) {
  if (conninfo.rfind("postgres://", 0) == 0 || conninfo.rfind("postgresql://", 0) == 0) return conninfo;
  if (conninfo.find("connect_timeout") != std::string::npos) return conninfo;
  return conninfo + " connect_timeout=5";
}

std::string WithoutPassword(const std::string& conninfo) {
  std::string out = conninfo;
  if (conninfo.rfind("postgres://", 0) == 0 || conninfo.rfind("postgresql://", 0) == 0) {
    // scheme://user:password@host...
    const size_t start = conninfo.find("://") + 3;
    const size_t at = conninfo.find('@', start);
    const size_t colon = conninfo.find(':', start);
    if (at != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    return out;
  }
  // keyword = value pairs; a value may be quoted with backslash escapes.
  size_t at = 0;
  while ((at = out.find("password", at)) != std::string::npos) {
    const bool wordStart = at == 0 || out[at - 1] == ' ' || out[at - 1] == '\t';
    size_t i = at + 8;
    while (i < out.size() && (out[i] == ' ' || out[i] == '\t')) ++i;
    if (!wordStart || i >= out.size() || out[i] != '=') {
      at += 8;
      continue;
    }
    ++i;
    while (i < out.size() && (out[i] == ' ' || out[i] == '\t')) ++i;
    size_t end = i;
    if (end < out.size() && out[end] == '\'') {
      for (++end; end < out.size() && out[end] != '\''; ++end) {
        if (out[end] == '\\') ++end;
      }
      if (end < out.size()) ++end;
    } else {
      while (end < out.size() && out[end] != ' ' && out[end] != '\t') ++end;
    }
    out.replace(i, end - i, "***");
    at = i + 3;
  }
  return out;
}

namespace {

// Sends the outbox through an open writer; the connection is the caller's. COLLECT, when
// given, brings the runs this process wrote and still knows into KNOWN before each batch.
SendResult SendWith(Outbox& outbox, StoreWriter& writer, int limit, RunBatch& runs,
                    std::map<int64_t, WrittenRun>* known = nullptr,
                    const std::function<void(std::map<int64_t, WrittenRun>&)>& collect = nullptr) {
  SendResult result;
  for (;;) {
    if (known && collect) collect(*known);
    outbox.Oldest(limit, runs, known);
    if (runs.Empty()) return result;
    writer.Deliver(runs);
    // Removed only once the store has committed them: a crash between the two sends them again,
    // and the store keeps the first.
    outbox.Delivered(runs);
    result.delivered += static_cast<int>(runs.runs.size());
  }
}

}  // namespace

SendResult SendOutbox(const std::string& outboxPath, const std::string& conninfo, int batch) {
  Outbox outbox(outboxPath);
  SendResult result;
  try {
    PgConnection c(WithConnectTimeout(conninfo));
    StoreWriter writer(c);
    RunBatch runs;
    result = SendWith(outbox, writer, batch, runs);
  } catch (const PgError& e) {
    result.reached = false;
    result.error = e.what();
    outbox.RecordError(result.error);
  }
  return result;
}

OutboxSender::OutboxSender(std::string outboxPath, std::string conninfo)
    : outboxPath_(std::move(outboxPath)), conninfo_(WithConnectTimeout(conninfo)), thread_([this] { Loop(); }) {}

OutboxSender::~OutboxSender() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void OutboxSender::Wake() {
  bool listening = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = true;
    empty_ = false;
    lastWake_ = std::chrono::steady_clock::now();
    listening = listening_;
  }
  if (listening) wake_.notify_all();
}

void OutboxSender::Hand(WrittenRun run) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handedValues_ += run.layout ? run.layout->size() : 0;
    const int64_t seq = run.seq;
    handed_.insert_or_assign(seq, std::move(run));
    KeepWithinBounds(handed_, handedValues_);
  }
  Wake();
}

void OutboxSender::KeepWithinBounds(std::map<int64_t, WrittenRun>& runs, size_t& values) {
  // The oldest go first; they wait in the outbox all the same.
  while (values > kKeptValues && !runs.empty()) {
    const auto& layout = runs.begin()->second.layout;
    values -= std::min(values, layout ? layout->size() : size_t{0});
    runs.erase(runs.begin());
  }
}

void OutboxSender::WakeNow() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = true;
    empty_ = false;
    hurry_ = true;
  }
  wake_.notify_all();
}

bool OutboxSender::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Only an attempt begun after this call has seen every run added before it.
  const uint64_t after = started_;
  idle_.wait_for(lock, timeout, [&] { return (empty_ && !pending_) || lastFailure_ > after; });
  return empty_ && !pending_;
}

void OutboxSender::Loop() {
  // Named, so that a look at the station's threads tells the sender apart.
  pthread_setname_np(pthread_self(), "outbox-sender");
  std::unique_ptr<Outbox> outbox;
  std::unique_ptr<PgConnection> connection;
  std::unique_ptr<StoreWriter> writer;
  RunBatch batch;  // kept from one batch to the next, with its memory
  std::map<int64_t, WrittenRun> known;  // runs handed over, taken by the sender
  size_t knownValues = 0;
  auto collect = [&](std::map<int64_t, WrittenRun>& into) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [seq, run] : handed_) into.insert_or_assign(seq, std::move(run));
    handed_.clear();
    handedValues_ = 0;
    knownValues = 0;
    for (const auto& [seq, run] : into) knownValues += run.layout ? run.layout->size() : 0;
    KeepWithinBounds(into, knownValues);
  };
  auto backoff = std::chrono::milliseconds(250);
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      listening_ = true;
      wake_.wait(lock, [&] { return stop_ || pending_; });
      listening_ = false;
      if (stop_) return;
      // Runs logged in quick succession go in one batch, and the sender keeps out of the way
      // of the step that logs the next one: it waits for half a second without a new run, at
      // most ten seconds.
      const auto latest = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      for (;;) {
        const auto until = std::min(lastWake_ + std::chrono::milliseconds(500), latest);
        if (stop_ || hurry_ || std::chrono::steady_clock::now() >= until) break;
        wake_.wait_until(lock, until, [&] { return stop_ || hurry_; });
      }
      if (stop_) return;
      hurry_ = false;
      pending_ = false;
      ++started_;
    }
    bool failed = false;
    bool empty = false;
    try {
      if (!outbox) outbox = std::make_unique<Outbox>(outboxPath_);
      if (!connection || !connection->Healthy()) {
        writer.reset();
        connection.reset();
        connection = std::make_unique<PgConnection>(conninfo_);
        writer = std::make_unique<StoreWriter>(*connection);
      }
      SendWith(*outbox, *writer, kBatchRuns, batch, &known, collect);
      empty = outbox->Count() == 0;
      backoff = std::chrono::milliseconds(250);
    } catch (const std::exception& e) {
      failed = true;
      writer.reset();
      connection.reset();
      try {
        if (outbox) outbox->RecordError(e.what());
      } catch (const std::exception&) {
      }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (failed) lastFailure_ = started_;
    empty_ = empty && !pending_;
    idle_.notify_all();
    if (failed) {
      // Tries again after a pause that grows to half a minute, or at once when a run arrives.
      listening_ = true;
      wake_.wait_for(lock, backoff, [&] { return stop_ || pending_; });
      listening_ = false;
      if (stop_) return;
      pending_ = true;
      backoff = std::min(backoff * 2, std::chrono::milliseconds(30000));
    }
  }
}

}  // namespace zephra::store
