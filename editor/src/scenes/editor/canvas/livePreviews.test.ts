import { describe, expect, it } from 'vitest'
import type { ProjectBackend } from '@/project/backends/projectBackend'
import { animationNamesOf, readScene3dRoot, readSkeletonAnimationNames } from './livePreviews'

const backendWith = (files: Record<string, string>) =>
  ({ readFileRaw: async (path: string[]) => files[path.join('/')] ?? null }) as unknown as ProjectBackend

describe('what the live views read from project files', () => {
  it.each([
    ['a JSON skeleton, in file order', JSON.stringify({ animations: { walk: {}, idle: {}, jump: {} } }), ['walk', 'idle', 'jump']],
    ['a skeleton without animations', JSON.stringify({ bones: [] }), []],
    ['animations that are a list', JSON.stringify({ animations: ['walk'] }), []],
    ['text that is not JSON', '{ "animations": ', []],
    ['no file', null, []],
  ])('animation names of %s', (_what, text, names) => {
    expect(animationNamesOf(text)).toEqual(names)
  })

  it('reads names only from JSON skeletons; binary ones are left to the player', async () => {
    const b = backendWith({ 'a/s.json': JSON.stringify({ animations: { run: {} } }), 'a/s.skel': JSON.stringify({ animations: { run: {} } }) })
    expect(await readSkeletonAnimationNames(b, 'a/s.json')).toEqual(['run'])
    expect(await readSkeletonAnimationNames(b, 'a/s.skel')).toEqual([])
  })

  it.each([
    ['a 3D scene', JSON.stringify({ version: 1, root: { id: '__root__', children: [] } }), true],
    ['a file without a root object', JSON.stringify({ root: [] }), false],
    ['text that is not JSON', 'nope', false],
    ['a missing file', undefined, false],
  ])('the document root of %s', async (_what, text, found) => {
    const b = backendWith(text === undefined ? {} : { 'assets/s.zv3d': text })
    expect((await readScene3dRoot(b, 'assets/s.zv3d')) !== null).toBe(found)
  })
})
