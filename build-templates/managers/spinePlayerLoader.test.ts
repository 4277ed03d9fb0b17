import { afterEach, describe, expect, test, vi } from 'vitest'

// The vendor's player, replaced by a recorder: what it was created with, and what its callbacks do.
const created: { container: unknown; config: Record<string, any>; player: any }[] = []
vi.mock('@esotericsoftware/spine-player', () => ({
  SpinePlayer: class {
    animationState = { setAnimation: vi.fn() }
    lost = 0
    context = { gl: { getExtension: (name: string) => (name === 'WEBGL_lose_context' ? { loseContext: () => this.lost++ } : null) } }
    disposeCalls = 0
    constructor(container: unknown, config: Record<string, any>) {
      created.push({ container, config, player: this })
    }
    dispose() {
      this.disposeCalls++
    }
  },
}))

const { mountSpinePlayer } = await import('./spinePlayerLoader.js')

const ATLAS = 'Hero Body.png\nsize: 64, 64\nbody\n  bounds: 0, 0, 8, 8\n\nhero-face.png\nsize: 32, 32\nface\n  bounds: 0, 0, 8, 8\n'

function fetchAnswering(body: string | null) {
  return vi.fn(async () => (body === null ? { ok: false, status: 404, text: async () => '' } : { ok: true, status: 200, text: async () => body }))
}

afterEach(() => {
  created.length = 0
  vi.unstubAllGlobals()
})

describe('mountSpinePlayer', () => {
  test('maps each atlas page to the game file the resolver names, and warns about a page it cannot find', async () => {
    vi.stubGlobal('fetch', fetchAnswering(ATLAS))
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const container = {}
    const player = await mountSpinePlayer(container, {
      skeletonUrl: 'assets/spine/hero.json',
      atlasUrl: 'assets/spine/hero.atlas',
      resolveTextureUrl: (page: string) => (page === 'Hero Body.png' ? 'assets/spine/hero_body.png' : null),
      animation: 'walk',
      loop: true,
    })
    expect(created).toHaveLength(1)
    expect(created[0].container).toBe(container)
    expect(player).toBe(created[0].player)
    expect(created[0].config).toMatchObject({
      skeleton: 'assets/spine/hero.json',
      atlas: 'assets/spine/hero.atlas',
      rawDataURIs: { 'assets/spine/Hero Body.png': 'assets/spine/hero_body.png' },
      showControls: false,
      showLoading: false,
      alpha: true,
      animation: 'walk',
      loop: true,
    })
    expect(warn.mock.calls.map((c) => c[0])).toEqual(['Spine: texture page "hero-face.png" not found'])
    created[0].config.success(player)
    expect(player.animationState.setAnimation).not.toHaveBeenCalled() // looping is the vendor's default
    warn.mockRestore()
  })

  test('an atlas that cannot be fetched is warned about and the player is still made, without redirections', async () => {
    vi.stubGlobal('fetch', fetchAnswering(null))
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    await mountSpinePlayer({}, { skeletonUrl: 's.json', atlasUrl: 'a/b.atlas', resolveTextureUrl: () => 'x' })
    expect(warn.mock.calls[0][0]).toBe('Spine: failed to read atlas "a/b.atlas"')
    expect(created[0].config.rawDataURIs).toEqual({})
    warn.mockRestore()
  })

  test('loop false plays the named animation once; dispose gives the WebGL context back, once', async () => {
    vi.stubGlobal('fetch', fetchAnswering(ATLAS))
    const player = await mountSpinePlayer({}, { skeletonUrl: 's.json', atlasUrl: 'a.atlas', animation: 'wave', loop: false, backgroundColor: '#112233' })
    expect(created[0].config.backgroundColor).toBe('#112233')
    created[0].config.success(player)
    expect(player.animationState.setAnimation).toHaveBeenCalledWith(0, 'wave', false)
    player.dispose()
    player.dispose()
    expect(player.disposeCalls).toBe(1)
    expect(player.lost).toBe(1)
  })
})
