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
  std::vector<std::pair<std::byte*, size_t>> blocks;
  size_t bytes = 0;
};

KeptBlocks& Kept() {
  static KeptBlocks* kept = new KeptBlocks;  // never destroyed: pools may go after static destruction
  return *kept;
}

}  // namespace

void NodePool::FreeBlock::operator()(std::byte* p) const { ::operator delete(p, std::align_val_t{kSegment}); }

NodePool::BlockBytes NodePool::TakeBlock(size_t& size) {
  {
    KeptBlocks& kept = Kept();
    const std::lock_guard lock(kept.mutex);
    for (auto it = kept.blocks.begin(); it != kept.blocks.end(); ++it) {
      if (it->second >= size) {
        BlockBytes block(it->first);
        size = it->second;
        kept.bytes -= size;
        kept.blocks.erase(it);
        return block;
      }
    }
  }
  // Uninitialised: every node sets its own.
  return BlockBytes(static_cast<std::byte*>(::operator new(size, std::align_val_t{kSegment})));
}

NodePool::~NodePool() {
  KeptBlocks& kept = Kept();
  const std::lock_guard lock(kept.mutex);
  for (Block& block : blocks_) {
    if (kept.bytes + block.size > kKeptBytes) break;
    kept.bytes += block.size;
    kept.blocks.emplace_back(block.bytes.release(), block.size);
  }
}

void* NodePool::AllocateSlow(size_t bytes, size_t align, Nodes* nodes) {
  if (bytes + align > kSegment - kSegmentHead) {
    // A large list: a block of its own; the current segment goes on.
    size_t size = (bytes + align + kSegment - 1) & ~(kSegment - 1);
    blocks_.push_back({TakeBlock(size), size});
    reserved_ += size;
    return blocks_.back().bytes.get();  // aligned to the segment
  }
  // The next segment of the block, or the first of a new block.
  std::byte* segment;
  if (next_ != nullptr && blockEnd_ - (next_ + left_) >= static_cast<ptrdiff_t>(kSegment)) {
    segment = next_ + left_;
  } else {
    size_t size = std::clamp(reserved_, kFirstBlock, kLargestBlock);
    blocks_.push_back({TakeBlock(size), size});
    reserved_ += size;
    segment = blocks_.back().bytes.get();
    blockEnd_ = segment + size;
  }
  *reinterpret_cast<Nodes**>(segment) = nodes;
  segmentNodes_ = nodes;
  next_ = segment + kSegmentHead;
  left_ = kSegment - kSegmentHead;
  return Take(bytes, align);
}

NodePool::Scope::Scope(std::shared_ptr<NodePool> pool) : previous_(tCurrent), previousNodes_(tNodes_) {
  Nodes* nodes = pool ? new Nodes(pool) : nullptr;
  tNodes_ = nodes;
  tCurrent = std::move(pool);
}

NodePool::Scope::~Scope() {
  if (tNodes_) tNodes_->Close();
  tNodes_ = previousNodes_;
  tCurrent = std::move(previous_);
}

const std::shared_ptr<NodePool>& NodePool::Current() { return tCurrent; }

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
