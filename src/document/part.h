#pragma once
// A deep-copying owner of a part of a node made on first use: fields that mostly keep their
// defaults cost a pointer in every node instead of their full size (a read show makes tens of
// thousands of nodes, and writing and destroying their memory is most of reading it).

#include <memory>

namespace zephra::document {

template <typename T>
class Part {
 public:
  Part() = default;
  Part(const Part& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Part& operator=(const Part& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Part(Part&&) noexcept = default;
  Part& operator=(Part&&) noexcept = default;
  explicit operator bool() const { return p_ != nullptr; }
  T* operator->() const { return p_.get(); }
  T& operator*() const { return *p_; }
  T& Make() {
    if (!p_) p_ = std::make_unique<T>();
    return *p_;
  }
  void Reset() { p_.reset(); }

 private:
  std::unique_ptr<T> p_;
};

}  // namespace zephra::document
