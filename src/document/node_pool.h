#pragma once
// Memory for the nodes of a show being read. Reading a show makes tens of thousands of values
// and icons, and taking a heap block for each (and giving it back when the show goes) costs more
// than reading their fields. While a NodePool::Scope is open on a thread, MakeNode takes the
// nodes it makes there from the scope's pool, one after another in large blocks; every node holds
// the pool, so the memory goes back once the last node made from it has gone, on any thread.
// Nodes stay ordinary shared_ptrs: callers may keep any of them as long as they like.
//
// A node holds the pool through its scope's count of nodes (NodePool::Nodes) rather than a
// shared_ptr of its own: that is a pointer less in every node, and making or destroying a node
// then copies no shared_ptr (each copy and release of one counts the pool's owners anew).

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zephra::document {

class NodePool {
 public:
  NodePool() = default;
  ~NodePool();
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // Memory for bytes aligned to align (a power of two no greater than that of max_align_t).
  void* Allocate(size_t bytes, size_t align) {
    const size_t skip = (0 - reinterpret_cast<uintptr_t>(next_)) & (align - 1);  // align is a power of two
    if (next_ == nullptr || skip + bytes > left_) return AllocateInNewBlock(bytes, align);
    std::byte* p = next_ + skip;
    next_ = p + bytes;
    left_ -= skip + bytes;
    // Nodes are made one after another: ask for the memory a few nodes on before it is written,
    // as it is rarely in the nearest cache (a block comes back from the last show read).
    if (left_ > kWriteAhead) __builtin_prefetch(next_ + kWriteAhead, 1);
    return p;
  }
  // The bytes taken from the heap so far.
  size_t Reserved() const { return reserved_; }

  class Nodes;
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
  static Nodes* CurrentNodes();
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
  void* AllocateInNewBlock(size_t bytes, size_t align);

  static constexpr size_t kWriteAhead = 512;

  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    size_t size;
  };
  std::vector<Block> blocks_;
  std::byte* next_ = nullptr;
  size_t left_ = 0;
  size_t reserved_ = 0;
};

// The allocator of nodes made in a scope: hands out the pool's memory; giving memory back gives
// the node back to the scope's count (the memory goes with the pool).
template <class T>
class PoolAllocator {
 public:
  using value_type = T;

  explicit PoolAllocator(NodePool::Nodes* nodes) : nodes_(nodes) {}
  template <class U>
  PoolAllocator(const PoolAllocator<U>& other) : nodes_(other.nodes_) {}

  T* allocate(size_t n) {
    T* p = static_cast<T*>(nodes_->Pool().Allocate(n * sizeof(T), alignof(T)));
    nodes_->Made();  // given back by deallocate, also when the node's constructor throws
    return p;
  }
  void deallocate(T*, size_t) { NodePool::GiveBack(nodes_); }

  template <class U>
  bool operator==(const PoolAllocator<U>& other) const {
    return nodes_ == other.nodes_;
  }

 private:
  template <class U>
  friend class PoolAllocator;
  NodePool::Nodes* nodes_;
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
  return std::allocate_shared<T>(PoolAllocator<T>(nodes), std::forward<Args>(args)...);
}

}  // namespace zephra::document
