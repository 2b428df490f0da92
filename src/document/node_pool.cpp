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

NodePool::Scope::Scope(std::shared_ptr<NodePool> pool) : previous_(std::move(tCurrent)) { tCurrent = std::move(pool); }

NodePool::Scope::~Scope() { tCurrent = std::move(previous_); }

const std::shared_ptr<NodePool>& NodePool::Current() { return tCurrent; }

}  // namespace zephra::document
