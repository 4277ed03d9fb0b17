// Run in a child Node process by the archive-limit tests (`node --import tsx importBombChild.ts
// <memory|node> <archive file> [work folder]`): imports the archive through a real backend and prints
// one JSON line with the outcome, what was left in the storage and the process's peak resident size,
// so the test can hold the import to a memory ceiling.

import fs from 'node:fs'
import { MemoryProjectBackend } from '../memoryBackend'
import { NodeProjectBackend } from '../../../../../bin/cli/nodeProjectBackend'
import { MemoryDirectoryHandle } from '../memoryHandles'

const [mode, archivePath, workFolder] = process.argv.slice(2)
const archive = new Uint8Array(fs.readFileSync(archivePath))

let created = false
let error: string | null = null
let left: string[] = []
try {
  if (mode === 'memory') {
    const backend = new MemoryProjectBackend()
    try {
      created = await backend.createProjectFromZip('Bomb', archive)
    } finally {
      const projects = backend.storage.children.get('projects')
      left = projects instanceof MemoryDirectoryHandle ? [...projects.children.keys()] : []
    }
  } else {
    const backend = new NodeProjectBackend(undefined, { projectsFolder: workFolder })
    try {
      created = await backend.createProjectFromZip('Bomb', archive)
    } finally {
      left = fs.readdirSync(workFolder)
    }
  }
} catch (err) {
  error = `${(err as Error).name}: ${(err as Error).message}`
}
const maxRssBytes = process.resourceUsage().maxRSS * 1024
process.stdout.write(`${JSON.stringify({ created, error, left, maxRssBytes })}\n`)
