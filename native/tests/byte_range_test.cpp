/*
 * Checks decideByteRange against a table of Range header strings for a 100-byte file (and one
 * empty file), covering whole, suffix and open-ended ranges, clamping, unsatisfiable starts, and
 * headers that fall back to the whole file.
 */
#include <gtest/gtest.h>

#include "zarvok/native/byte_range.hpp"

namespace zarvok {
namespace {

TEST(ByteRange, DecidesEachFormOfSingleRange) {
  using Kind = ByteRangeDecision::Kind;
  // Expected outcome for one header and file size; first and length hold the expected start offset
  // and byte count.
  struct Case {
    const char* header;
    std::uint64_t size;
    Kind kind;
    std::uint64_t first;
    std::uint64_t length;
  };
  // Worked suffix case: "bytes=-10" on 100 bytes starts at 100 - 10 = 90 with length 10, while
  // "bytes=-500" is capped at the whole file.
  const Case cases[] = {
      {"", 100, Kind::Whole, 0, 0},
      {"bytes=0-9", 100, Kind::Partial, 0, 10},
      {"bytes=90-", 100, Kind::Partial, 90, 10},
      {"bytes=-10", 100, Kind::Partial, 90, 10},
      {"bytes=-500", 100, Kind::Partial, 0, 100},     // suffix longer than the file: all of it
      {"bytes=50-1000", 100, Kind::Partial, 50, 50},  // end clamped to the last byte
      {"BYTES = 5-5", 100, Kind::Whole, 0, 0},        // not the unit "bytes=": ignored
      {"bytes=99-99", 100, Kind::Partial, 99, 1},
      {"bytes=100-", 100, Kind::Unsatisfiable, 0, 0},
      {"bytes=200-300", 100, Kind::Unsatisfiable, 0, 0},
      {"bytes=-0", 100, Kind::Unsatisfiable, 0, 0},
      {"bytes=0-", 0, Kind::Unsatisfiable, 0, 0},
      {"bytes=9-3", 100, Kind::Whole, 0, 0},          // malformed: ignored
      {"bytes=0-1,5-6", 100, Kind::Whole, 0, 0},      // several ranges: whole file
      {"bytes=x-3", 100, Kind::Whole, 0, 0},
      {"items=0-3", 100, Kind::Whole, 0, 0},
  };
  for (const auto& c : cases) {
    const auto decision = decideByteRange(c.header, c.size);
    EXPECT_EQ(decision.kind, c.kind) << c.header;
    // Offsets are compared only for Partial, so the zeros in other rows are never checked.
    if (c.kind == Kind::Partial) {
      EXPECT_EQ(decision.first, c.first) << c.header;
      EXPECT_EQ(decision.length, c.length) << c.header;
    }
  }
}

}  // namespace
}  // namespace zarvok
