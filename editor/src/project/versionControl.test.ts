import { describe, expect, it } from 'vitest'
import { MemoryProjectBackend } from './backends/memoryBackend'
import { desktopFixture, memoryFixture } from './backends/testing/backendFixtures'
import { GIT_IGNORE, initialiseRepository } from './versionControl'

describe.each([
  ['browser storage', memoryFixture],
  ['the desktop', desktopFixture],
])('Git initialisation in %s', (_where, makeFixture) => {
  it('writes a repository on "main" and the ignore file into the project folder', async () => {
    const fx = makeFixture()
    const id = await fx.makeProjectFolder('Versioned')
    expect(await fx.backend.openProject(id)).toBe(true)
    await initialiseRepository(fx.backend)
    const backend = fx.backend
    expect(await fx.read(id, ['.git', 'HEAD'])).toBe('ref: refs/heads/main\n')
    expect(await fx.read(id, ['.gitignore'])).toBe(GIT_IGNORE)
    expect(await backend.readFileRaw(['.git', 'config'])).toContain('[core]')
    const git = (await backend.readDir(['.git'])).map((e) => `${e.name}${e.kind === 'directory' ? '/' : ''}`)
    expect(git).toEqual(expect.arrayContaining(['objects/', 'refs/', 'HEAD', 'config']))
    expect(GIT_IGNORE.split('\n').slice(0, 3)).toEqual(['# Build output', 'build/', 'dist/'])
    expect(GIT_IGNORE.endsWith('.idea/\n')).toBe(true)
  })
})

describe('the copied repository', () => {
  it('the Git library reads the copied repository back', async () => {
    const backend = new MemoryProjectBackend()
    await backend.createProject('Readable')
    await initialiseRepository(backend)
    const { default: git } = await import('isomorphic-git')
    const { ScratchFs } = await import('./versionControl')
    // the project's .git, loaded into a fresh scratch, is a repository whose current branch is main
    const copy = new ScratchFs()
    const load = async (path: string[]) => {
      for (const e of await backend.readDir(path)) {
        const full = [...path, e.name]
        if (e.kind === 'directory') {
          await copy.promises.mkdir('/' + full.join('/'))
          await load(full)
        } else await copy.promises.writeFile('/' + full.join('/'), (await backend.readFileBlob(full))!)
      }
    }
    await copy.promises.mkdir('/.git')
    await load(['.git'])
    expect(await git.currentBranch({ fs: copy, dir: '/' })).toBe('main')
  })
})
