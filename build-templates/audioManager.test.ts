import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { FakeAudio, fakeAudioGame, type FakeGain } from './test-support/fakeAudio'

const entry = (key: string, folder = 'music') => ({
  name: `${key}.ogg`,
  key,
  path: `assets/audio/${folder}/${key}.ogg`,
  kind: 'audio',
  type: folder,
})
const MANIFEST = [entry('theme'), entry('battle'), entry('rain', 'ambient'), entry('wind', 'ambient'), entry('click', 'sfx'), entry('hello', 'voice'), entry('broken', 'sfx')]
const FILES = {
  'assets/audio/sfx/click.ogg': 'AUDIO:click',
  'assets/audio/voice/hello.ogg': 'AUDIO:hello',
  'assets/audio/sfx/broken.ogg': '<html>error page</html>',
  'custom/click2.ogg': 'AUDIO:click2',
}

const flush = () => vi.advanceTimersByTimeAsync(0)

/** The track gains currently feeding a bus. */
function tracksOn(bus: FakeGain, all: FakeGain[]) {
  return all.filter((g) => g.outputs.has(bus) && g.kind === 'gain')
}

beforeEach(() => {
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
})

describe('the audio graph', () => {
  test('four buses feed the master, which feeds the output; all start at 1', () => {
    const { manager, ctx, buses } = fakeAudioGame()
    expect(manager.ctx).toBe(ctx)
    expect([...buses.master.outputs]).toEqual([ctx.destination])
    for (const bus of [buses.music, buses.sfx, buses.ambient, buses.voice]) {
      expect([...bus.outputs]).toEqual([buses.master])
      expect(bus.gain.value).toBe(1)
    }
  })
})

describe('music', () => {
  test('a new track streams through its own gain on the music bus and fades in once the context runs', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST })
    const changed: unknown[] = []
    game.manager.Register('MusicChanged', (data: unknown, record: unknown) => void changed.push([data, record]))
    game.manager.PlayMusic('theme', 2)
    const el = FakeAudio.all[0]
    expect(el).toMatchObject({ src: 'assets/audio/music/theme.ogg', loop: true, crossOrigin: 'anonymous' })
    const trackGain = tracksOn(game.buses.music, game.ctx.gains)[0]
    expect(trackGain.gain.value).toBe(0)
    await flush()
    expect(el.paused).toBe(false)
    expect(trackGain.gain.lastRamp()).toEqual({ to: 1, at: 2 })
    expect(changed).toEqual([[MANIFEST[0], {}]])
  })

  test('asking for the track already playing changes nothing', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST })
    let events = 0
    game.manager.Register('MusicChanged', () => void events++)
    game.manager.PlayMusic('theme')
    game.manager.PlayMusic('theme')
    await flush()
    expect(FakeAudio.all).toHaveLength(1)
    expect(events).toBe(1)
  })

  test('quick changes each release their own old track one fade later; returning to a track starts afresh', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST })
    game.manager.PlayMusic('theme')
    await flush()
    await vi.advanceTimersByTimeAsync(500)
    game.manager.PlayMusic('battle')
    await flush()
    const [theme, battle] = FakeAudio.all
    await vi.advanceTimersByTimeAsync(500)
    game.manager.PlayMusic('theme')
    await flush()
    const themeAgain = FakeAudio.all[2]
    expect(themeAgain).not.toBe(theme)
    expect(theme.paused).toBe(false) // replaced at 0.5 s, fading out until 1.5 s
    await vi.advanceTimersByTimeAsync(500)
    expect(theme.paused).toBe(true)
    expect(theme.src).toBe('')
    expect(battle.paused).toBe(false) // replaced at 1 s, fading out until 2 s
    await vi.advanceTimersByTimeAsync(500)
    expect(battle.paused).toBe(true)
    expect(battle.src).toBe('')
    expect(themeAgain.paused).toBe(false)
    const live = tracksOn(game.buses.music, game.ctx.gains)
    expect(live).toHaveLength(1) // released tracks are disconnected from the bus
    expect(live[0].gain.lastRamp()).toEqual({ to: 1, at: 1 })
  })

  test('StopMusic fades out, forgets the track at once, and reports; with no music it does nothing', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST })
    const stopped: unknown[] = []
    game.manager.Register('MusicStopped', (d: unknown) => void stopped.push(d))
    game.manager.StopMusic()
    await flush()
    expect(stopped).toEqual([])
    game.manager.PlayMusic('theme')
    await flush()
    const gain = tracksOn(game.buses.music, game.ctx.gains)[0]
    game.manager.StopMusic(0.5)
    await flush()
    expect(stopped).toEqual([[]])
    expect(gain.gain.lastRamp()).toEqual({ to: 0, at: 0.5 })
    game.manager.PlayMusic('theme') // no longer current: a fresh element
    expect(FakeAudio.all).toHaveLength(2)
    await vi.advanceTimersByTimeAsync(500)
    expect(FakeAudio.all[0].paused).toBe(true)
    expect(FakeAudio.all[0].loads).toBe(1)
  })

  test.each([
    ['missing', undefined, 1],
    ['not a number', 'loud', 1],
    ['negative', -3, 1],
    ['zero', 0, 0],
    ['numeric text', '2.5', 2.5],
  ])('a fade that is %s gives a ramp of the right length', async (_what, fade, seconds) => {
    const game = fakeAudioGame({ manifest: MANIFEST })
    game.manager.PlayMusic('theme', fade)
    await flush()
    expect(tracksOn(game.buses.music, game.ctx.gains)[0].gain.lastRamp()).toEqual({ to: 1, at: seconds })
  })

  test('an unknown track is reported and nothing changes', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST })
    game.manager.PlayMusic('theme')
    game.manager.PlayMusic('nope')
    await flush()
    expect(game.logs).toContainEqual({ level: 'warn', args: ['Music "nope" not found'] })
    expect(FakeAudio.all).toHaveLength(1)
    expect(FakeAudio.all[0].paused).toBe(false)
  })

  test('refused playback is reported as an error', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST })
    FakeAudio.refusePlay = true
    game.manager.PlayMusic('theme')
    await flush()
    expect(game.logs.find((l) => l.level === 'error')?.args[0]).toBe('Audio Playback Error:')
  })

  test('a track replaced before the context may run never starts playing', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST })
    let unlock: () => void = () => {}
    game.ctx.resumeGate = new Promise((r) => (unlock = r))
    game.manager.PlayMusic('theme')
    game.manager.PlayMusic('battle')
    await vi.advanceTimersByTimeAsync(2000)
    unlock()
    await flush()
    const [theme, battle] = FakeAudio.all
    expect(theme.paused).toBe(true)
    expect(battle.paused).toBe(false)
    expect(game.logs.filter((l) => l.level === 'error')).toEqual([])
  })
})

describe('ambient loops', () => {
  test('a cross-fade leaves only the new loop playing once the fade has passed', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST })
    game.manager.PlayAmbient('rain')
    game.manager.PlayAmbient('wind', 2)
    const [rain, wind] = FakeAudio.all
    expect(rain.paused).toBe(false)
    expect(wind.paused).toBe(false)
    expect(tracksOn(game.buses.ambient, game.ctx.gains).map((g) => g.gain.lastRamp())).toEqual([
      { to: 0, at: 2 },
      { to: 1, at: 2 },
    ])
    await vi.advanceTimersByTimeAsync(2000)
    expect(rain.paused).toBe(true)
    expect(wind.paused).toBe(false)
    expect(tracksOn(game.buses.ambient, game.ctx.gains)).toHaveLength(1)
  })

  test('StopAmbient then PlayAmbient of another loop leaves the new loop playing', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST })
    const events: string[] = []
    game.manager.Register('AmbientChanged', (e: { key: string }) => void events.push(`changed:${e.key}`))
    game.manager.Register('AmbientStopped', () => void events.push('stopped'))
    game.manager.PlayAmbient('rain')
    game.manager.StopAmbient()
    game.manager.PlayAmbient('wind')
    await vi.advanceTimersByTimeAsync(1500)
    expect(FakeAudio.all.map((el) => el.paused)).toEqual([true, false])
    expect(events).toEqual(['changed:rain', 'stopped', 'changed:wind'])
  })

  test('an unknown loop is reported', () => {
    const game = fakeAudioGame({ manifest: MANIFEST })
    game.manager.PlayAmbient('nope')
    expect(game.logs).toContainEqual({ level: 'warn', args: ['Ambient "nope" not found'] })
  })
})

describe('effects and voice lines', () => {
  test('a sound is fetched and decoded once, then each play is a new instance on its bus', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST, files: FILES })
    const played: unknown[] = []
    game.manager.Register('SFXPlayed', (name: unknown) => void played.push(name))
    await game.manager.PlaySFX('click')
    await game.manager.PlaySFX('click')
    await game.manager.PlayVoice('hello')
    await flush()
    expect(game.fetched).toEqual(['assets/audio/sfx/click.ogg', 'assets/audio/voice/hello.ogg'])
    expect(game.ctx.bufferSources.map((s) => [s.started, [...s.outputs][0]])).toEqual([
      [true, game.buses.sfx],
      [true, game.buses.sfx],
      [true, game.buses.voice],
    ])
    expect(played).toEqual(['click', 'click', 'hello'])
    expect(game.logs.filter((l) => l.level === 'log').map((l) => l.args.join(' '))).toEqual([
      'Play SFX: click',
      'Play SFX: click',
      'Play voice: hello',
    ])
  })

  test('two plays started together share one fetch', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST, files: FILES })
    await Promise.all([game.manager.PlaySFX('click'), game.manager.PlaySFX('click')])
    expect(game.fetched).toHaveLength(1)
    expect(game.ctx.bufferSources).toHaveLength(2)
  })

  test('an unknown name plays nothing and fails nothing', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST, files: FILES })
    await expect(game.manager.PlaySFX('nope')).resolves.toBeUndefined()
    expect(game.ctx.bufferSources).toEqual([])
  })

  test('a missing file fails with its URL; an undecodable one with the decoding error, and is not cached', async () => {
    const game = fakeAudioGame({ manifest: [...MANIFEST, entry('gone', 'sfx')], files: FILES })
    await expect(game.manager.PlaySFX('gone')).rejects.toThrow('Failed to load audio: assets/audio/sfx/gone.ogg')
    await expect(game.manager.PlaySFX('broken')).rejects.toThrow('Unable to decode audio data')
    await expect(game.manager.PlaySFX('broken')).rejects.toThrow('Unable to decode audio data')
    expect(game.fetched.filter((u) => u.endsWith('broken.ogg'))).toHaveLength(2)
    expect(game.ctx.bufferSources).toEqual([])
  })

  test('a registration overrides the manifest, even for a sound already decoded', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST, files: FILES })
    await game.manager.PlaySFX('click')
    game.manager.RegisterSFX('click', 'custom/click2.ogg')
    await game.manager.PlaySFX('click')
    expect(game.fetched).toEqual(['assets/audio/sfx/click.ogg', 'custom/click2.ogg'])
    expect(game.ctx.bufferSources[1].buffer).toEqual({ decodedFrom: 'AUDIO:click2' })
    expect(game.Assets.Get('click', 'audio')).toEqual({ path: 'custom/click2.ogg', type: 'sfx', kind: 'audio', key: 'click', name: 'click' })
  })

  test('preloading decodes effects at registration, but never music or ambient loops', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST, files: FILES })
    game.manager.RegisterAudio('pre', 'custom/click2.ogg', 'voice', { preload: true })
    game.manager.RegisterAudio('song', 'custom/click2.ogg', 'music', { preload: true })
    game.manager.RegisterMusic('song2', 'custom/click2.ogg')
    await flush()
    expect(game.ctx.decoded).toEqual(['AUDIO:click2'])
    await game.manager.PlayVoice('pre')
    expect(game.fetched).toEqual(['custom/click2.ogg'])
    game.manager.Unload('pre')
    await game.manager.PlayVoice('pre')
    expect(game.fetched).toHaveLength(2)
  })
})

describe('volumes and settings', () => {
  test('setters clamp to [0, 1], ignore non-numbers, and apply at once', () => {
    const { manager, buses } = fakeAudioGame()
    manager.SetMusicVolume(1.5)
    expect(manager.GetMusicVolume()).toBe(1)
    manager.SetMusicVolume(-2)
    expect(manager.GetMusicVolume()).toBe(0)
    manager.SetSfxVolume('0.3')
    expect(manager.GetSfxVolume()).toBe(0.3)
    expect(buses.sfx.gain.value).toBe(0.3)
    manager.SetSfxVolume('loud')
    expect(manager.GetSfxVolume()).toBe(0.3)
    manager.SetMasterVolume(0.5)
    manager.SetAmbientVolume(0.25)
    manager.SetVoiceVolume(0.75)
    expect([manager.GetMasterVolume(), manager.GetAmbientVolume(), manager.GetVoiceVolume()]).toEqual([0.5, 0.25, 0.75])
    expect(buses.master.gain.automation).toEqual([]) // no ramps
  })

  test('saved volumes come back after a reload; no stored record means all at 1; an unreadable one changes nothing', () => {
    const storage = new Map<string, string>()
    const first = fakeAudioGame({ storage })
    first.manager.LoadSettings()
    expect(first.manager.GetMasterVolume()).toBe(1)
    first.manager.SetMusicVolume(0.4)
    first.manager.SetVoiceVolume(0)
    expect(first.manager.SaveSettings()).toBe(true)
    expect(JSON.parse(storage.get('audioSettings')!)).toEqual({ master: 1, music: 0.4, sfx: 1, ambient: 1, voice: 0 })

    const second = fakeAudioGame({ storage })
    second.manager.LoadSettings()
    expect([second.manager.GetMusicVolume(), second.manager.GetVoiceVolume()]).toEqual([0.4, 0])
    expect(second.buses.music.gain.value).toBe(0.4)

    storage.set('audioSettings', '{not json')
    second.manager.SetMusicVolume(0.9)
    second.manager.LoadSettings()
    expect(second.manager.GetMusicVolume()).toBe(0.9)
  })

  test('ApplySettings sets only the buses it names, skipping nulls', () => {
    const { manager } = fakeAudioGame()
    manager.SetSfxVolume(0.2)
    manager.ApplySettings({ music: 2, sfx: null, ambient: '0.5' })
    expect([manager.GetMusicVolume(), manager.GetSfxVolume(), manager.GetAmbientVolume()]).toEqual([1, 0.2, 0.5])
  })
})

describe('event handlers', () => {
  test('handlers run in order, each awaited; null entries warn; a throwing handler is reported', async () => {
    const game = fakeAudioGame({ manifest: MANIFEST })
    const order: string[] = []
    const first = async () => {
      await Promise.resolve()
      order.push('first')
    }
    game.manager.Register('MusicChanged', first)
    game.manager.Register('MusicChanged', null)
    game.manager.Register('MusicChanged', () => {
      throw new Error('bad handler')
    })
    game.manager.Register('MusicChanged', () => void order.push('last'))
    game.manager.PlayMusic('theme')
    await flush()
    expect(order).toEqual(['first', 'last'])
    expect(game.logs).toContainEqual({ level: 'warn', args: ['Doravizo: null handler for', 'MusicChanged'] })
    expect(game.logs.some((l) => l.level === 'error' && String(l.args[1]).includes('bad handler'))).toBe(true)
    game.manager.Unregister('MusicChanged', first)
    game.manager.PlayMusic('battle')
    await flush()
    expect(order).toEqual(['first', 'last', 'last'])
  })
})

