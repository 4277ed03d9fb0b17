// A zip archive assembled entry by entry with the platform's own DEFLATE (CompressionStream, whose
// zlib runs at its default level, 6): each entry is compressed as it arrives and only its compressed
// bytes are kept, as parts of the archive that a Blob can hold without copying them again.
import { crc32 } from './crc32'
import { centralHeader, endRecords, localHeader, METHOD_DEFLATE, METHOD_STORE, type ZipLayout } from './zipRecords'

export interface EntryHeader {
  name: string
  folder: boolean
  mode: number
}

async function deflateRaw(bytes: Uint8Array): Promise<Uint8Array[]> {
  const stream = new Blob([bytes as BlobPart]).stream().pipeThrough(new CompressionStream('deflate-raw'))
  const parts: Uint8Array[] = []
  const reader = stream.getReader()
  for (;;) {
    const { done, value } = await reader.read()
    if (done) return parts
    parts.push(value)
  }
}

export class ZipAssembler {
  private readonly parts: Uint8Array[] = []
  private readonly central: Uint8Array[] = []
  private size = 0
  private count = 0

  constructor(private readonly layout: ZipLayout) {}

  private put(bytes: Uint8Array) {
    this.parts.push(bytes)
    this.size += bytes.length
  }

  async add(header: EntryHeader, bytes: Uint8Array | null): Promise<void> {
    const content = bytes ?? new Uint8Array()
    // empty files and folders are stored, everything else deflated
    const method = content.length === 0 ? METHOD_STORE : METHOD_DEFLATE
    const compressed = method === METHOD_DEFLATE ? await deflateRaw(content) : []
    const entry = {
      ...header,
      method,
      crc: content.length === 0 ? 0 : crc32(content),
      size: content.length,
      compressedSize: compressed.reduce((n, c) => n + c.length, 0),
      offset: this.size,
    }
    this.put(localHeader(entry, this.layout))
    for (const c of compressed) this.put(c)
    this.central.push(centralHeader(entry, this.layout))
    this.count++
  }

  /** The whole archive's parts, central directory and end records included. */
  finish(): Uint8Array[] {
    const directoryOffset = this.size
    for (const record of this.central) this.put(record)
    this.put(endRecords(this.count, directoryOffset, this.size - directoryOffset, this.layout))
    return this.parts
  }
}
