#pragma once
// Memory for the nodes of a show being read. Reading a show makes tens of thousands of values
// and icons, and taking a heap block for each (and giving it back when the show goes) costs more
// than reading their fields. While a NodePool::Scope is open on a thread, MakeNode takes the
// nodes it makes there from the scope's pool, one after another in large blocks; every node holds
// the pool, so the memory goes back once the last node made from it has gone, on any thread.
// Nodes stay ordinary shared_ptrs: callers may keep any of them as long as they like.

#include <cstddef>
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
    return p;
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
  };
  // The pool of the innermost open scope of this thread, or null.
  static const std::shared_ptr<NodePool>& Current();

 private:
  void* AllocateInNewBlock(size_t bytes, size_t align);

  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    size_t size;
  };
  std::vector<Block> blocks_;
  std::byte* next_ = nullptr;
  size_t left_ = 0;
  size_t reserved_ = 0;
};

// The allocator that hands out a pool's memory; giving memory back does nothing (it goes with
// the pool).
template <class T>
class PoolAllocator {
 public:
  using value_type = T;

  explicit PoolAllocator(std::shared_ptr<NodePool> pool) : pool_(std::move(pool)) {}
  template <class U>
  PoolAllocator(const PoolAllocator<U>& other) : pool_(other.pool_) {}

  T* allocate(size_t n) { return static_cast<T*>(pool_->Allocate(n * sizeof(T), alignof(T))); }
  void deallocate(T*, size_t) {}

  template <class U>
  bool operator==(const PoolAllocator<U>& other) const {
    return pool_ == other.pool_;
  }

 private:
  template <class U>
  friend class PoolAllocator;
  std::shared_ptr<NodePool> pool_;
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
  const std::shared_ptr<NodePool>& pool = NodePool::Current();
  if (!pool) return std::make_shared<T>(std::forward<Args>(args)...);
  return std::allocate_shared<T>(PoolAllocator<T>(pool), std::forward<Args>(args)...);
}

}  // namespace zephra::document
