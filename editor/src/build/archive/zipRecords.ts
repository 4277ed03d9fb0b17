// The byte layout of a zip archive for writers that compress entries themselves and write them one
// after another: local headers (sizes and CRC known, since each entry is compressed before its header
// is written), central directory records and the end records, with ZIP64 fields only where a size,
// an offset or the entry count does not fit the classic ones.

const MAX16 = 0xffff
const MAX32 = 0xffffffff

export const METHOD_STORE = 0
export const METHOD_DEFLATE = 8

/** One written entry, as the central directory records it. */
export interface WrittenEntry {
  name: string
  folder: boolean
  /** Unix mode: type and permission bits */
  mode: number
  method: number
  crc: number
  size: number
  compressedSize: number
  /** where its local header starts */
  offset: number
}

export interface ZipLayout {
  date: Date
  /** Values at or above this go into ZIP64 fields; only tests lower it. */
  zip64From?: number
}

const utf8 = new TextEncoder()

/** DOS time and date in UTC, as the in-memory writer records them. */
function dosDateTime(date: Date): { time: number; day: number } {
  const year = Math.min(Math.max(date.getUTCFullYear(), 1980), 2107)
  return {
    time: (date.getUTCHours() << 11) | (date.getUTCMinutes() << 5) | Math.floor(date.getUTCSeconds() / 2),
    day: ((year - 1980) << 9) | ((date.getUTCMonth() + 1) << 5) | date.getUTCDate(),
  }
}

class Bytes {
  private readonly parts: number[] = []
  u16(v: number) {
    this.parts.push(v & 0xff, (v >>> 8) & 0xff)
    return this
  }
  u32(v: number) {
    this.parts.push(v & 0xff, (v >>> 8) & 0xff, (v >>> 16) & 0xff, (v >>> 24) & 0xff)
    return this
  }
  u64(v: number) {
    return this.u32(v % 0x100000000).u32(Math.floor(v / 0x100000000))
  }
  raw(b: Uint8Array) {
    for (const x of b) this.parts.push(x)
    return this
  }
  done(): Uint8Array {
    return Uint8Array.from(this.parts)
  }
}

const encodedName = (name: string) => utf8.encode(name)
const isAscii = (b: Uint8Array) => b.every((x) => x < 0x80)

function flagsFor(name: Uint8Array): number {
  return isAscii(name) ? 0 : 0x0800
}

function versionNeeded(method: number, zip64: boolean): number {
  return zip64 ? 45 : method === METHOD_DEFLATE ? 20 : 10
}

/** The local header of an entry whose sizes and CRC are known. */
export function localHeader(e: Omit<WrittenEntry, 'offset'>, layout: ZipLayout): Uint8Array {
  const limit = layout.zip64From ?? MAX32
  const name = encodedName(e.name)
  const zip64 = e.size >= limit || e.compressedSize >= limit
  const { time, day } = dosDateTime(layout.date)
  const b = new Bytes()
    .u32(0x04034b50)
    .u16(versionNeeded(e.method, zip64))
    .u16(flagsFor(name))
    .u16(e.method)
    .u16(time)
    .u16(day)
    .u32(e.crc)
    .u32(zip64 ? MAX32 : e.compressedSize)
    .u32(zip64 ? MAX32 : e.size)
    .u16(name.length)
    .u16(zip64 ? 20 : 0)
    .raw(name)
  if (zip64) b.u16(0x0001).u16(16).u64(e.size).u64(e.compressedSize)
  return b.done()
}

export function centralHeader(e: WrittenEntry, layout: ZipLayout): Uint8Array {
  const limit = layout.zip64From ?? MAX32
  const name = encodedName(e.name)
  const bigSize = e.size >= limit
  const bigCompressed = e.compressedSize >= limit
  const bigOffset = e.offset >= limit
  // the local header's version must match: it is ZIP64 when either size is
  const zip64Local = bigSize || bigCompressed
  const extra = new Bytes()
  if (bigSize) extra.u64(e.size)
  if (bigCompressed) extra.u64(e.compressedSize)
  if (bigOffset) extra.u64(e.offset)
  const extraBody = extra.done()
  const { time, day } = dosDateTime(layout.date)
  const b = new Bytes()
    .u32(0x02014b50)
    .u16(0x031e) // made on Unix, so the mode in the high half of the external attributes counts
    .u16(versionNeeded(e.method, zip64Local || bigOffset))
    .u16(flagsFor(name))
    .u16(e.method)
    .u16(time)
    .u16(day)
    .u32(e.crc)
    .u32(bigCompressed ? MAX32 : e.compressedSize)
    .u32(bigSize ? MAX32 : e.size)
    .u16(name.length)
    .u16(extraBody.length ? extraBody.length + 4 : 0)
    .u16(0) // comment
    .u16(0) // disk
    .u16(0) // internal attributes
    .u32((((e.mode & 0xffff) << 16) | (e.folder ? 0x10 : 0)) >>> 0)
    .u32(bigOffset ? MAX32 : e.offset)
    .raw(name)
  if (extraBody.length) b.u16(0x0001).u16(extraBody.length).raw(extraBody)
  return b.done()
}

/** The records after the central directory. */
export function endRecords(count: number, directoryOffset: number, directorySize: number, layout: ZipLayout): Uint8Array {
  const limit = layout.zip64From ?? MAX32
  const zip64 = count >= Math.min(MAX16, limit) || directoryOffset >= limit || directorySize >= limit
  const b = new Bytes()
  if (zip64) {
    const recordOffset = directoryOffset + directorySize
    b.u32(0x06064b50).u64(44).u16(0x031e).u16(45).u32(0).u32(0).u64(count).u64(count).u64(directorySize).u64(directoryOffset)
    b.u32(0x07064b50).u32(0).u64(recordOffset).u32(1)
  }
  b.u32(0x06054b50)
    .u16(0)
    .u16(0)
    .u16(zip64 ? MAX16 : count)
    .u16(zip64 ? MAX16 : count)
    .u32(zip64 ? MAX32 : directorySize)
    .u32(zip64 ? MAX32 : directoryOffset)
    .u16(0)
  return b.done()
}
