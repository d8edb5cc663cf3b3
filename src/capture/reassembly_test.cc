#include "capture/reassembly.h"

#include <gtest/gtest.h>

#include "capture/testing.h"

namespace capture {
namespace {

using namespace capture::testing;

// Data of `n` bytes whose value is its offset in the datagram, so a wrong
// placement shows.
Bytes span(uint16_t offset, size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(offset + i);
  return b;
}

struct Feed {
  Reassembler r;
  uint8_t next = 0;
  base::ByteView data;
  Bytes keep[16];
  int kept = 0;

  explicit Feed(ReassemblyLimits limits = {}) : r(limits) {}
  Reassembler::Outcome add(int64_t t, uint32_t id, uint16_t offset, size_t n, bool more,
                           uint8_t src = 1) {
    Bytes& b = keep[kept++ % 16];
    b = span(offset, n);
    Fragment f{addr(src), addr(2), id, offset, more, kProtoUdp, b};
    return r.Add(t, f, next, data);
  }
};

using O = Reassembler::Outcome;

TEST(Reassembler, AnyOrderMakesTheSameDatagram) {
  const uint16_t offsets[][3] = {{0, 16, 32}, {32, 0, 16}, {16, 32, 0}};
  for (const auto& order : offsets) {
    Feed f;
    for (int i = 0; i < 3; ++i) {
      const uint16_t off = order[i];
      O got = f.add(0, 1, off, off == 32 ? 5 : 16, off != 32);
      EXPECT_EQ(got, i < 2 ? O::kHeld : O::kWhole);
    }
    EXPECT_EQ(f.next, kProtoUdp);
    EXPECT_EQ(Bytes(f.data.begin(), f.data.end()), span(0, 37));
    EXPECT_EQ(f.r.Pending(), 0u);
    EXPECT_EQ(f.r.Stats().used, 3u);
  }
}

TEST(Reassembler, OverlapVoidsTheDatagramAndItsLaterFragments) {
  Feed f;
  EXPECT_EQ(f.add(0, 1, 0, 16, true), O::kHeld);
  EXPECT_EQ(f.add(0, 1, 8, 16, true), O::kDropped);  // overlaps bytes 8-15
  // The pieces that would have completed it are dropped too.
  EXPECT_EQ(f.add(0, 1, 0, 8, true), O::kDropped);
  EXPECT_EQ(f.add(0, 1, 24, 4, false), O::kDropped);
  EXPECT_EQ(f.r.Stats().overlaps, 1u);
  EXPECT_EQ(f.r.Stats().dropped, 4u);
  EXPECT_EQ(f.r.Stats().reassembled, 0u);
  // Another datagram from the same pair is not affected.
  EXPECT_EQ(f.add(0, 2, 0, 8, true), O::kHeld);
  EXPECT_EQ(f.add(0, 2, 8, 1, false), O::kWhole);
}

TEST(Reassembler, ExactRepeatIsDroppedAlone) {
  Feed f;
  EXPECT_EQ(f.add(0, 1, 0, 16, true), O::kHeld);
  EXPECT_EQ(f.add(0, 1, 0, 16, true), O::kDropped);
  EXPECT_EQ(f.add(0, 1, 16, 3, false), O::kWhole);
  EXPECT_EQ(f.r.Stats().dropped, 1u);
  EXPECT_EQ(f.r.Stats().overlaps, 0u);
}

TEST(Reassembler, RefusedFragments) {
  Feed f;
  EXPECT_EQ(f.add(0, 1, 0, 12, true), O::kDropped);        // not a multiple of 8
  EXPECT_EQ(f.add(0, 1, 0, 0, true), O::kDropped);         // empty, more to come
  EXPECT_EQ(f.add(0, 1, 65528, 16, false), O::kDropped);   // past 65535
  // Data past a last fragment, or a second last fragment that disagrees.
  EXPECT_EQ(f.add(0, 3, 16, 8, false), O::kHeld);
  EXPECT_EQ(f.add(0, 3, 24, 8, true), O::kDropped);
  EXPECT_EQ(f.r.Stats().dropped, 5u);
}

TEST(Reassembler, TimeoutAndLimits) {
  {
    Feed f(ReassemblyLimits{64, 1 << 20, 1000});
    EXPECT_EQ(f.add(0, 1, 0, 8, true), O::kHeld);
    EXPECT_EQ(f.r.Pending(), 1u);
    // Past the timeout the first piece is gone, so the rest never completes.
    EXPECT_EQ(f.add(1001, 1, 8, 1, false), O::kHeld);
    EXPECT_EQ(f.r.Stats().dropped, 1u);
    EXPECT_EQ(f.r.Pending(), 1u);
  }
  {
    // Two datagrams at most: a third pushes out the oldest.
    Feed f(ReassemblyLimits{2, 1 << 20, 1000});
    EXPECT_EQ(f.add(0, 1, 0, 8, true), O::kHeld);
    EXPECT_EQ(f.add(0, 2, 0, 8, true), O::kHeld);
    EXPECT_EQ(f.add(0, 3, 0, 8, true), O::kHeld);
    EXPECT_EQ(f.r.Pending(), 2u);
    EXPECT_EQ(f.add(0, 1, 8, 1, false), O::kHeld);  // 1 starts over, pushing out 2
    EXPECT_EQ(f.add(0, 3, 8, 1, false), O::kWhole);
  }
  {
    // The byte limit: a datagram that needs 4000 bytes pushes out one of 3000.
    Feed f(ReassemblyLimits{64, 6000, 1000});
    EXPECT_EQ(f.add(0, 1, 2992, 8, true), O::kHeld);
    EXPECT_EQ(f.add(0, 2, 3992, 8, true), O::kHeld);
    EXPECT_EQ(f.r.Stats().dropped, 1u);
    EXPECT_EQ(f.r.Pending(), 1u);
  }
}

}  // namespace
}  // namespace capture
