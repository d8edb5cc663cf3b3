// The wire cursor. Reader owns every bounds check on received bytes and the
// wording of its failures; Writer appends big-endian integers and writes each
// option's length after encoding its body, so a length has one source only.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "base/inline_bytes.h"
#include "base/result.h"

namespace base {

using ByteView = std::span<const uint8_t>;

inline Bytes ToBytes(ByteView v) { return Bytes(v.begin(), v.end()); }

// The text every short read starts with; some decoders wrap it in their own
// wording ("buffer too short: user class option must not be empty").
inline constexpr const char kBufferTooShort[] = "buffer too short";
inline constexpr const char kUnreadBytes[] = "buffer contains unread bytes";

// Reads big-endian fields from the front of a byte sequence. Positions in
// failure texts count the bytes already read from this Reader, so a nested
// part read through its own Reader reports positions from its own start.
class Reader {
 public:
  explicit Reader(ByteView data) : data_(data) {}

  size_t Position() const { return pos_; }
  size_t Remaining() const { return data_.size() - pos_; }
  bool Empty() const { return pos_ == data_.size(); }

  Result<uint8_t> U8() {
    if (Remaining() < 1) return shortBuffer(1);
    return data_[pos_++];
  }
  Result<uint16_t> U16() {
    if (Remaining() < 2) return shortBuffer(2);
    uint16_t v = static_cast<uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  Result<uint32_t> U32() {
    if (Remaining() < 4) return shortBuffer(4);
    uint32_t v = uint32_t{data_[pos_]} << 24 | uint32_t{data_[pos_ + 1]} << 16 |
                 uint32_t{data_[pos_ + 2]} << 8 | uint32_t{data_[pos_ + 3]};
    pos_ += 4;
    return v;
  }
  // The next n bytes, as a view into the same sequence.
  Result<ByteView> Take(size_t n) {
    if (Remaining() < n) return shortBuffer(n);
    ByteView v = data_.subspan(pos_, n);
    pos_ += n;
    return v;
  }
  template <size_t N>
  Result<std::array<uint8_t, N>> Fixed() {
    if (Remaining() < N) return shortBuffer(N);
    std::array<uint8_t, N> a;
    std::memcpy(a.data(), data_.data() + pos_, N);
    pos_ += N;
    return a;
  }
  // Everything not yet read; never fails.
  ByteView Rest() {
    ByteView v = data_.subspan(pos_);
    pos_ = data_.size();
    return v;
  }
  // Succeeds only when every byte has been read.
  Result<void> Finish() const {
    if (!Empty()) return Error{kUnreadBytes};
    return {};
  }

 private:
  // "buffer too short at position %d: have %d bytes, want %d bytes"
  Error shortBuffer(size_t want) const;

  ByteView data_;
  size_t pos_ = 0;
};

class Writer {
 public:
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) {
    out_.push_back(static_cast<uint8_t>(v >> 8));
    out_.push_back(static_cast<uint8_t>(v));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
  }
  void Append(ByteView v) {
    // resize and copy, not insert: GCC 12 at -O2 misreads insert after
    // push_back as an overflow (-Wstringop-overflow) once PutOption is inlined.
    const size_t at = out_.size();
    out_.resize(at + v.size());
    std::copy(v.begin(), v.end(), out_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  void Append(std::string_view s) {
    Append(ByteView(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
  }
  void Zeros(size_t n) { out_.insert(out_.end(), n, 0); }

  // Writes code and length around what body() appends. The length is taken
  // from what was written (truncated to 16 bits for bodies above 65535 bytes,
  // which no decoded value can produce).
  template <class F>
  void PutOption(uint16_t code, F&& body) {
    U16(code);
    size_t len_at = out_.size();
    U16(0);
    body(*this);
    size_t len = out_.size() - len_at - 2;
    out_[len_at] = static_cast<uint8_t>(len >> 8);
    out_[len_at + 1] = static_cast<uint8_t>(len);
  }

  size_t Size() const { return out_.size(); }
  const Bytes& Data() const& { return out_; }
  Bytes Take() && { return std::move(out_); }

 private:
  Bytes out_;
};

}  // namespace base
