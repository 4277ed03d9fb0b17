// The archive written whole in memory, as a Blob: what the in-editor Play and the tests use. The
// command line and the browser's build panel have streaming writers that take the same entries.
import JSZip from 'jszip'
import { ArchiveSourceMissing, type ArchiveEntry, type ArchiveWriteContext, type ArchiveWriter } from './archivePlan'

export interface MemoryArchive {
  blob: Blob
  size: number
}

export const memoryArchiveWriter: ArchiveWriter<MemoryArchive> = {
  async write(entries: readonly ArchiveEntry[], context: ArchiveWriteContext): Promise<MemoryArchive> {
    // entries already carry their folders; JSZip must not invent any of its own
    const zip = new JSZip()
    for (const entry of entries) {
      if (entry.folder) {
        zip.file(entry.name, null, { dir: true, unixPermissions: entry.mode, date: context.date, createFolders: false })
        continue
      }
      const bytes = entry.source.kind === 'bytes' ? entry.source.bytes : await context.readFile(entry.source.path)
      if (!bytes) throw new ArchiveSourceMissing((entry.source as { path: string[] }).path)
      zip.file(entry.name, bytes, { unixPermissions: entry.mode, date: context.date, createFolders: false, binary: true })
    }
    const blob = await zip.generateAsync(
      { type: 'blob', compression: 'DEFLATE', compressionOptions: { level: 6 }, platform: 'UNIX', mimeType: 'application/zip' },
      (meta) => context.onProgress(meta.percent),
    )
    return { blob, size: blob.size }
  },
}
