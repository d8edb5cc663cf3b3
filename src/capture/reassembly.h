// IPv6 fragment reassembly with bounded memory and time.
//
// Fragments are keyed by source, destination and identification. A datagram
// is whole when its last fragment (more-fragments clear) has fixed its length
// and fragments cover every byte before it. Overlapping fragments make the
// whole datagram void, together with its fragments still to come (RFC 5722);
// an exact repeat of a fragment already held is dropped alone (a capture on
// a bridge or a mirror port sees some frames twice). A datagram not whole
// within the timeout, or pushed out by the limits (oldest first), is
// dropped. Time is the capture's, so a file reassembles as the link did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "capture/frame.h"

namespace capture {

struct ReassemblyLimits {
  size_t max_datagrams = 64;        // in progress at once, voided ones included
  size_t max_bytes = 1 << 20;       // buffers of all datagrams in progress
  int64_t timeout_ns = 60'000'000'000;  // from the first fragment
};

struct ReassemblyStats {
  uint64_t fragments = 0;     // every fragment offered
  uint64_t used = 0;          // fragments of datagrams made whole
  uint64_t dropped = 0;       // refused, repeated, overlapping, expired or pushed out
  uint64_t reassembled = 0;   // datagrams made whole
  uint64_t overlaps = 0;      // datagrams voided by an overlap
};

struct Fragment {
  Address src{}, dst{};
  uint32_t id = 0;
  uint16_t offset = 0;  // bytes, a multiple of 8
  bool more = false;
  uint8_t next_header = 0;  // counts only in the fragment at offset 0
  base::ByteView data;
};

class Reassembler {
 public:
  explicit Reassembler(ReassemblyLimits limits = {}) : limits_(limits) {}

  enum class Outcome { kHeld, kWhole, kDropped };

  // Offers one fragment seen at `now_ns`. kWhole: `next_header` and `data`
  // are the reassembled fragmentable part, valid until the next call.
  Outcome Add(int64_t now_ns, const Fragment& f, uint8_t& next_header, base::ByteView& data);

  // Counts a fragment refused before it was offered (cut by the capture).
  void CountRefused() {
    ++stats_.fragments;
    ++stats_.dropped;
  }

  // Fragments held in datagrams not yet whole (at the end of a capture).
  uint64_t Pending() const;
  const ReassemblyStats& Stats() const { return stats_; }

 private:
  struct Range {
    uint32_t begin, end;
  };
  struct Datagram {
    Address src{}, dst{};
    uint32_t id = 0;
    int64_t first_ns = 0;
    std::vector<uint8_t> buffer;
    std::vector<Range> ranges;  // sorted, disjoint
    int32_t total = -1;         // set by the last fragment
    int next_header = -1;       // set by the fragment at offset 0
    uint32_t fragments = 0;
    bool void_ = false;         // overlapped: later fragments are dropped too
  };

  void expire(int64_t now_ns);
  void discard(size_t index);  // counts its fragments dropped
  void makeRoom(size_t bytes);
  size_t heldBytes() const;

  ReassemblyLimits limits_;
  ReassemblyStats stats_;
  std::vector<Datagram> datagrams_;  // oldest first
  std::vector<uint8_t> whole_;       // the last datagram made whole
};

}  // namespace capture
