// Bytes: a byte vector that keeps short contents inside itself.
//
// A decoded message holds many short byte fields (hardware addresses, DUID
// parts, suboption data, the source of a short domain list). As separate heap
// blocks they made allocation most of the cost of decoding a message, and
// freeing it most of the cost of dropping one. Up to kInline bytes live in
// the object itself; longer contents move to the heap. The interface is the
// part of std::vector's that the program uses, with the same meaning;
// iterators are plain pointers, so a Bytes converts to a std::span.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace base {

class Bytes {
 public:
  using value_type = uint8_t;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = uint8_t&;
  using const_reference = const uint8_t&;
  using pointer = uint8_t*;
  using const_pointer = const uint8_t*;
  using iterator = uint8_t*;
  using const_iterator = const uint8_t*;

  // Large enough for a hardware address, a DUID-LLT or an IPv6 address with
  // room to spare; the whole object stays at 40 bytes.
  static constexpr size_t kInline = 24;

  Bytes() noexcept {}
  explicit Bytes(size_t n, uint8_t value = 0) { assign(n, value); }
  Bytes(std::initializer_list<uint8_t> init) { assign(init.begin(), init.end()); }
  template <std::forward_iterator It>
  Bytes(It first, It last) {
    assign(first, last);
  }
  Bytes(const Bytes& other) { assign(other.begin(), other.end()); }
  Bytes(Bytes&& other) noexcept { take(other); }
  Bytes& operator=(const Bytes& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  Bytes& operator=(Bytes&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  Bytes& operator=(std::initializer_list<uint8_t> init) {
    assign(init.begin(), init.end());
    return *this;
  }
  ~Bytes() { release(); }

  uint8_t* data() noexcept { return data_; }
  const uint8_t* data() const noexcept { return data_; }
  size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  size_t capacity() const noexcept { return cap_; }
  static constexpr size_t max_size() noexcept { return std::numeric_limits<uint32_t>::max(); }

  iterator begin() noexcept { return data_; }
  iterator end() noexcept { return data_ + size_; }
  const_iterator begin() const noexcept { return data_; }
  const_iterator end() const noexcept { return data_ + size_; }
  const_iterator cbegin() const noexcept { return data_; }
  const_iterator cend() const noexcept { return data_ + size_; }

  uint8_t& operator[](size_t i) noexcept { return data_[i]; }
  const uint8_t& operator[](size_t i) const noexcept { return data_[i]; }
  uint8_t& at(size_t i) {
    if (i >= size_) throw std::out_of_range("Bytes::at");
    return data_[i];
  }
  const uint8_t& at(size_t i) const {
    if (i >= size_) throw std::out_of_range("Bytes::at");
    return data_[i];
  }
  uint8_t& front() noexcept { return data_[0]; }
  const uint8_t& front() const noexcept { return data_[0]; }
  uint8_t& back() noexcept { return data_[size_ - 1]; }
  const uint8_t& back() const noexcept { return data_[size_ - 1]; }

  void reserve(size_t n) {
    if (n > cap_) reallocate(n);
  }
  void clear() noexcept { size_ = 0; }

  void push_back(uint8_t v) {
    if (size_ == cap_) grow(size_ + 1);
    data_[size_++] = v;
  }
  void pop_back() noexcept { --size_; }

  void resize(size_t n, uint8_t value = 0) {
    if (n > size_) {
      if (n > cap_) grow(n);
      std::memset(data_ + size_, value, n - size_);
    }
    size_ = static_cast<uint32_t>(n);
  }

  void assign(size_t n, uint8_t value) {
    if (n > cap_) replaceBuffer(n);
    if (n) std::memset(data_, value, n);
    size_ = static_cast<uint32_t>(n);
  }
  template <std::forward_iterator It>
  void assign(It first, It last) {
    const size_t n = count(first, last);
    if (n > cap_) {
      // The source may be this object's own contents: copy before freeing.
      uint8_t* p = allocate(n);
      std::copy(first, last, p);
      release();
      data_ = p;
      cap_ = static_cast<uint32_t>(n);
    } else if constexpr (std::contiguous_iterator<It>) {
      if (n) std::memmove(data_, std::to_address(first), n);
    } else {
      std::copy(first, last, data_);
    }
    size_ = static_cast<uint32_t>(n);
  }

  iterator insert(const_iterator pos, uint8_t v) { return insert(pos, size_t{1}, v); }
  iterator insert(const_iterator pos, size_t n, uint8_t v) {
    const size_t at = openGap(pos, n);
    std::memset(data_ + at, v, n);
    return data_ + at;
  }
  template <std::forward_iterator It>
  iterator insert(const_iterator pos, It first, It last) {
    if constexpr (std::contiguous_iterator<It>) {
      const uint8_t* src = std::to_address(first);
      if (src >= data_ && src < data_ + size_) {
        // Inserting part of itself: the gap moves the source.
        const Bytes copy(first, last);
        return insert(pos, copy.begin(), copy.end());
      }
    }
    const size_t n = count(first, last);
    const size_t at = openGap(pos, n);
    std::copy(first, last, data_ + at);
    return data_ + at;
  }

  iterator erase(const_iterator first, const_iterator last) noexcept {
    const size_t at = static_cast<size_t>(first - data_);
    const size_t n = static_cast<size_t>(last - first);
    std::memmove(data_ + at, data_ + at + n, size_ - at - n);
    size_ -= static_cast<uint32_t>(n);
    return data_ + at;
  }
  iterator erase(const_iterator pos) noexcept { return erase(pos, pos + 1); }

  void swap(Bytes& other) noexcept {
    Bytes t(std::move(other));
    other = std::move(*this);
    *this = std::move(t);
  }

  friend bool operator==(const Bytes& a, const Bytes& b) noexcept {
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
  }
  friend std::strong_ordering operator<=>(const Bytes& a, const Bytes& b) noexcept {
    return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  template <class It>
  static size_t count(It first, It last) {
    const auto n = std::distance(first, last);
    if (n < 0 || static_cast<size_t>(n) > max_size()) throw std::length_error("Bytes: too long");
    return static_cast<size_t>(n);
  }
  static uint8_t* allocate(size_t n) { return static_cast<uint8_t*>(::operator new(n)); }

  bool onHeap() const noexcept { return data_ != inline_; }
  void release() noexcept {
    if (onHeap()) ::operator delete(data_);
    data_ = inline_;
    size_ = 0;
    cap_ = kInline;
  }
  // Moves the contents (and the heap block, if any) of `other`, leaving it
  // empty. This object holds nothing when called.
  void take(Bytes& other) noexcept {
    if (other.onHeap()) {
      data_ = other.data_;
      cap_ = other.cap_;
    } else {
      // The whole inline area, a fixed-size copy the compiler does in a few
      // moves; bytes past the size are never read as contents.
      std::memcpy(inline_, other.inline_, kInline);
    }
    size_ = other.size_;
    other.data_ = other.inline_;
    other.size_ = 0;
    other.cap_ = kInline;
  }
  // A buffer of exactly n bytes, contents kept.
  void reallocate(size_t n) {
    if (n > max_size()) throw std::length_error("Bytes: too long");
    uint8_t* p = allocate(n);
    if (size_) std::memcpy(p, data_, size_);
    const uint32_t size = size_;
    release();
    data_ = p;
    size_ = size;
    cap_ = static_cast<uint32_t>(n);
  }
  // A buffer of at least n bytes, contents dropped.
  void replaceBuffer(size_t n) {
    if (n > max_size()) throw std::length_error("Bytes: too long");
    uint8_t* p = allocate(n);
    release();
    data_ = p;
    cap_ = static_cast<uint32_t>(n);
  }
  // Room for at least n bytes, doubling so that appending stays linear.
  void grow(size_t n) { reallocate(std::max(n, std::min<size_t>(max_size(), size_t{cap_} * 2))); }
  // Moves the tail from pos on n bytes back; returns pos as an offset.
  size_t openGap(const_iterator pos, size_t n) {
    const size_t at = static_cast<size_t>(pos - data_);
    if (n > max_size() - size_) throw std::length_error("Bytes: too long");
    if (size_ + n > cap_) grow(size_ + n);
    std::memmove(data_ + at + n, data_ + at, size_ - at);
    size_ += static_cast<uint32_t>(n);
    return at;
  }

  uint8_t* data_ = inline_;
  uint32_t size_ = 0;
  uint32_t cap_ = kInline;
  uint8_t inline_[kInline];
};

}  // namespace base
