#pragma once

#include <cstdint>
#include <string_view>

namespace zarvok {

// What to do with a "Range" request header for a resource of `size` bytes. Only single byte ranges
// are honoured ("a-b", "a-", "-n"); a header that is absent, malformed or asks for several ranges is
// ignored and the whole resource is sent, which the HTTP rules allow.
struct ByteRangeDecision {
  enum class Kind { Whole, Partial, Unsatisfiable };
  Kind kind = Kind::Whole;
  std::uint64_t first = 0;   // Partial: first byte sent
  std::uint64_t length = 0;  // Partial: number of bytes sent
};

ByteRangeDecision decideByteRange(std::string_view rangeHeader, std::uint64_t size);

}  // namespace zarvok
