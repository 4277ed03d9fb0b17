// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { nextTick } from 'vue'
import { createPinia, defineStore, setActivePinia } from 'pinia'
import { flushPersistedStores, persistStore } from './persistedStore'

const useDemo = defineStore('demo', { state: () => ({ kept: 1, list: [] as string[], transient: 'x' }) })

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
})

test('named fields survive a new store instance; others do not', () => {
  const a = useDemo()
  persistStore(a, 'demo', ['kept', 'list'])
  a.kept = 5
  a.list.push('w')
  a.transient = 'changed'
  expect(JSON.parse(localStorage.getItem('demo')!)).toEqual({ kept: 5, list: ['w'] })

  setActivePinia(createPinia())
  const b = useDemo()
  persistStore(b, 'demo', ['kept', 'list'])
  expect(b.kept).toBe(5)
  expect(b.list).toEqual(['w'])
  expect(b.transient).toBe('x')
})

test('an unreadable entry leaves the defaults', () => {
  localStorage.setItem('demo', '{not json')
  const s = useDemo()
  persistStore(s, 'demo', ['kept'])
  expect(s.kept).toBe(1)
})

describe('with a write delay', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  test('a burst of changes is written once, after the delay, with the latest state', async () => {
    const s = useDemo()
    persistStore(s, 'demo', ['kept'], undefined, { writeDelayMs: 1000 })
    for (let k = 2; k <= 40; k++) {
      s.kept = k
      await nextTick()
    }
    expect(localStorage.getItem('demo')).toBeNull()
    vi.advanceTimersByTime(1000)
    expect(JSON.parse(localStorage.getItem('demo')!)).toEqual({ kept: 40 })
    // A later change starts a new wait.
    s.kept = 41
    await nextTick()
    vi.advanceTimersByTime(999)
    expect(JSON.parse(localStorage.getItem('demo')!)).toEqual({ kept: 40 })
    vi.advanceTimersByTime(1)
    expect(JSON.parse(localStorage.getItem('demo')!)).toEqual({ kept: 41 })
  })

  test('what is waiting is written when the page is hidden, and not again by its timer', async () => {
    const s = useDemo()
    persistStore(s, 'demo', ['list'], undefined, { writeDelayMs: 1000 })
    s.list.push('a', 'b')
    await nextTick()
    window.dispatchEvent(new Event('pagehide'))
    expect(JSON.parse(localStorage.getItem('demo')!)).toEqual({ list: ['a', 'b'] })
    localStorage.removeItem('demo')
    vi.advanceTimersByTime(2000)
    expect(localStorage.getItem('demo')).toBeNull()
    s.list.push('c')
    await nextTick()
    flushPersistedStores()
    expect(JSON.parse(localStorage.getItem('demo')!)).toEqual({ list: ['a', 'b', 'c'] })
  })
})
