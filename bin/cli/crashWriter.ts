// A child process for the crash-safety test: it opens a project folder through the command line's
// file backend and rewrites one file, alternating between two contents, until it is killed. It
// writes "ready" on stdout once the first write is under way.
import { NodeProjectBackend } from './nodeProjectBackend'

async function main(): Promise<void> {
  const [folder, file, firstPath, secondPath] = process.argv.slice(2)
  const fs = await import('node:fs/promises')
  const contents = [await fs.readFile(firstPath, 'utf8'), await fs.readFile(secondPath, 'utf8')]
  const backend = new NodeProjectBackend()
  if (!(await backend.openProject(folder))) throw new Error(`could not open ${folder}`)
  let n = 0
  process.stdout.write('ready\n')
  for (;;) await backend.writeFile([file], contents[n++ % 2])
}

main().catch((err) => {
  console.error(err)
  process.exit(1)
})
