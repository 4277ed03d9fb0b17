#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive_plan.hpp"
#include "expected.hpp"

namespace zarvok {

struct ArchiveOptions {
  std::filesystem::path destination;
  // The time recorded for every entry, in milliseconds since 1970 (recorded in UTC, as the editor's writers do).
  std::int64_t dateMs = 0;
  // Entries compressed at once; 0 means one per core.
  unsigned threads = 0;
  // Compressed output held in memory per entry before the rest goes to an anonymous temporary file.
  std::size_t holdBytes = 4 * 1024 * 1024;
  // Values at or above this go into ZIP64 fields; only tests lower it.
  std::uint64_t zip64From = 0xffffffffu;
  // Called from worker threads and the writing thread with the share of the plan's bytes done (0 to 1).
  std::function<void(double)> onProgress;
};

struct ArchiveResult {
  std::uint64_t size = 0;
  std::size_t entries = 0;
};

// Writes a plan as one zip archive: DEFLATE level 6 for every non-empty file (empty files and folders
// stored), CRC-32 and Unix modes recorded, the same records the editor's writers produce. Entries are
// compressed on a pool of threads, each reading its project file from disk itself, and written to the
// destination in plan order; at most a few entries are in flight, so memory stays bounded whatever the
// project's size. The destination changes only when the whole archive is on disk.
Expected<ArchiveResult> writeArchive(const GamePlan& plan, const ArchiveOptions& options);

// The zip records themselves, exposed for tests.
namespace zip {
struct Written {
  std::string name;
  bool folder = false;
  std::uint32_t mode = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t offset = 0;
};
std::string localHeader(const Written& e, std::int64_t dateMs, std::uint64_t zip64From);
std::string centralHeader(const Written& e, std::int64_t dateMs, std::uint64_t zip64From);
std::string endRecords(std::uint64_t count, std::uint64_t directoryOffset, std::uint64_t directorySize,
                       std::uint64_t zip64From);
}  // namespace zip

}  // namespace zarvok
