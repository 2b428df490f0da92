#include "node_pool.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

namespace zephra::document {

namespace {

// Blocks grow with the show read, from 64 KiB to 4 MiB, so a small show takes little memory and
// a large one few blocks.
constexpr size_t kFirstBlock = size_t{64} << 10;
constexpr size_t kLargestBlock = size_t{4} << 20;

thread_local std::shared_ptr<NodePool> tCurrent;
thread_local NodePool::Nodes* tNodes = nullptr;

// The nodes given back on this thread while a GiveBackTogether is open, all of one count.
struct HeldBack {
  int open = 0;
  NodePool::Nodes* nodes = nullptr;
  intptr_t count = 0;

  void Flush() {
    if (nodes) nodes->Release(count);
    nodes = nullptr;
    count = 0;
  }
};
thread_local HeldBack tHeldBack;

// Blocks of pools that have gone, kept for the next show read: fresh memory from the system
// costs a page fault per page, more than reading the nodes placed on it. At most kKeptBytes are
// kept.
constexpr size_t kKeptBytes = size_t{32} << 20;

struct KeptBlocks {
  std::mutex mutex;
  std::vector<std::pair<std::unique_ptr<std::byte[]>, size_t>> blocks;
  size_t bytes = 0;
};

KeptBlocks& Kept() {
  static KeptBlocks* kept = new KeptBlocks;  // never destroyed: pools may go after static destruction
  return *kept;
}

// A kept block of at least `size` bytes, or a new one; sets size to the block's size.
std::unique_ptr<std::byte[]> TakeBlock(size_t& size) {
  {
    KeptBlocks& kept = Kept();
    const std::lock_guard lock(kept.mutex);
    for (auto it = kept.blocks.begin(); it != kept.blocks.end(); ++it) {
      if (it->second >= size) {
        std::unique_ptr<std::byte[]> block = std::move(it->first);
        size = it->second;
        kept.bytes -= size;
        kept.blocks.erase(it);
        return block;
      }
    }
  }
  return std::unique_ptr<std::byte[]>(new std::byte[size]);  // uninitialised: every node sets its own
}

}  // namespace

NodePool::~NodePool() {
  KeptBlocks& kept = Kept();
  const std::lock_guard lock(kept.mutex);
  for (Block& block : blocks_) {
    if (kept.bytes + block.size > kKeptBytes) break;
    kept.bytes += block.size;
    kept.blocks.emplace_back(std::move(block.bytes), block.size);
  }
}

void* NodePool::AllocateInNewBlock(size_t bytes, size_t align) {
  size_t size = std::max(bytes + align, std::clamp(reserved_, kFirstBlock, kLargestBlock));
  blocks_.push_back({TakeBlock(size), size});
  reserved_ += size;
  next_ = blocks_.back().bytes.get();
  left_ = size;
  return Allocate(bytes, align);
}

NodePool::Scope::Scope(std::shared_ptr<NodePool> pool) : previous_(tCurrent), previousNodes_(tNodes) {
  Nodes* nodes = pool ? new Nodes(pool) : nullptr;
  tNodes = nodes;
  tCurrent = std::move(pool);
}

NodePool::Scope::~Scope() {
  if (tNodes) tNodes->Close();
  tNodes = previousNodes_;
  tCurrent = std::move(previous_);
}

const std::shared_ptr<NodePool>& NodePool::Current() { return tCurrent; }

NodePool::Nodes* NodePool::CurrentNodes() { return tNodes; }

void NodePool::GiveBack(Nodes* nodes) {
  HeldBack& held = tHeldBack;
  if (held.open == 0) {
    nodes->Release(1);
    return;
  }
  if (held.nodes != nodes) {
    held.Flush();
    held.nodes = nodes;
  }
  ++held.count;
}

NodePool::GiveBackTogether::GiveBackTogether() { ++tHeldBack.open; }

NodePool::GiveBackTogether::~GiveBackTogether() {
  HeldBack& held = tHeldBack;
  if (--held.open == 0) held.Flush();
}

}  // namespace zephra::document
