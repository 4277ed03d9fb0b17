import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { ParticleEngine, parseColor, particleConfig, spawnPoint } from './particleEngine.js'

// A small seeded generator, so every run sees the same particles.
function seeded(seed: number): () => number {
  let a = seed >>> 0
  return () => {
    a = (a + 0x6d2b79f5) >>> 0
    let t = a
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
}

interface Drawn {
  kind: 'circle' | 'sprite'
  x: number
  y: number
  size: number
  alpha: number
  fill: string
  rotated: boolean
  blend: string
}

// A 2D context that records what was drawn, particle by particle.
function recordingContext(width = 200, height = 100) {
  const drawn: Drawn[] = []
  let clears = 0
  let cur = { x: 0, y: 0, rotated: false }
  const ctx = {
    canvas: { width, height },
    globalAlpha: 1,
    fillStyle: '',
    globalCompositeOperation: 'source-over',
    clearRect: () => void clears++,
    save: () => void (cur = { x: 0, y: 0, rotated: false }),
    restore: () => void (ctx.globalAlpha = 1),
    translate: (x: number, y: number) => void Object.assign(cur, { x, y }),
    rotate: () => void (cur.rotated = true),
    beginPath: () => {},
    arc: (_x: number, _y: number, r: number) => void drawn.push({ kind: 'circle', ...cur, size: r * 2, alpha: ctx.globalAlpha, fill: '', blend: ctx.globalCompositeOperation }),
    fill: () => void (drawn[drawn.length - 1].fill = ctx.fillStyle),
    drawImage: (_img: unknown, _x: number, _y: number, w: number) =>
      void drawn.push({ kind: 'sprite', ...cur, size: w, alpha: ctx.globalAlpha, fill: '', blend: ctx.globalCompositeOperation }),
  }
  return { ctx, drawn, clears: () => clears }
}

let now = 0
let frames = new Map<number, () => void>()
let nextId = 1

/** Advances the clock in frames of `step` ms for `total` ms, running the animation frames due. */
function play(total: number, step = 16) {
  for (let t = 0; t < total; t += step) {
    now += step
    const due = frames
    frames = new Map()
    for (const fn of due.values()) fn()
  }
}

beforeEach(() => {
  now = 0
  frames = new Map()
  vi.spyOn(performance, 'now').mockImplementation(() => now)
  vi.spyOn(Math, 'random').mockImplementation(seeded(42))
  vi.stubGlobal('requestAnimationFrame', (fn: () => void) => {
    const id = nextId++
    frames.set(id, fn)
    return id
  })
  vi.stubGlobal('cancelAnimationFrame', (id: number) => void frames.delete(id))
})
afterEach(() => {
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
})

// The engine's constructor takes a real 2D context in the game.
const engine = (ctx: unknown, config: Record<string, unknown>) =>
  new ParticleEngine(ctx as CanvasRenderingContext2D, config)

describe('settings', () => {
  test.each([
    ['#f00', [255, 0, 0]],
    ['00F', [0, 0, 255]],
    ['#A1b2C3', [161, 178, 195]],
    ['red', [255, 255, 255]],
    ['#ff00', [255, 255, 255]],
    [' #fff', [255, 255, 255]],
    ['', [255, 255, 255]],
    [undefined, [255, 255, 255]],
  ])('colour %j reads as %j', (text, rgb) => {
    expect(parseColor(text)).toEqual(rgb)
  })

  test('given settings replace defaults even when 0 or empty; numbers that are not numbers keep the default', () => {
    const c = particleConfig({ gravity: 0, spread: 0, sprite: '', emissionRate: 'lots', maxParticles: NaN, speedMax: '80', custom: 'kept' })
    expect(c).toMatchObject({ gravity: 0, spread: 0, sprite: '', emissionRate: 20, maxParticles: 200, speedMax: 80, custom: 'kept' })
    expect(particleConfig(undefined)).toMatchObject({ spawnShape: 'rect', direction: -90, lifetimeMax: 2000, blendMode: 'normal' })
  })
})

describe('spawning', () => {
  test('spawn areas: a point, a rectangle around the offset centre, an even disc', () => {
    const random = seeded(7)
    const base = particleConfig({ spawnOffsetX: 25, spawnOffsetY: 50 })
    expect(spawnPoint({ ...base, spawnShape: 'point' }, 200, 100, random)).toEqual([50, 50])

    for (const shape of ['rect', 'hexagon']) {
      const c = { ...base, spawnShape: shape, spawnWidth: 50, spawnHeight: 20 }
      for (let i = 0; i < 500; i++) {
        const [x, y] = spawnPoint(c, 200, 100, random)
        expect(x).toBeGreaterThanOrEqual(0)
        expect(x).toBeLessThan(100)
        expect(y).toBeGreaterThanOrEqual(40)
        expect(y).toBeLessThan(60)
      }
    }

    // radius 50 % of half the smaller side (100) = 25 px; even over the area means a mean
    // distance of two thirds of the radius
    const c = { ...base, spawnShape: 'circle', spawnRadius: 50 }
    let sum = 0
    for (let i = 0; i < 4000; i++) {
      const [x, y] = spawnPoint(c, 200, 100, random)
      const d = Math.hypot(x - 50, y - 50)
      expect(d).toBeLessThanOrEqual(25)
      sum += d
    }
    expect(sum / 4000 / 25).toBeCloseTo(2 / 3, 1)
  })

  test('with the defaults about 20 particles a second rise within ±15° of straight up and live 1 to 2 s', () => {
    const { ctx } = recordingContext()
    const e = engine(ctx, {})
    play(1000, 50)
    expect(e.particles.length).toBe(20)
    for (const p of e.particles) {
      const angle = (Math.atan2(p.vy, p.vx) * 180) / Math.PI
      expect(angle).toBeGreaterThanOrEqual(-105)
      expect(angle).toBeLessThanOrEqual(-75)
      expect(Math.hypot(p.vx, p.vy)).toBeGreaterThanOrEqual(20)
      expect(Math.hypot(p.vx, p.vy)).toBeLessThanOrEqual(60)
      expect(p.life).toBeGreaterThanOrEqual(1000)
      expect(p.life).toBeLessThanOrEqual(2000)
    }
  })

  test('at the cap further spawns are dropped, not saved up for later', () => {
    const { ctx } = recordingContext()
    const e = engine(ctx, { maxParticles: 5, emissionRate: 100, lifetimeMin: 60000, lifetimeMax: 60000 })
    play(2000, 50)
    expect(e.particles.length).toBe(5)
    e.particles.length = 0
    play(10, 10) // 100 per second owes one particle in 10 ms
    expect(e.particles.length).toBe(1)
    e.burst(1000)
    expect(e.particles.length).toBe(5)
  })
})

describe('simulation', () => {
  test('gravity changes the velocity before the position moves, and particles die at the end of their life', () => {
    const { ctx } = recordingContext(200, 100)
    const e = engine(ctx, { autoplay: false, loop: false, spawnShape: 'point', speedMin: 0, speedMax: 0, gravity: 100, lifetimeMin: 1000, lifetimeMax: 1000 })
    e.spawn()
    for (let i = 0; i < 9; i++) e.update(100)
    // vy is 10, 20, ... 90 px/s in the nine steps: y moves 0.1 × (10 + ... + 90) = 45 px
    expect(e.particles[0].y).toBeCloseTo(50 + 45, 6)
    expect(e.particles[0].x).toBeCloseTo(100, 6)
    e.update(100)
    expect(e.particles).toEqual([])
  })

  test('prewarm simulates one lifetime in 33 ms steps before anything is drawn, and only when looping', () => {
    const steps = vi.spyOn(ParticleEngine.prototype, 'update')
    const { ctx, clears } = recordingContext()
    const warm = engine(ctx, { prewarm: true, lifetimeMax: 2000 })
    expect(steps).toHaveBeenCalledTimes(61)
    expect(steps.mock.calls.every((c) => c[0] === 33)).toBe(true)
    expect(clears()).toBe(0)
    expect(warm.particles.length).toBeGreaterThan(25)

    steps.mockClear()
    engine(recordingContext().ctx, { prewarm: true, lifetimeMin: 0, lifetimeMax: 0 })
    expect(steps).toHaveBeenCalledTimes(31) // 1000 ms when the lifetime is 0
    steps.mockClear()
    engine(recordingContext().ctx, { prewarm: true, loop: false })
    expect(steps).not.toHaveBeenCalled()
  })

  test('a frame after a long stall advances the effect by at most 100 ms', () => {
    const { ctx } = recordingContext()
    const e = engine(ctx, { loop: false, autoplay: false, lifetimeMin: 60000, lifetimeMax: 60000 })
    e.burst(1)
    play(16, 16)
    now += 5000
    const before = e.particles[0].age
    play(16, 16)
    expect(e.particles[0].age - before).toBe(100)
  })

  test('pause freezes the picture; resume after ten seconds goes on as if no time had passed', () => {
    const { ctx, drawn } = recordingContext()
    const e = engine(ctx, { lifetimeMin: 60000, lifetimeMax: 60000 })
    play(500)
    e.pause()
    const frozen = JSON.stringify(e.particles)
    const drawsBefore = drawn.length
    play(10000, 50)
    expect(JSON.stringify(e.particles)).toBe(frozen)
    expect(drawn.length).toBe(drawsBefore)
    expect(frames.size).toBe(1) // frames keep coming while paused
    e.resume()
    play(16, 16)
    expect(e.particles[0].age).toBe(JSON.parse(frozen)[0].age + 16)
  })
})

describe('controls', () => {
  test('a one-shot effect draws nothing until burst(), emits nothing more, and stops asking for frames when burnt out', () => {
    const { ctx, drawn } = recordingContext()
    const e = engine(ctx, { loop: false })
    play(500)
    expect(drawn).toEqual([])
    e.burst()
    expect(e.particles.length).toBe(20)
    play(300)
    expect(e.particles.length).toBe(20)
    expect(drawn.length).toBeGreaterThan(0)
    play(2000)
    expect(e.particles.length).toBe(0)
    expect(frames.size).toBe(0)
    expect(e.running).toBe(true)
    e.burst(3)
    play(16, 16)
    expect(e.particles.length).toBe(3)
    expect(frames.size).toBe(1)
  })

  test('stop() clears the particles, the canvas and the pending frame; start() begins from empty', () => {
    const { ctx, clears } = recordingContext()
    const e = engine(ctx, {})
    play(1000)
    expect(e.particles.length).toBeGreaterThan(0)
    const cleared = clears()
    e.stop()
    expect(e.particles).toEqual([])
    expect(clears()).toBe(cleared + 1)
    expect(frames.size).toBe(0)
    play(1000)
    expect(e.particles).toEqual([])
    e.start()
    expect(e.particles).toEqual([])
    play(100, 50)
    expect(e.particles.length).toBe(2)
    e.start() // already running: no second loop
    expect(frames.size).toBe(1)
  })
})

describe('drawing', () => {
  test('circles fade, shrink and change colour over their life', () => {
    const { ctx, drawn } = recordingContext()
    const e = engine(ctx, {
      autoplay: false, loop: false, spawnShape: 'point', speedMin: 0, speedMax: 0,
      lifetimeMin: 1000, lifetimeMax: 1000, colorStart: '#f00', colorEnd: '#00f',
      sizeStart: 10, sizeEnd: 2, opacityStart: 1, opacityEnd: 0.5,
    })
    e.spawn()
    e.update(500)
    e.draw()
    expect(drawn).toEqual([{ kind: 'circle', x: 100, y: 50, size: 6, alpha: 0.75, fill: 'rgb(128, 0, 128)', rotated: false, blend: 'source-over' }])
  })

  test('particles with nothing to show are skipped; additive blending lasts for the drawing only', () => {
    const { ctx, drawn } = recordingContext()
    const e = engine(ctx, { autoplay: false, loop: false, sizeEnd: -8, opacityEnd: 1, blendMode: 'add', lifetimeMin: 1000, lifetimeMax: 1000 })
    e.spawn()
    e.spawn()
    e.update(200) // size 8 → -8: still 4.8 px
    e.spawn() // age 0: size 8
    e.particles[0].age = 600 // size -1.6: skipped
    e.draw()
    expect(drawn.map((d) => Math.round(d.size * 10) / 10)).toEqual([4.8, 8])
    expect(drawn.every((d) => d.blend === 'lighter')).toBe(true)
    expect(ctx.globalCompositeOperation).toBe('source-over')
  })

  test('a loaded sprite replaces circles and is rotated only when the rotation speed is not 0', () => {
    vi.stubGlobal(
      'Image',
      class {
        complete = true
        naturalWidth = 16
        src = ''
      },
    )
    for (const [rotationSpeed, rotated] of [[0, false], [90, true]] as const) {
      const { ctx, drawn } = recordingContext()
      const e = engine(ctx, { autoplay: false, loop: false, sprite: 'assets/images/spark.png', rotationSpeed })
      expect((e.sprite as { src: string }).src).toBe('assets/images/spark.png')
      e.spawn()
      e.draw()
      expect(drawn).toMatchObject([{ kind: 'sprite', size: 8, rotated }])
    }
    // a sprite that has not loaded (or failed to) leaves circles
    vi.stubGlobal('Image', class { complete = true; naturalWidth = 0; src = '' })
    const { ctx, drawn } = recordingContext()
    const e = engine(ctx, { autoplay: false, loop: false, sprite: 'missing.png' })
    e.spawn()
    e.draw()
    expect(drawn).toMatchObject([{ kind: 'circle' }])
  })
})
