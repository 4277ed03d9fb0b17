// Hostile archives for tests, built at run time so that nothing large is ever checked in. The zip
// is assembled by hand around a raw DEFLATE stream, so that its declared sizes can be made to lie.

import zlib from 'node:zlib'

const CHUNK = 1024 * 1024

/** A raw DEFLATE stream of `bytes` zero bytes, compressed piece by piece (never held inflated). */
export async function deflatedZeros(bytes: number): Promise<Uint8Array> {
  const zero = Buffer.alloc(Math.min(CHUNK, bytes))
  const stream = zlib.createDeflateRaw({ level: 9 })
  const parts: Buffer[] = []
  stream.on('data', (part: Buffer) => parts.push(part))
  const done = new Promise<void>((resolve, reject) => {
    stream.on('end', resolve)
    stream.on('error', reject)
  })
  for (let left = bytes; left > 0; ) {
    const piece = left >= zero.length ? zero : zero.subarray(0, left)
    left -= piece.length
    if (!stream.write(piece)) await new Promise((resolve) => stream.once('drain', resolve))
  }
  stream.end()
  await done
  return new Uint8Array(Buffer.concat(parts))
}

export interface BombEntry {
  name: string
  /** the raw DEFLATE data, or stored bytes when `stored` */
  data: Uint8Array
  stored?: boolean
  /** the uncompressed size the headers declare */
  declaredSize: number
}

/** A zip archive of the given entries, with their sizes declared as given (true or not). */
export function buildZip(entries: BombEntry[]): Uint8Array {
  const locals: Buffer[] = []
  const centrals: Buffer[] = []
  let offset = 0
  for (const entry of entries) {
    const name = Buffer.from(entry.name, 'utf8')
    const method = entry.stored ? 0 : 8
    const local = Buffer.alloc(30)
    local.writeUInt32LE(0x04034b50, 0)
    local.writeUInt16LE(20, 4)
    local.writeUInt16LE(0x0800, 6)
    local.writeUInt16LE(method, 8)
    local.writeUInt32LE(0, 14) // crc: not checked on import
    local.writeUInt32LE(entry.data.length, 18)
    local.writeUInt32LE(entry.declaredSize, 22)
    local.writeUInt16LE(name.length, 26)
    const central = Buffer.alloc(46)
    central.writeUInt32LE(0x02014b50, 0)
    central.writeUInt16LE(20, 4)
    central.writeUInt16LE(20, 6)
    central.writeUInt16LE(0x0800, 8)
    central.writeUInt16LE(method, 10)
    central.writeUInt32LE(0, 16)
    central.writeUInt32LE(entry.data.length, 20)
    central.writeUInt32LE(entry.declaredSize, 24)
    central.writeUInt16LE(name.length, 28)
    central.writeUInt32LE(offset, 42)
    locals.push(local, name, Buffer.from(entry.data))
    centrals.push(central, name)
    offset += local.length + name.length + entry.data.length
  }
  const directory = Buffer.concat(centrals)
  const end = Buffer.alloc(22)
  end.writeUInt32LE(0x06054b50, 0)
  end.writeUInt16LE(entries.length, 8)
  end.writeUInt16LE(entries.length, 10)
  end.writeUInt32LE(directory.length, 12)
  end.writeUInt32LE(offset, 16)
  return new Uint8Array(Buffer.concat([...locals, directory, end]))
}

/** A project archive (project.json, an assets folder) plus `extra` entries. */
export function projectArchiveWith(extra: BombEntry[]): Uint8Array {
  const text = (name: string, content: string): BombEntry => {
    const data = new Uint8Array(Buffer.from(content, 'utf8'))
    return { name, data, stored: true, declaredSize: data.length }
  }
  return buildZip([text('project.json', '{"name":"Bomb"}'), text('assets/chapters/a.zvcp', '{}'), ...extra])
}

const GIB = 1024 ** 3

/** A project archive of about a megabyte whose one picture inflates to 1 GiB of zeros. */
export async function gibibyteBomb(declaredSize = GIB): Promise<Uint8Array> {
  return projectArchiveWith([{ name: 'assets/images/zeros.png', data: await deflatedZeros(GIB), declaredSize }])
}
