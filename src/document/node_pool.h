#pragma once
// Memory for the nodes of a show being read. Reading a show makes tens of thousands of values
// and icons, and taking a heap block for each (and giving it back when the show goes) costs more
// than reading their fields. While a NodePool::Scope is open on a thread, MakeNode takes the
// nodes it makes there from the scope's pool, one after another in large blocks; every node holds
// the pool, so the memory goes back once the last node made from it has gone, on any thread.
// Nodes stay ordinary shared_ptrs: callers may keep any of them as long as they like.
//
// A node holds the pool through its scope's count of nodes (NodePool::Nodes), which it finds
// from its own address: the pool's blocks are made of aligned segments, each starting with the
// count of the nodes placed in it. The nodes' allocator then holds nothing (8 bytes less in every
// node, and a read show is mostly the memory of its nodes), and making or destroying a node
// copies no shared_ptr (each copy and release of one counts the pool's owners anew).

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace zephra::document {

class NodePool {
 public:
  NodePool() = default;
  ~NodePool();
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  class Nodes;

  // Blocks are made of segments of kSegment bytes, aligned to their size; each starts with a
  // head naming the count of the nodes placed in it.
  static constexpr size_t kSegment = size_t{64} << 10;
  static constexpr size_t kSegmentHead = 16;

  // Memory for bytes aligned to align (a power of two no greater than that of max_align_t), for
  // anything but a node (lists: a large one takes a block of its own).
  void* Allocate(size_t bytes, size_t align) {
    if (void* p = Take(bytes, align)) return p;
    return AllocateSlow(bytes, align, segmentNodes_);
  }
  // Memory for a node counted by nodes (found again with NodesOf); bytes at most kMaxNode.
  void* AllocateNode(size_t bytes, size_t align, Nodes* nodes) {
    if (nodes == segmentNodes_) {
      if (void* p = Take(bytes, align)) return p;
    }
    return AllocateSlow(bytes, align, nodes);
  }
  static constexpr size_t kMaxNode = kSegment / 4;
  // The count of the node at p, made by AllocateNode.
  static Nodes* NodesOf(const void* p) {
    return *reinterpret_cast<Nodes* const*>(reinterpret_cast<uintptr_t>(p) & ~(kSegment - 1));
  }
  // The bytes taken from the heap so far.
  size_t Reserved() const { return reserved_; }

  // Makes pool the one MakeNode takes from on this thread until the scope closes (scopes nest).
  class Scope {
   public:
    explicit Scope(std::shared_ptr<NodePool> pool);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::shared_ptr<NodePool> previous_;
    Nodes* previousNodes_;
  };
  // The pool of the innermost open scope of this thread, or null.
  static const std::shared_ptr<NodePool>& Current();

  // The nodes made in one scope, each of which keeps the pool: the pool goes with the last of
  // them once the scope has closed. The scope's thread counts ahead in batches (its credit), so
  // that making a node changes no shared count; giving one back, on any thread, does.
  class Nodes {
   public:
    explicit Nodes(std::shared_ptr<NodePool> pool) : pool_(std::move(pool)) {}
    Nodes(const Nodes&) = delete;
    Nodes& operator=(const Nodes&) = delete;

    NodePool& Pool() const { return *pool_; }
    // A node is made (on the scope's thread, while it is open).
    void Made() {
      if (credit_ == 1) {  // keep one in hand, so the count never reaches 0 while the scope is open
        count_.fetch_add(kBatch, std::memory_order_relaxed);
        credit_ += kBatch;
      }
      --credit_;
    }
    // n nodes (or the scope's credit) are given back; the last deletes this and lets the pool go.
    void Release(intptr_t n) {
      if (count_.fetch_sub(n, std::memory_order_acq_rel) == n) delete this;
    }
    // The scope closes: its credit is given back.
    void Close() { Release(credit_); }

   private:
    static constexpr intptr_t kBatch = 1024;
    std::shared_ptr<NodePool> pool_;
    std::atomic<intptr_t> count_{kBatch};
    intptr_t credit_ = kBatch;  // counted ahead and not yet spent; only the scope's thread uses it
  };
  // The node count of the innermost open scope of this thread, or null.
  static Nodes* CurrentNodes() { return tNodes_; }
  // A node made in a scope has gone: its count is told at once, or when the innermost
  // GiveBackTogether of this thread closes.
  static void GiveBack(Nodes* nodes);

  // While one is open on a thread, the nodes destroyed there are given back to their counts
  // together when it closes (one change of the shared count for a run of nodes of one scope,
  // instead of one per node): destroying a show destroys tens of thousands of them. Their pool
  // stays until then.
  class GiveBackTogether {
   public:
    GiveBackTogether();
    ~GiveBackTogether();
    GiveBackTogether(const GiveBackTogether&) = delete;
    GiveBackTogether& operator=(const GiveBackTogether&) = delete;
  };

 private:
  // The memory at the next free byte of the current segment, or null when it does not fit.
  void* Take(size_t bytes, size_t align) {
    const size_t skip = (0 - reinterpret_cast<uintptr_t>(next_)) & (align - 1);  // align is a power of two
    if (skip + bytes > left_) return nullptr;
    std::byte* p = next_ + skip;
    next_ = p + bytes;
    left_ -= skip + bytes;
    // Nodes are made one after another: ask for the memory a few nodes on before it is written,
    // as it is rarely in the nearest cache (a block comes back from the last show read). Every
    // line of it: a node spans several, and its first write waits for each.
    if (left_ >= kWriteAhead) {
      const std::byte* const end = next_ + kWriteAhead - (bytes > kMaxWriteAhead ? bytes - kMaxWriteAhead : 0);
      for (const std::byte* line = p + kWriteAhead; line < end; line += 64) __builtin_prefetch(line, 1);
    }
    return p;
  }
  // In a new segment naming nodes, or (too large for a segment) in a block of its own.
  void* AllocateSlow(size_t bytes, size_t align, Nodes* nodes);

  static constexpr size_t kWriteAhead = 512;
  static constexpr size_t kMaxWriteAhead = 1024;  // (a large list is not asked for whole)

  struct FreeBlock {
    void operator()(std::byte* p) const;
  };
  using BlockBytes = std::unique_ptr<std::byte, FreeBlock>;
  // A kept block of at least size bytes (a multiple of kSegment), or a new one; sets size to the
  // block's size.
  static BlockBytes TakeBlock(size_t& size);

  struct Block {
    BlockBytes bytes;
    size_t size;
  };
  std::vector<Block> blocks_;
  std::byte* next_ = nullptr;  // in the current segment
  size_t left_ = 0;            // in the current segment
  std::byte* blockEnd_ = nullptr;
  Nodes* segmentNodes_ = nullptr;
  size_t reserved_ = 0;

  static inline thread_local Nodes* tNodes_ = nullptr;
};

// The allocator of nodes made in a scope: hands out the memory of the pool of this thread's open
// scope; giving memory back gives the node back to the count its segment names (the memory goes
// with the pool). It holds nothing, so a node's control block holds no allocator.
template <class T>
class PoolAllocator {
 public:
  using value_type = T;

  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) {}

  T* allocate(size_t n) {
    static_assert(sizeof(T) <= NodePool::kMaxNode, "a node fits a pool segment");
    NodePool::Nodes* nodes = NodePool::CurrentNodes();  // MakeNode uses this only in a scope
    if (n != 1) throw std::bad_array_new_length();
    T* p = static_cast<T*>(nodes->Pool().AllocateNode(sizeof(T), alignof(T), nodes));
    nodes->Made();  // given back by deallocate, also when the node's constructor throws
    return p;
  }
  void deallocate(T* p, size_t) { NodePool::GiveBack(NodePool::NodesOf(p)); }

  template <class U>
  bool operator==(const PoolAllocator<U>&) const {
    return true;
  }
};

// The allocator of the lists inside nodes (an icon's values): from the pool that was current
// when the list was made, whose memory goes with the pool, or from the heap when none was. A
// read show then makes no heap block per icon either. A list that grows later takes its new
// memory from the same pool (the old goes with the pool), on the thread that edits the show.
template <class T>
class NodeListAllocator {
 public:
  using value_type = T;

  NodeListAllocator() : pool_(NodePool::Current()) {}
  template <class U>
  NodeListAllocator(const NodeListAllocator<U>& other) : pool_(other.pool_) {}

  T* allocate(size_t n) {
    if (!pool_) return std::allocator<T>().allocate(n);
    return static_cast<T*>(pool_->Allocate(n * sizeof(T), alignof(T)));
  }
  void deallocate(T* p, size_t n) {
    if (!pool_) std::allocator<T>().deallocate(p, n);
  }

  template <class U>
  bool operator==(const NodeListAllocator<U>& other) const {
    return pool_ == other.pool_;
  }

 private:
  template <class U>
  friend class NodeListAllocator;
  std::shared_ptr<NodePool> pool_;
};

// A new node, from the current pool when a scope is open, from the heap otherwise.
template <class T, class... Args>
std::shared_ptr<T> MakeNode(Args&&... args) {
  NodePool::Nodes* nodes = NodePool::CurrentNodes();
  if (!nodes) return std::make_shared<T>(std::forward<Args>(args)...);
  return std::allocate_shared<T>(PoolAllocator<T>(), std::forward<Args>(args)...);
}

}  // namespace zephra::document
