import { expect, test } from 'vitest'
import { CommandHistory } from './commandHistory'

function counter() {
  const log: string[] = []
  const entry = (name: string, ok = true) => ({
    undo: () => {
      log.push(`undo ${name}`)
      return ok
    },
    redo: () => {
      log.push(`redo ${name}`)
      return ok
    },
  })
  return { log, entry }
}

test('undo and redo walk the entries; recording after an undo drops the redo side', async () => {
  const h = new CommandHistory()
  const { log, entry } = counter()
  h.record(entry('a'))
  h.record(entry('b'))
  expect(await h.undo()).toBe(true)
  expect(await h.undo()).toBe(true)
  expect(await h.undo()).toBe(false)
  expect(await h.redo()).toBe(true)
  h.record(entry('c'))
  expect(h.canRedo).toBe(false)
  await h.undo()
  await h.undo()
  expect(log).toEqual(['undo b', 'undo a', 'redo a', 'undo c', 'undo a'])
})

test('at most the limit is kept, the oldest dropped', async () => {
  const h = new CommandHistory(100)
  const { log, entry } = counter()
  for (let i = 0; i < 105; i++) h.record(entry(String(i)))
  expect(h.entries).toHaveLength(100)
  let steps = 0
  while (await h.undo()) steps++
  expect(steps).toBe(100)
  expect(log.at(-1)).toBe('undo 5')
})

test('a step that fails leaves the cursor in place', async () => {
  const h = new CommandHistory()
  const { entry } = counter()
  h.record(entry('a', false))
  expect(await h.undo()).toBe(false)
  expect(h.canUndo).toBe(true)
})
