import { afterEach, beforeEach, expect, test, vi } from 'vitest'
import { SNAPSHOT_DELAY_MS, SnapshotHistory } from './snapshotHistory'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

function doc() {
  const state = { value: 'a' }
  const history = new SnapshotHistory(() => JSON.stringify(state))
  history.reset()
  const set = (v: string) => {
    state.value = v
    history.changed()
  }
  const restore = (s: string | null) => {
    if (s !== null) Object.assign(state, JSON.parse(s))
  }
  return { state, history, set, restore }
}

test('a snapshot is taken 500 ms after the last change, not on every keystroke', () => {
  const d = doc()
  d.set('ab')
  vi.advanceTimersByTime(300)
  d.set('abc')
  vi.advanceTimersByTime(499)
  expect(d.history.entries).toHaveLength(1)
  vi.advanceTimersByTime(1)
  expect(d.history.entries.map((e) => JSON.parse(e).value)).toEqual(['a', 'abc'])
})

test('undo and redo step through snapshots; a new change after undo drops the redo side', () => {
  const d = doc()
  d.set('b')
  vi.advanceTimersByTime(500)
  d.set('c')
  vi.advanceTimersByTime(500)
  d.restore(d.history.undo())
  expect(d.state.value).toBe('b')
  d.restore(d.history.undo())
  expect(d.state.value).toBe('a')
  expect(d.history.undo()).toBeNull()
  d.restore(d.history.redo())
  expect(d.state.value).toBe('b')
  d.set('x')
  vi.advanceTimersByTime(500)
  expect(d.history.redo()).toBeNull()
  expect(d.history.entries.map((e) => JSON.parse(e).value)).toEqual(['a', 'b', 'x'])
})

test('undo right after typing goes back to before the typing', () => {
  const d = doc()
  d.set('typed')
  d.restore(d.history.undo())
  expect(d.state.value).toBe('a')
  d.restore(d.history.redo())
  expect(d.state.value).toBe('typed')
})

test('a change back to the same state records nothing; at most 100 entries', () => {
  const d = doc()
  d.set('a')
  vi.advanceTimersByTime(500)
  expect(d.history.entries).toHaveLength(1)
  for (let i = 0; i < 120; i++) {
    d.set(String(i))
    vi.advanceTimersByTime(500)
  }
  expect(d.history.entries).toHaveLength(100)
  expect(d.history.cursor).toBe(99)
})

test('a held gesture is one snapshot however long it pauses; undo during it records what is there', () => {
  let doc = 'a'
  const h = new SnapshotHistory(() => doc)
  h.reset()
  h.hold(true)
  doc = 'b'
  h.changed()
  vi.advanceTimersByTime(2000)
  doc = 'c'
  h.changed()
  vi.advanceTimersByTime(2000)
  expect(h.entries).toEqual(['a'])
  expect(h.pending).toBe(true)
  h.hold(false)
  expect(h.entries).toEqual(['a'])
  vi.advanceTimersByTime(SNAPSHOT_DELAY_MS)
  expect(h.entries).toEqual(['a', 'c'])

  h.hold(true)
  doc = 'd'
  h.changed()
  vi.advanceTimersByTime(2000)
  expect(h.undo()).toBe('c')
  expect(h.entries).toEqual(['a', 'c', 'd'])
  h.hold(false)
  vi.advanceTimersByTime(2000)
  expect(h.entries).toEqual(['a', 'c', 'd'])
})
