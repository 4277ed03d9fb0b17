// @vitest-environment happy-dom
import { beforeEach, expect, test } from 'vitest'
import { createPinia, defineStore, setActivePinia } from 'pinia'
import { persistStore } from './persistedStore'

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
