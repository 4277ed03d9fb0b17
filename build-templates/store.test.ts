import { describe, expect, test } from 'vitest'
import { createRuntimeSandbox } from './testing/runtimeSandbox'

const MANIFEST = [
  { name: 'hero.png', key: 'hero', path: 'assets/images/hero.png', kind: 'image' },
  { name: 'theme.ogg', key: 'theme', path: 'assets/audio/music/theme.ogg', kind: 'audio', type: 'music' },
  { name: 'hero.json', key: 'hero', path: 'assets/spine/hero.json', kind: 'spineSkeleton' },
  { name: 'first_chapter.zvcp', key: 'first_chapter', path: 'assets/chapters/first_chapter.zvcp', kind: 'chapter' },
  { name: 'click.wav', key: 'click', path: 'assets/click.wav', kind: 'audio', type: 'sfx' },
]

const CHARACTERS = {
  anna: { key: 'anna', image: 'assets/images/anna.png', variants: { happy: { image: 'assets/images/anna_happy.png', properties: {} } } },
  bob: { key: 'bob', emotes: { sad: 'assets/images/bob_sad.png' } },
}

function sandbox(fetch?: typeof globalThis.fetch) {
  const s = createRuntimeSandbox({
    fetch,
    tokens: {
      ASSET_MANIFEST: JSON.stringify(MANIFEST),
      CHARACTER_REGISTRY: JSON.stringify(CHARACTERS),
      DEFAULT_VARIABLES: JSON.stringify({ gold: 10, name: 'Mira' }),
    },
  })
  s.load('store.js')
  return s
}

function jsonResponse(body: unknown, status = 200) {
  return new Response(JSON.stringify(body), { status })
}

describe('log functions', () => {
  test('console lines carry the caller file and line; listeners get the arguments unchanged', () => {
    const s = sandbox()
    s.run(`
      var heard = [];
      function listener(level, args) { heard.push([level, args]); }
      Logger.Register(listener);
      Logger.Register(listener);
    `)
    s.run('\n\nlog("hello", 42);\nlogWarning({ a: 1 });\nlogError("bad");', 'intro.js')
    expect(s.consoleCalls.map((c) => [c.method, c.args])).toEqual([
      ['log', ['[intro.js:3] hello', 42]],
      ['warn', ['[intro.js:4]', { a: 1 }]],
      ['error', ['[intro.js:5] bad']],
    ])
    const heard = s.run<[string, unknown[]][]>('heard')
    expect(heard.map(([level, args]) => [level, [...args]])).toEqual([
      ['log', ['hello', 42]],
      ['log', ['hello', 42]],
      ['warn', [{ a: 1 }]],
      ['warn', [{ a: 1 }]],
      ['error', ['bad']],
      ['error', ['bad']],
    ])
    s.run('Logger.Unregister(listener); heard.length = 0; log("once");')
    expect(s.run<number>('heard.length')).toBe(1)
  })

  test('a listener that throws does not stop the others', () => {
    const s = sandbox()
    s.run(`
      var heard = 0;
      Logger.Register(function () { throw new Error("boom"); });
      Logger.Register(function () { heard++; });
      log("x");
    `)
    expect(s.run<number>('heard')).toBe(1)
  })
})

describe('Assets lookups', () => {
  test.each([
    // key, kind, expected path (null: not found)
    ['hero', undefined, 'assets/images/hero.png'],
    ['hero.png', undefined, 'assets/images/hero.png'],
    ['hero', 'spineSkeleton', 'assets/spine/hero.json'],
    ['hero.json', 'image', null],
    ['theme', 'audio', 'assets/audio/music/theme.ogg'],
    ['nothing', undefined, null],
  ])('Get(%s, %s)', (key, kind, expected) => {
    const s = sandbox()
    const found = s.run<{ path: string } | null>(`Assets.Get(${JSON.stringify(key)}, ${JSON.stringify(kind)})`)
    expect(found ? found.path : null).toBe(expected)
  })

  test('registered extra assets win for their kind only, and GetAll lists the manifest alone', () => {
    const s = sandbox()
    s.run('Assets.Register("theme", "audio", { custom: true })')
    expect(s.run('Assets.Get("theme", "audio")')).toEqual({ custom: true })
    expect(s.run<{ path: string }>('Assets.Get("theme")').path).toBe('assets/audio/music/theme.ogg')
    expect(s.run<{ key: string }[]>('Assets.GetAll("audio")').map((e) => e.key)).toEqual(['theme', 'click'])
  })

  test('typed getters give url and entry, or warn on the console only and give null', () => {
    const s = sandbox()
    s.run('var heard = 0; Logger.Register(function () { heard++; });')
    const image = s.run<{ url: string; e: { key: string } }>('Assets.GetImage("hero")')
    expect(image.url).toBe('assets/images/hero.png')
    expect(image.e.key).toBe('hero')
    expect(s.run('Assets.GetAudio("missing")')).toBeNull()
    expect(s.run('Assets.GetChapter("nope")')).toBeNull()
    expect(s.consoleText('warn')).toEqual(['Assets: audio "missing" not found', 'Assets: chapter "nope" not found'])
    expect(s.run('heard')).toBe(0)
  })

  test('characters and their variants, older emotes included', () => {
    const s = sandbox()
    expect(s.run<{ image: string }>('Assets.GetCharacter("anna")').image).toBe('assets/images/anna.png')
    expect(s.run<{ image: string }>('Assets.GetVariant("anna", "happy")').image).toBe('assets/images/anna_happy.png')
    expect(s.run('Assets.GetVariant("bob", "sad")')).toEqual({ image: 'assets/images/bob_sad.png', properties: {} })
    expect(s.run('Assets.GetCharacter("nobody")')).toBeNull()
    expect(s.run('Assets.GetCharacter("toString")')).toBeNull()
    expect(s.run('Assets.GetVariant("anna", "angry")')).toBeNull()
  })
})

describe('Assets loading', () => {
  test('concurrent loads share one fetch; a failed load is tried again next time', async () => {
    const urls: string[] = []
    let fail = true
    const s = sandbox(async (url) => {
      urls.push(String(url))
      await new Promise((r) => setTimeout(r, 5))
      if (fail) return new Response('gone', { status: 404 })
      return jsonResponse({ nodes: [] })
    })
    const first = s.run<Promise<unknown>>('Assets.LoadFile("first_chapter", "chapter")')
    const second = s.run<Promise<unknown>>('Assets.LoadFile("first_chapter", "chapter")')
    expect(first).toBe(second)
    await expect(first).rejects.toThrow('HTTP 404 loading "assets/chapters/first_chapter.zvcp"')
    expect(urls).toHaveLength(1)

    fail = false
    await expect(s.run<Promise<unknown>>('Assets.LoadFile("first_chapter", "chapter")')).resolves.toEqual({ nodes: [] })
    expect(urls).toHaveLength(2)
    await s.run<Promise<unknown>>('Assets.LoadFile("first_chapter", "chapter")')
    expect(urls).toHaveLength(2)
  })

  test('a key missing from the manifest rejects without fetching', async () => {
    const urls: string[] = []
    const s = sandbox(async (url) => {
      urls.push(String(url))
      return jsonResponse({})
    })
    await expect(s.run<Promise<unknown>>('Assets.LoadFile("ghost", "chapter")')).rejects.toThrow(
      'Asset "ghost" (chapter) not found in manifest',
    )
    expect(urls).toEqual([])
  })

  test('LodeFileFromURL fetches the normalised path and never caches', async () => {
    const urls: string[] = []
    const s = sandbox(async (url) => {
      urls.push(String(url))
      return jsonResponse({ ok: true })
    })
    await s.run('Assets.LodeFileFromURL("assets/Chapters/My Story.zvcp")')
    await s.run('Assets.LodeFileFromURL("assets/Chapters/My Story.zvcp")')
    expect(urls).toEqual(['assets/chapters/my_story.zvcp', 'assets/chapters/my_story.zvcp'])
  })
})

describe('Store', () => {
  test('Get stores the default of a missing key and keeps the stored value afterwards', () => {
    const s = sandbox()
    expect(s.run('Store.Get("scene_visits", 0)')).toBe(0)
    expect(s.run('Store.Get("scene_visits", 5)')).toBe(0)
    expect(s.run('Store.Get("gold", 99)')).toBe(10)
    expect(s.run('Store.Get("never")')).toBeUndefined()
    expect(s.run('Object.keys(Store.GetState()).includes("never")')).toBe(true)
    expect(JSON.parse(s.run('JSON.stringify(Store.GetState())'))).toEqual({
      gold: 10,
      name: 'Mira',
      scene_visits: 0,
      paused: false,
    })
  })

  test('listeners run synchronously in order with (new, old), even when nothing changed', () => {
    const s = sandbox()
    s.run(`
      var calls = [];
      function a(n, o) { calls.push(["a", n, o]); }
      function b(n, o) { calls.push(["b", n, o]); }
      Store.Register("hp", a);
      Store.Register("hp", b);
      Store.Register("hp", a);
      Store.Set("hp", 3);
      calls.push("after first");
      Store.Set("hp", 3);
      Store.Unregister("hp", a);
      Store.Set("hp", 1);
    `)
    expect(s.run('calls')).toEqual([
      ['a', 3, 3],
      ['b', 3, 3],
      ['a', 3, 3],
      'after first',
      ['a', 3, 3],
      ['b', 3, 3],
      ['a', 3, 3],
      ['b', 1, 3],
    ])
  })

  test('a failing listener is logged and the later ones still run', () => {
    const s = sandbox()
    s.run(`
      var seen = [];
      Store.Register("k", function () { throw new Error("listener broke"); });
      Store.Register("k", function (n) { seen.push(n); });
      Store.Set("k", 7);
    `)
    expect(s.run('seen')).toEqual([7])
    expect(s.consoleText('error').join('\n')).toContain('listener broke')
  })

  test('Set logs the change; SetState merges, sets paused and calls no listener', () => {
    const s = sandbox()
    s.run('var called = 0; Store.Register("gold", function () { called++; });')
    s.run('Store.Set("gold", 11)', 'scene.js')
    expect(s.consoleText('log')).toEqual(['[scene.js:1] Store set: gold = 11'])
    s.run('Store.SetState({ gold: 1, scene: "town", paused: true })')
    expect(s.run('called')).toBe(1)
    expect(JSON.parse(s.run('JSON.stringify(Store.GetState())'))).toEqual({
      gold: 1,
      name: 'Mira',
      scene: 'town',
      paused: true,
    })
    s.run('Store.SetState({ gold: 2 })')
    expect(s.run('Store.GetState().paused')).toBe(false)
  })

  test('variable names that are also object member names are ordinary variables', () => {
    const s = sandbox()
    expect(s.run('Store.Get("constructor", 1)')).toBe(1)
    s.run('Store.Set("__proto__", 5)')
    expect(s.run('Store.Get("__proto__")')).toBe(5)
  })
})
