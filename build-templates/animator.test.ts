// @vitest-environment happy-dom
import { beforeAll, describe, expect, test } from 'vitest'

interface Timer {
  start(id: string): void
  pause(): void
  resume(): void
  reset(): void
  readonly running: boolean
}
interface AnimatorApi {
  markerRanges(f: number, e: number, d: number): [number, number][]
  createMarkerTimer(el: object, clock: Clock): Timer
  installControls(el: HTMLElement, baseClass: string, clock?: Clock): HTMLElement
}
interface Clock {
  now(): number
  requestFrame(fn: () => void): number
  cancelFrame(id: number): void
}

let api: AnimatorApi

beforeAll(async () => {
  await import('./animator.js')
  api = (window as unknown as { ZvAnimator: AnimatorApi }).ZvAnimator
})

/** A clock whose frames run only when the test advances time. */
function fakeClock() {
  let t = 1000
  let nextId = 1
  const frames = new Map<number, () => void>()
  const clock: Clock = {
    now: () => t,
    requestFrame: (fn) => {
      frames.set(nextId, fn)
      return nextId++
    },
    cancelFrame: (id) => void frames.delete(id),
  }
  return {
    clock,
    /** Advances time in frame steps of `step` ms, running the frame callbacks each step. */
    advance(ms: number, step = 16) {
      const end = t + ms
      while (t < end) {
        t = Math.min(end, t + step)
        const due = [...frames.entries()]
        frames.clear()
        for (const [, fn] of due) fn()
      }
    },
    pending: () => frames.size,
  }
}

function timedElement(entry: object) {
  const fired: number[] = []
  return { el: { __zvanimEvents: { c1: entry } }, fired }
}

describe('marker ranges', () => {
  test('split of a step into in-cycle ranges, table', () => {
    const cases: [number, number, number, [number, number][]][] = [
      [0, 400, 1000, [[0, 400]]],
      [400, 1000, 1000, [[400, 1000]]],
      [1000, 1200, 1000, [[0, 200]]],
      [900, 2100, 1000, [[900, 1000], [0, 1000], [0, 100]]],
      [0, 3000, 1000, [[0, 1000], [0, 1000], [0, 1000]]],
      [500, 500, 1000, []],
      [1000, 1000, 1000, []],
      [0, 5_000_000, 1000, [[0, 1000]]],
      [0, 100, 0, []],
    ]
    for (const [f, e, d, out] of cases) expect(api.markerRanges(f, e, d), `${f}..${e}/${d}`).toEqual(out)
  })
})

describe('marker timer', () => {
  test('a marker at the middle of a three-cycle clip fires three times, a cycle apart, and the timer ends', () => {
    const c = fakeClock()
    const times: number[] = []
    const { el } = timedElement({ durationMs: 1000, iterationCount: 3, markers: [{ time: 0.5, fire: () => times.push(c.clock.now()) }] })
    const timer = api.createMarkerTimer(el, c.clock)
    timer.start('c1')
    c.advance(5000)
    expect(times).toHaveLength(3)
    expect(times[1] - times[0]).toBeGreaterThanOrEqual(984)
    expect(times[1] - times[0]).toBeLessThanOrEqual(1016)
    expect(timer.running).toBe(false)
  })

  test('a marker at the end of the cycle fires at every cycle end, also when frames land exactly on it', () => {
    for (const step of [16, 250, 1000]) {
      const c = fakeClock()
      let count = 0
      const timer = api.createMarkerTimer(timedElement({ durationMs: 1000, iterationCount: 3, markers: [{ time: 1, fire: () => count++ }] }).el, c.clock)
      timer.start('c1')
      c.advance(4000, step)
      expect(count, `frame step ${step}`).toBe(3)
    }
  })

  test('a marker at time 0 never fires; markers fire in stored order; infinite clips go on', () => {
    const c = fakeClock()
    const log: string[] = []
    const markers = [
      { time: 0, fire: () => log.push('zero') },
      { time: 0.5, fire: () => log.push('b') },
      { time: 0.5, fire: () => log.push('a') },
    ]
    const timer = api.createMarkerTimer(timedElement({ durationMs: 100, iterationCount: 'infinite', markers }).el, c.clock)
    timer.start('c1')
    c.advance(1000, 10)
    expect(log).toHaveLength(20)
    expect(log.slice(0, 2)).toEqual(['b', 'a'])
    expect(timer.running).toBe(true)
    timer.reset()
    expect(c.pending()).toBe(0)
  })

  test('a pause of two seconds shifts the schedule; a long frame gap catches up every cycle once', () => {
    const c = fakeClock()
    const times: number[] = []
    const timer = api.createMarkerTimer(
      timedElement({ durationMs: 1000, iterationCount: 3, markers: [{ time: 0.5, fire: () => times.push(c.clock.now()) }] }).el,
      c.clock,
    )
    timer.start('c1') // at 1000
    c.advance(600) // fires near 1500
    timer.pause()
    c.advance(2000)
    expect(times).toHaveLength(1)
    timer.resume() // elapsed continues from about 600
    c.advance(1000)
    expect(times).toHaveLength(2)
    expect(times[1]).toBeGreaterThanOrEqual(1000 + 1500 + 2000 - 16)
    expect(times[1]).toBeLessThanOrEqual(1000 + 1500 + 2000 + 16)
    c.advance(10_000, 10_000)
    expect(times).toHaveLength(3)
  })

  test('a clip without markers runs no timer', () => {
    const c = fakeClock()
    const timer = api.createMarkerTimer({ __zvanimEvents: {} }, c.clock)
    timer.start('c1')
    expect(timer.running).toBe(false)
    expect(c.pending()).toBe(0)
  })
})

describe('animator controls on an element', () => {
  function animator() {
    const el = document.createElement('div')
    el.className = 'scene-anim'
    el.dataset.animator = 'true'
    el.dataset.animatorClips = JSON.stringify({ intro: 'ancl-1', loop: 'ancl-2' })
    el.dataset.animatorDefaultClip = 'ancl-1'
    const c = fakeClock()
    let beats = 0
    ;(el as unknown as { __zvanimEvents: object }).__zvanimEvents = {
      'ancl-2': { durationMs: 100, iterationCount: 2, markers: [{ time: 0.5, fire: () => beats++ }] },
    }
    api.installControls(el, 'scene-anim', c.clock)
    return { el: el as HTMLElement & Record<string, (k?: string) => void>, c, beats: () => beats }
  }
  const playing = (el: HTMLElement) => [...el.classList].filter((c) => c.includes('--playing-'))

  test('play resolves names, then IDs, then the default clip; one clip plays at a time', () => {
    const { el } = animator()
    el.play()
    expect(playing(el)).toEqual(['scene-anim--playing-ancl-1'])
    el.play('loop')
    expect(playing(el)).toEqual(['scene-anim--playing-ancl-2'])
    el.play('intro2')
    expect(playing(el)).toEqual(['scene-anim--playing-intro2'])
    el.classList.add('scene-anim--state')
    el.stop()
    expect(playing(el)).toEqual([])
    expect(el.classList.contains('scene-anim--state')).toBe(true)
  })

  test('pause sets the play-state variable and holds markers; resume and restart continue and restart them', () => {
    const { el, c, beats } = animator()
    el.play('loop')
    c.advance(40, 10)
    el.pause()
    expect(el.style.getPropertyValue('--zvanim-play-state')).toBe('paused')
    c.advance(500, 10)
    expect(beats()).toBe(0)
    el.resume()
    expect(el.style.getPropertyValue('--zvanim-play-state')).toBe('')
    c.advance(20, 10)
    expect(beats()).toBe(1)
    el.restart()
    expect(playing(el)).toEqual(['scene-anim--playing-ancl-2'])
    c.advance(1000, 10)
    expect(beats()).toBe(3)
    el.stop()
    el.restart()
    expect(playing(el)).toEqual([])
  })
})
