// Box<T>: a value of type T kept on the heap, with the value semantics of T.
// Copies copy the value, moves hand the allocation over, == compares values.
// It keeps a rarely used, large alternative of a variant from making every
// value of the variant as large as itself.
#pragma once

#include <memory>
#include <utility>

namespace base {

template <class T>
class Box {
 public:
  Box() : p_(std::make_unique<T>()) {}
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit by design
  Box(const Box& other) : p_(std::make_unique<T>(*other)) {}
  Box(Box&&) noexcept = default;  // the moved-from box may only be assigned or destroyed
  Box& operator=(const Box& other) {
    if (this != &other) p_ = std::make_unique<T>(*other);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }

  friend bool operator==(const Box& a, const Box& b) {
    if (!a.p_ || !b.p_) return a.p_ == b.p_;
    return *a.p_ == *b.p_;
  }

 private:
  std::unique_ptr<T> p_;
};

}  // namespace base
