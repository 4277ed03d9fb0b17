import { expect, test } from 'vitest'
import { createVariableOperations, type VariableMap } from './variableOperations'

function fixture() {
  let vars: VariableMap = { wait_time: 0 }
  const files: string[] = []
  const ops = createVariableOperations({
    read: () => vars,
    replace: (v) => (vars = v),
    write: async (v) => {
      files.push(JSON.stringify(v, null, 2))
      return true
    },
  })
  return { ops, files, vars: () => vars }
}

test('every change is written at once; undo after deleting restores the value in its place', async () => {
  const f = fixture()
  await f.ops.setVariable('score', 10)
  await f.ops.setVariable('inventory', ['key'])
  await f.ops.removeVariable('score')
  expect(f.files.at(-1)).toBe('{\n  "wait_time": 0,\n  "inventory": [\n    "key"\n  ]\n}')
  await f.ops.undo()
  expect(f.vars()).toEqual({ wait_time: 0, score: 10, inventory: ['key'] })
  expect(Object.keys(f.vars())).toEqual(['wait_time', 'score', 'inventory'])
  expect(JSON.parse(f.files.at(-1)!)).toEqual(f.vars())
})

test('changing a value keeps its place; undo gives the old value back, redo the new', async () => {
  const f = fixture()
  await f.ops.setVariable('score', 1)
  await f.ops.setVariable('wait_time', 5)
  expect(Object.keys(f.vars())).toEqual(['wait_time', 'score'])
  await f.ops.undo()
  expect(f.vars().wait_time).toBe(0)
  await f.ops.redo()
  expect(f.vars().wait_time).toBe(5)
})

test('removing a name that does not exist changes nothing', async () => {
  const f = fixture()
  expect(await f.ops.removeVariable('nope')).toBe(false)
  expect(f.files).toEqual([])
})
