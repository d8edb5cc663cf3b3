// A captured frame down to a UDP datagram over IPv6: the link layer, the IPv6
// header chain, fragment reassembly and the UDP header.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "capture/frame.h"
#include "capture/reassembly.h"

namespace capture {

struct Datagram {
  Address src{}, dst{};
  uint16_t src_port = 0, dst_port = 0;
  // The UDP payload as captured. When the capture kept less of the frame than
  // the UDP header announces, payload is shorter than `length`.
  base::ByteView payload;
  uint32_t length = 0;  // payload length from the UDP header
  bool reassembled = false;
};

enum class FrameOutcome {
  kDatagram,        // a UDP datagram over IPv6
  kNotUdp,          // another protocol: not IPv6, or IPv6 without UDP
  kMalformed,       // a header cut short or inconsistent
  kFragmentHeld,    // a fragment, held until its datagram is whole
  kFragmentDropped, // a fragment refused or voided by the reassembly
};

class FrameWalker {
 public:
  explicit FrameWalker(ReassemblyLimits limits = {}) : reassembler_(limits) {}

  // One frame of the given link type, seen at `time_ns`. On kDatagram,
  // `out` holds the datagram; its payload stays valid until the next call
  // (it points into `frame` or into the reassembly buffer).
  FrameOutcome Walk(uint32_t link_type, int64_t time_ns, base::ByteView frame, Datagram& out);

  const Reassembler& Reassembly() const { return reassembler_; }

 private:
  Reassembler reassembler_;
};

}  // namespace capture
