#include "capture/reassembly.h"

#include <algorithm>
#include <cstring>

namespace capture {
namespace {

// The fragmentable part cannot reach past 65535 bytes: the payload length is
// 16 bits.
constexpr uint32_t kMaxDatagram = 65535;

}  // namespace

size_t Reassembler::heldBytes() const {
  size_t n = 0;
  for (const Datagram& d : datagrams_) n += d.buffer.capacity();
  return n;
}

uint64_t Reassembler::Pending() const {
  uint64_t n = 0;
  for (const Datagram& d : datagrams_) n += d.void_ ? 0 : d.fragments;
  return n;
}

void Reassembler::discard(size_t index) {
  if (!datagrams_[index].void_) stats_.dropped += datagrams_[index].fragments;
  datagrams_.erase(datagrams_.begin() + static_cast<std::ptrdiff_t>(index));
}

void Reassembler::expire(int64_t now_ns) {
  for (size_t i = 0; i < datagrams_.size();) {
    if (now_ns - datagrams_[i].first_ns > limits_.timeout_ns)
      discard(i);
    else
      ++i;
  }
}

void Reassembler::makeRoom(size_t bytes) {
  while (!datagrams_.empty() &&
         (datagrams_.size() >= limits_.max_datagrams || heldBytes() + bytes > limits_.max_bytes))
    discard(0);
}

Reassembler::Outcome Reassembler::Add(int64_t now_ns, const Fragment& f, uint8_t& next_header,
                                      base::ByteView& data) {
  ++stats_.fragments;
  expire(now_ns);
  const uint32_t begin = f.offset;
  const uint32_t end = begin + static_cast<uint32_t>(f.data.size());
  // Fragments other than the last carry a multiple of 8 bytes, and none
  // reaches past the largest payload.
  if ((f.more && (f.data.empty() || f.data.size() % 8 != 0)) || end > kMaxDatagram) {
    ++stats_.dropped;
    return Outcome::kDropped;
  }

  auto it = std::find_if(datagrams_.begin(), datagrams_.end(), [&](const Datagram& d) {
    return d.id == f.id && d.src == f.src && d.dst == f.dst;
  });
  if (it == datagrams_.end()) {
    makeRoom(end);
    Datagram d;
    d.src = f.src;
    d.dst = f.dst;
    d.id = f.id;
    d.first_ns = now_ns;
    datagrams_.push_back(std::move(d));
    it = datagrams_.end() - 1;
  }
  Datagram& d = *it;
  if (d.void_) {
    ++stats_.dropped;
    return Outcome::kDropped;
  }

  auto voidIt = [&] {
    // The datagram and every fragment of it, held or to come, are dropped;
    // the entry stays, empty, until it expires.
    stats_.dropped += d.fragments + 1;
    ++stats_.overlaps;
    d.void_ = true;
    d.fragments = 0;
    d.ranges.clear();
    std::vector<uint8_t>().swap(d.buffer);
    return Outcome::kDropped;
  };

  for (const Range& r : d.ranges) {
    if (r.begin < end && begin < r.end) {
      const bool repeat = r.begin == begin && r.end == end &&
                          std::memcmp(d.buffer.data() + begin, f.data.data(), f.data.size()) == 0;
      if (!repeat) return voidIt();
      ++stats_.dropped;
      return Outcome::kDropped;
    }
  }
  // The last fragment fixes the length; nothing may lie past it, and a
  // second last fragment must agree.
  if (!f.more) {
    if ((d.total >= 0 && static_cast<uint32_t>(d.total) != end) ||
        (!d.ranges.empty() && d.ranges.back().end > end))
      return voidIt();
    d.total = static_cast<int32_t>(end);
  } else if (d.total >= 0 && end > static_cast<uint32_t>(d.total)) {
    return voidIt();
  }
  if (begin == 0) d.next_header = f.next_header;

  if (d.buffer.size() < end) {
    // Room for the bytes this fragment adds; older datagrams make way.
    size_t grow = end - d.buffer.size();
    if (heldBytes() + grow > limits_.max_bytes) {
      Address src = d.src, dst = d.dst;
      uint32_t id = d.id;
      // Push out others first (never the one being filled).
      for (size_t i = 0; i < datagrams_.size() && heldBytes() + grow > limits_.max_bytes;) {
        if (datagrams_[i].id == id && datagrams_[i].src == src && datagrams_[i].dst == dst) {
          ++i;
          continue;
        }
        discard(i);
      }
      it = std::find_if(datagrams_.begin(), datagrams_.end(), [&](const Datagram& x) {
        return x.id == id && x.src == src && x.dst == dst;
      });
    }
    it->buffer.reserve(end);  // exactly: the limit counts capacity
    it->buffer.resize(end);
  }
  Datagram& e = *it;
  std::memcpy(e.buffer.data() + begin, f.data.data(), f.data.size());
  auto pos = std::lower_bound(e.ranges.begin(), e.ranges.end(), begin,
                              [](const Range& r, uint32_t b) { return r.begin < b; });
  e.ranges.insert(pos, Range{begin, end});
  ++e.fragments;

  // Whole when the ranges run from 0 to the total without a gap.
  if (e.total < 0 || e.next_header < 0) return Outcome::kHeld;
  uint32_t covered = 0;
  for (const Range& r : e.ranges) {
    if (r.begin != covered) return Outcome::kHeld;
    covered = r.end;
  }
  if (covered != static_cast<uint32_t>(e.total)) return Outcome::kHeld;

  stats_.used += e.fragments;
  ++stats_.reassembled;
  whole_ = std::move(e.buffer);
  whole_.resize(static_cast<size_t>(e.total));
  next_header = static_cast<uint8_t>(e.next_header);
  data = whole_;
  datagrams_.erase(it);
  return Outcome::kWhole;
}

}  // namespace capture
