/*
 * Turns a Range header into a whole, partial or unsatisfiable answer: it trims blanks, checks the
 * "bytes=" unit without regard to case, and splits the one spec at its dash. Anything it cannot
 * read falls back to the whole resource.
 */
#include "zarvok/native/byte_range.hpp"

#include <cctype>
#include <charconv>
#include <optional>

namespace zarvok {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The text must be all digits: from_chars rejects a sign or inner blanks, and an overflowing value
// fails too. A failed parse makes the caller send the whole resource.
std::optional<std::uint64_t> parseNumber(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

ByteRangeDecision decideByteRange(std::string_view header, std::uint64_t size) {
  using Kind = ByteRangeDecision::Kind;
  header = trim(header);
  constexpr std::string_view kUnit = "bytes=";
  if (header.size() < kUnit.size()) return {};
  for (size_t i = 0; i < kUnit.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(header[i])) != kUnit[i]) return {};
  }
  const auto spec = trim(header.substr(kUnit.size()));
  // Several ranges are not served one by one; "bytes=0-1,5-9" gets the whole body.
  if (spec.find(',') != std::string_view::npos) return {};
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return {};
  const auto firstText = trim(spec.substr(0, dash));
  const auto lastText = trim(spec.substr(dash + 1));

  if (firstText.empty()) {  // "-n": the last n bytes
    const auto suffix = parseNumber(lastText);
    if (!suffix) return {};
    if (*suffix == 0 || size == 0) return {Kind::Unsatisfiable};
    // With size 1000, "-200" gives first 800 and length 200, and "-5000" gives first 0 and length
    // 1000.
    const auto length = *suffix < size ? *suffix : size;
    return {Kind::Partial, size - length, length};
  }
  const auto first = parseNumber(firstText);
  if (!first) return {};
  // The end is clamped to the last byte. With size 1000, "900-2000" gives first 900 and length
  // 100, and "500-" gives first 500 and length 500.
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!lastText.empty()) {
    const auto parsed = parseNumber(lastText);
    if (!parsed || *parsed < *first) return {};
    if (*parsed < last) last = *parsed;
  }
  // This also catches size 0, where last is 0 and any first is at or past the end.
  if (*first >= size) return {Kind::Unsatisfiable};
  return {Kind::Partial, *first, last - *first + 1};
}

}  // namespace zarvok
