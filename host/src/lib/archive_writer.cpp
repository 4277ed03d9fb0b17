/*
 * Writes a GamePlan as a zip archive. Worker threads deflate entries ahead of the writing thread,
 * which appends them in plan order through an AtomicWriter and commits only at the end. Each
 * entry's compressed bytes wait in a Compressed: in memory up to holdBytes, and in a temporary
 * file past that. The writer adds each local header and its data, and keeps the central headers
 * for the directory written after the last entry. The zip namespace builds the byte records and
 * switches to zip64 fields whenever a size, offset or count reaches the zip64From limit.
 */
#include "archive_writer.hpp"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "file_ops.hpp"

namespace zarvok {
namespace fs = std::filesystem;

namespace zip {
namespace {

// Sentinels that mark a 16- or 32-bit field as replaced by a zip64 value.
constexpr std::uint32_t kMax16 = 0xffff;
constexpr std::uint32_t kMax32 = 0xffffffffu;
// Zip method numbers for stored and deflated data.
constexpr std::uint16_t kStore = 0;
constexpr std::uint16_t kDeflate = 8;

// Builds little-endian records: u16(0x1234) appends 0x34 then 0x12, and u32 and u64 chain halves
// low first.
struct Bytes {
  std::string out;
  Bytes& u16(std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
    return *this;
  }
  Bytes& u32(std::uint32_t v) { return u16(v & 0xffff).u16(v >> 16); }
  Bytes& u64(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v)).u32(static_cast<std::uint32_t>(v >> 32)); }
  Bytes& raw(std::string_view b) {
    out.append(b);
    return *this;
  }
};

struct DosTime {
  std::uint16_t time, day;
};

// Packs a millisecond Unix time, taken as UTC, into DOS fields. Time is hours<<11 | minutes<<5 |
// seconds/2, so 13:45:31 becomes 26624 + 1440 + 15 = 28079. The date is (year-1980)<<9 | month<<5
// | day, with the year clamped to 1980..2107, the range seven bits hold.
DosTime dosDateTime(std::int64_t ms) {
  using namespace std::chrono;
  const sys_time<milliseconds> at{milliseconds(ms)};
  const auto day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss clock{floor<seconds>(at - day)};
  const int year = std::clamp(static_cast<int>(date.year()), 1980, 2107);
  return {static_cast<std::uint16_t>((clock.hours().count() << 11) | (clock.minutes().count() << 5) |
                                     (clock.seconds().count() / 2)),
          static_cast<std::uint16_t>(((year - 1980) << 9) | (static_cast<unsigned>(date.month()) << 5) |
                                     static_cast<unsigned>(date.day()))};
}

bool isAscii(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Bit 11 marks the name as UTF-8 and is set only when some byte is outside ASCII.
std::uint16_t flagsFor(std::string_view name) { return isAscii(name) ? 0 : 0x0800; }

// 45 for zip64 records, otherwise 20 for deflate and 10 for stored.
std::uint16_t versionNeeded(std::uint16_t method, bool zip64) { return zip64 ? 45 : method == kDeflate ? 20 : 10; }

}  // namespace

// When either size reaches the limit, both 32-bit size fields become 0xffffffff. A 20-byte extra
// field (tag 1, data length 16) then carries the size and compressed size together.
std::string localHeader(const Written& e, std::int64_t dateMs, std::uint64_t limit) {
  const bool zip64 = e.size >= limit || e.compressedSize >= limit;
  const auto [time, day] = dosDateTime(dateMs);
  Bytes b;
  b.u32(0x04034b50).u16(versionNeeded(e.method, zip64)).u16(flagsFor(e.name)).u16(e.method).u16(time).u16(day);
  b.u32(e.crc)
      .u32(zip64 ? kMax32 : static_cast<std::uint32_t>(e.compressedSize))
      .u32(zip64 ? kMax32 : static_cast<std::uint32_t>(e.size))
      .u16(static_cast<std::uint32_t>(e.name.size()))
      .u16(zip64 ? 20 : 0)
      .raw(e.name);
  if (zip64) b.u16(0x0001).u16(16).u64(e.size).u64(e.compressedSize);
  return std::move(b.out);
}

std::string centralHeader(const Written& e, std::int64_t dateMs, std::uint64_t limit) {
  // In the central record, only the values whose own field overflowed go into the extra field, in
  // the order size, compressed size, offset.
  const bool bigSize = e.size >= limit, bigCompressed = e.compressedSize >= limit, bigOffset = e.offset >= limit;
  Bytes extra;
  if (bigSize) extra.u64(e.size);
  if (bigCompressed) extra.u64(e.compressedSize);
  if (bigOffset) extra.u64(e.offset);
  const auto [time, day] = dosDateTime(dateMs);
  // The external attributes put the mode in the high 16 bits and add the DOS directory bit 0x10
  // for folders.
  Bytes b;
  b.u32(0x02014b50)
      .u16(0x031e)  // made on Unix, so the mode in the high half of the external attributes counts
      .u16(versionNeeded(e.method, bigSize || bigCompressed || bigOffset))
      .u16(flagsFor(e.name))
      .u16(e.method)
      .u16(time)
      .u16(day)
      .u32(e.crc)
      .u32(bigCompressed ? kMax32 : static_cast<std::uint32_t>(e.compressedSize))
      .u32(bigSize ? kMax32 : static_cast<std::uint32_t>(e.size))
      .u16(static_cast<std::uint32_t>(e.name.size()))
      .u16(extra.out.empty() ? 0 : static_cast<std::uint32_t>(extra.out.size() + 4))
      .u16(0)
      .u16(0)
      .u16(0)
      .u32(((e.mode & 0xffff) << 16) | (e.folder ? 0x10 : 0))
      .u32(bigOffset ? kMax32 : static_cast<std::uint32_t>(e.offset))
      .raw(e.name);
  if (!extra.out.empty()) b.u16(0x0001).u16(static_cast<std::uint32_t>(extra.out.size())).raw(extra.out);
  return std::move(b.out);
}

std::string endRecords(std::uint64_t count, std::uint64_t directoryOffset, std::uint64_t directorySize,
                       std::uint64_t limit) {
  // The count saturates at 0xffff, or sooner when the limit is lower, so a small zip64From also
  // forces zip64 by entry count.
  const bool zip64 = count >= std::min<std::uint64_t>(kMax16, limit) || directoryOffset >= limit || directorySize >= limit;
  Bytes b;
  if (zip64) {
    // The zip64 end record starts right after the central directory. The locator that follows
    // points at it, and the classic end record then closes the file with its fields saturated.
    const auto recordOffset = directoryOffset + directorySize;
    b.u32(0x06064b50).u64(44).u16(0x031e).u16(45).u32(0).u32(0).u64(count).u64(count).u64(directorySize).u64(directoryOffset);
    b.u32(0x07064b50).u32(0).u64(recordOffset).u32(1);
  }
  b.u32(0x06054b50)
      .u16(0)
      .u16(0)
      .u16(zip64 ? kMax16 : static_cast<std::uint32_t>(count))
      .u16(zip64 ? kMax16 : static_cast<std::uint32_t>(count))
      .u32(zip64 ? kMax32 : static_cast<std::uint32_t>(directorySize))
      .u32(zip64 ? kMax32 : static_cast<std::uint32_t>(directoryOffset))
      .u16(0);
  return std::move(b.out);
}

}  // namespace zip

namespace {

// Size of each read and deflate buffer: 1 MiB.
constexpr std::size_t kPiece = 1 << 20;

struct CloseFile {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// One entry's bytes after compression: held in memory up to the hold, the rest in an anonymous
// temporary file that disappears with its handle.
struct Compressed {
  std::uint16_t method = zip::kStore;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  std::uint64_t compressedSize = 0;
  std::string held;
  File spill;
};

class Output {
 public:
  Output(std::size_t hold, Compressed& into) : hold_(hold), into_(into) {}
  // compressedSize counts every byte put. Once an append would pass the hold, that piece and every
  // later one go to the temporary file, so held is the stream's start and spill the rest, in
  // order.
  Status put(const unsigned char* data, std::size_t n) {
    into_.compressedSize += n;
    if (!into_.spill && into_.held.size() + n <= hold_) {
      into_.held.append(reinterpret_cast<const char*>(data), n);
      return success();
    }
    if (!into_.spill) {
      into_.spill.reset(std::tmpfile());
      if (!into_.spill) return Error::failed("cannot write the archive: no temporary file for a large entry");
    }
    if (std::fwrite(data, 1, n, into_.spill.get()) != n) return Error::failed("cannot write the archive: temporary file full");
    return success();
  }

 private:
  std::size_t hold_;
  Compressed& into_;
};

// Reads the entry's bytes piece by piece; `onBytes` sees each piece as read.
Expected<Compressed> compressEntry(const GamePlan& plan, const PlanEntry& entry, std::size_t hold,
                                   const std::function<void(std::uint64_t)>& onBytes) {
  Compressed result;
  // A folder has no data and keeps method stored, a zero CRC and zero sizes.
  if (entry.source == PlanEntry::Source::Folder) return result;
  const fs::path& from = entry.source == PlanEntry::Source::File ? entry.file : plan.staged;
  File in(std::fopen(from.string().c_str(), "rb"));
  if (!in) return Error::notFound("Could not read " + from.string() + " while writing the archive");
  // A file entry is read to end of file, whatever size was planned. A staged entry reads exactly
  // length bytes starting at offset.
  std::uint64_t remaining = entry.source == PlanEntry::Source::Staged ? entry.length : UINT64_MAX;
  if (entry.source == PlanEntry::Source::Staged && fseeko(in.get(), static_cast<off_t>(entry.offset), SEEK_SET) != 0) {
    return Error::failed("cannot read the staged bytes of " + entry.name);
  }

  z_stream z{};
  // Window bits of -15 select raw deflate with no zlib header or trailer around the stream.
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return Error::failed("deflate failed");
  std::unique_ptr<z_stream, void (*)(z_stream*)> guard(&z, [](z_stream* s) { deflateEnd(s); });
  std::vector<unsigned char> input(kPiece), output(kPiece);
  Output out(hold, result);
  uLong crc = crc32(0L, Z_NULL, 0);
  bool last = false;
  while (!last) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, remaining));
    // want is 0 only once a staged entry's length is used up, for example when the length is 0.
    // The loop then still makes one Z_FINISH pass.
    const std::size_t got = want == 0 ? 0 : std::fread(input.data(), 1, want, in.get());
    if (got < want && std::ferror(in.get())) return Error::failed("cannot read " + from.string());
    remaining -= got;
    // The piece that hits end of file or uses up the staged length is the last one and is deflated
    // with Z_FINISH.
    last = got == 0 || remaining == 0;
    // A short read ends a file entry normally, but for a staged range it means the staged file
    // shrank since planning.
    if (got < want && entry.source == PlanEntry::Source::Staged) return Error::failed("the staged file is shorter than planned");
    crc = crc32(crc, input.data(), static_cast<uInt>(got));
    result.size += got;
    if (onBytes && got) onBytes(got);
    z.next_in = input.data();
    z.avail_in = static_cast<uInt>(got);
    // Repeats while deflate fills the whole output buffer. Space left over means all input was
    // taken, and with Z_FINISH it means the stream has ended.
    do {
      z.next_out = output.data();
      z.avail_out = static_cast<uInt>(output.size());
      const int status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_ERROR) return Error::failed("deflate failed on " + entry.name);
      if (auto put = out.put(output.data(), output.size() - z.avail_out); !put) return put.error();
    } while (z.avail_out == 0);
  }
  // Deflate output for empty input is dropped. A fresh Compressed records the entry as stored with
  // no data.
  if (result.size == 0) return Compressed{};  // empty files are stored
  result.method = zip::kDeflate;
  result.crc = static_cast<std::uint32_t>(crc);
  if (result.spill && std::fflush(result.spill.get()) != 0) return Error::failed("cannot write the archive: temporary file full");
  // The writer thread copies the spill from its start.
  if (result.spill) std::rewind(result.spill.get());
  return result;
}

}  // namespace

Expected<ArchiveResult> writeArchive(const GamePlan& plan, const ArchiveOptions& options) {
  const auto& entries = plan.entries;
  std::uint64_t total = 0;
  // total counts only what can be sized now. Unreadable files add nothing, and onBytes caps the
  // reported fraction at 1.
  for (const auto& e : entries) {
    if (e.source == PlanEntry::Source::Staged) total += e.length;
    if (e.source == PlanEntry::Source::File) {
      std::error_code ec;
      const auto size = fs::file_size(e.file, ec);
      if (!ec) total += size;
    }
  }

  std::error_code ec;
  // Any error here is ignored and does not stop the open below.
  fs::create_directories(options.destination.parent_path(), ec);
  auto writer = files::AtomicWriter::open(options.destination);
  if (!writer) return writer.error();

  // A threads value of 0 means the hardware count, and at least one thread runs even when that
  // count is reported as 0.
  const unsigned threads = std::max(1u, options.threads ? options.threads : std::thread::hardware_concurrency());
  // how far past the entry being written the workers may run
  const std::size_t ahead = threads * 2;

  std::mutex mutex;
  std::condition_variable changed;
  // One slot per entry: a worker fills slot i, and the writer moves it out and resets it in plan
  // order.
  std::vector<std::optional<Expected<Compressed>>> slots(entries.size());
  std::size_t nextToClaim = 0, nextToWrite = 0;
  bool stop = false;
  std::atomic<std::uint64_t> done{0};
  const auto onBytes = [&](std::uint64_t n) {
    const auto now = done += n;
    if (options.onProgress && total > 0) options.onProgress(std::min(1.0, static_cast<double>(now) / static_cast<double>(total)));
  };

  auto work = [&] {
    while (true) {
      std::size_t index;
      {
        std::unique_lock lock(mutex);
        // A worker waits while the next entry lies ahead or more past the one being written, which
        // bounds the number of compressed entries waiting. With 4 threads, ahead is 8, so entries
        // up to nextToWrite + 7 can be claimed.
        changed.wait(lock, [&] { return stop || nextToClaim >= entries.size() || nextToClaim < nextToWrite + ahead; });
        if (stop || nextToClaim >= entries.size()) return;
        index = nextToClaim++;
      }
      auto compressed = compressEntry(plan, entries[index], options.holdBytes, onBytes);
      {
        std::lock_guard lock(mutex);
        slots[index] = std::move(compressed);
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  // Starts no more threads than there are entries, but always at least one.
  for (unsigned i = 0; i < std::min<std::size_t>(threads, std::max<std::size_t>(entries.size(), 1)); ++i) pool.emplace_back(work);

  // Setting stop wakes every waiting worker so it returns. A worker in the middle of compressing
  // finishes that entry first, and join waits for it.
  auto finishPool = [&] {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    for (auto& t : pool) t.join();
  };

  std::vector<std::string> central;
  std::uint64_t offset = 0;
  Status failure = success();
  std::vector<char> copy(kPiece);
  // Entries are written strictly in plan order, whatever order the workers finish in. failure
  // turns false on the first error and ends the loop.
  for (std::size_t i = 0; i < entries.size() && failure; ++i) {
    // A placeholder that is always replaced by the slot's value before it is read.
    Expected<Compressed> item = Error::failed("");
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return slots[i].has_value(); });
      item = std::move(*slots[i]);
      slots[i].reset();
      // Moving nextToWrite forward and notifying lets workers held back by the look-ahead claim
      // more entries.
      nextToWrite = i + 1;
    }
    changed.notify_all();
    if (!item) {
      failure = item.error();
      break;
    }
    const auto& entry = entries[i];
    zip::Written written{entry.name, entry.source == PlanEntry::Source::Folder, entry.mode, item->method, item->crc,
                         item->size, item->compressedSize, offset};
    const auto header = zip::localHeader(written, options.dateMs, options.zip64From);
    failure = (*writer)->append(header);
    if (failure) failure = (*writer)->append(item->held);
    // Spilled bytes follow the held ones, matching the order in which Output stored them.
    while (failure && item->spill) {
      const auto got = std::fread(copy.data(), 1, copy.size(), item->spill.get());
      if (got == 0) break;
      failure = (*writer)->append(std::string_view(copy.data(), got));
    }
    // The next local header starts after this header and this entry's compressed data.
    offset += header.size() + item->compressedSize;
    central.push_back(zip::centralHeader(written, options.dateMs, options.zip64From));
  }
  // Workers are stopped and joined before any return, so none is still touching slots, the plan or
  // the progress callback.
  finishPool();
  // A Status tests true on success, so this returns the first error met while writing entries.
  if (!failure) return failure.error();

  const auto directoryOffset = offset;
  for (const auto& record : central) {
    if (auto put = (*writer)->append(record); !put) return put.error();
    offset += record.size();
  }
  // The entry count and the directory's offset and size decide whether zip64 end records are
  // added.
  const auto end = zip::endRecords(entries.size(), directoryOffset, offset - directoryOffset, options.zip64From);
  if (auto put = (*writer)->append(end); !put) return put.error();
  offset += end.size();
  // Nothing is committed until the end records are appended. Each earlier return leaves the
  // AtomicWriter uncommitted.
  if (auto committed = (*writer)->commit(); !committed) return committed.error();
  if (options.onProgress) options.onProgress(1.0);
  // The archive's total length in bytes and its entry count.
  return ArchiveResult{offset, entries.size()};
}

}  // namespace zarvok
