// @vitest-environment happy-dom
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, test, vi } from 'vitest'
import type { CloseChoice, ConflictChoice } from '@/kit/document/documentModel'
import { useProjectStore } from './projectStore'
import { useStylesStore } from './stylesStore'
import { useVariablesStore } from './variablesStore'
import { memoryFixture } from './backends/testing/backendFixtures'

// Styles and variables are written on every change. What the author sees must never silently differ
// from the file: a change that could not be written stays on screen as unsaved, with its reason, and
// is written by the next save; a file changed behind the editor's back is asked about first.

const answers: { conflict: ConflictChoice; close: CloseChoice; asked: string[] } = { conflict: 'cancel', close: 'cancel', asked: [] }
vi.mock('@/kit/document/documentPrompts', () => ({
  dialogPrompts: {
    changedOnDisk: async () => {
      answers.asked.push('changed')
      return answers.conflict
    },
    closeDirty: async () => {
      answers.asked.push('close')
      return answers.close
    },
  },
  documentTexts: () => ({}),
}))

beforeEach(() => {
  localStorage.clear()
  setActivePinia(createPinia())
  answers.conflict = 'cancel'
  answers.close = 'cancel'
  answers.asked = []
})

async function openWith(files: Record<string, string>) {
  const fx = memoryFixture()
  const id = await fx.makeProjectFolder('Tale')
  for (const [path, content] of Object.entries({ 'project.json': '{}', ...files })) await fx.put(id, path.split('/'), content)
  expect(await useProjectStore().openProject(id, fx.backend)).toBe(true)
  const raw = (path: string) => fx.read(id, [path])
  const read = async (path: string) => JSON.parse((await raw(path)) ?? 'null')
  // Another program writing the file; the wait makes its modification time differ.
  const writeBehind = async (path: string, content: string) => {
    await new Promise((resolve) => setTimeout(resolve, 5))
    await fx.put(id, [path], content)
  }
  return { backend: fx.backend, raw, read, writeBehind }
}

/** The two stores through one face, so each case runs against both. */
const stores = [
  {
    name: 'variables',
    file: 'variables.json',
    content: JSON.stringify({ gold: 3 }),
    store: () => useVariablesStore(),
    change: (value: number) => useVariablesStore().setVariable('gold', value),
    shown: () => useVariablesStore().variables.gold,
    inFile: (json: Record<string, unknown>) => json.gold,
    dirty: () => useVariablesStore().dirty,
    saveError: () => useVariablesStore().saveError,
    save: () => useVariablesStore().saveVariables(),
    close: () => useVariablesStore().closeVariables(),
    undo: () => useVariablesStore().undoVariable(),
  },
  {
    name: 'styles',
    file: 'styles.json',
    content: JSON.stringify([{ key: 'gold', css: ['3'] }]),
    store: () => useStylesStore(),
    change: (value: number) => useStylesStore().setStyle({ key: 'gold', css: [String(value)] }),
    shown: () => Number(useStylesStore().styles.find((s) => s.key === 'gold')?.css[0]),
    inFile: (json: { key: string; css: string[] }[]) => Number(json.find((s) => s.key === 'gold')?.css[0]),
    dirty: () => useStylesStore().dirty,
    saveError: () => useStylesStore().saveError,
    save: () => useStylesStore().saveStyles(),
    close: () => useStylesStore().closeStyles(),
    undo: () => useStylesStore().undoStyle(),
  },
]

describe.each(stores)('$name', (s) => {
  test('a change whose write fails stays shown, unsaved, with the reason and an undo entry; the next save writes it', async () => {
    const { backend, read } = await openWith({ [s.file]: s.content })
    const write = vi.spyOn(backend, 'writeFile').mockRejectedValueOnce(new Error('disk full'))
    await expect(s.change(7)).rejects.toThrow('disk full')
    expect(s.shown()).toBe(7)
    expect(s.inFile(await read(s.file))).toBe(3)
    expect([s.dirty(), s.saveError()]).toEqual([true, 'disk full'])
    await s.save()
    expect(s.inFile(await read(s.file))).toBe(7)
    expect([s.dirty(), s.saveError()]).toEqual([false, ''])
    // The change that failed is undoable like any other.
    expect(await s.undo()).toBe(true)
    expect(s.inFile(await read(s.file))).toBe(3)
    write.mockRestore()
  })

  test.each([
    ['cancel', 5, true],
    ['overwrite', 9, false],
    ['reload', 5, false],
  ] as const)('a file changed on disk is asked about before a change is written: %s', async (choice, inFileAfter, dirtyAfter) => {
    const { read, writeBehind } = await openWith({ [s.file]: s.content })
    await s.change(4)
    expect(answers.asked).toEqual([])
    const theirs = s.content.replace('3', '5')
    await writeBehind(s.file, theirs)
    answers.conflict = choice
    await s.change(9)
    expect(answers.asked).toEqual(['changed'])
    expect(s.inFile(await read(s.file))).toBe(inFileAfter)
    expect(s.dirty()).toBe(dirtyAfter)
    expect(s.shown()).toBe(choice === 'reload' ? 5 : 9)
  })

  test.each([
    ['cancel', false, 3],
    ['discard', true, 3],
    ['save', true, 8],
  ] as const)('closing with an unwritten change asks: %s', async (choice, closes, inFileAfter) => {
    const { backend, read } = await openWith({ [s.file]: s.content })
    expect(await s.close()).toBe(true)
    vi.spyOn(backend, 'writeFile').mockRejectedValueOnce(new Error('disk full'))
    await expect(s.change(8)).rejects.toThrow('disk full')
    answers.close = choice
    expect(await s.close()).toBe(closes)
    expect(answers.asked).toEqual(['close'])
    expect(s.inFile(await read(s.file))).toBe(inFileAfter)
    // Discarding shows the file again, so nothing on screen is left unsaved.
    await vi.waitFor(() => expect(s.shown()).toBe(choice === 'cancel' ? 8 : inFileAfter))
  })

  test('an unusable file is a problem, never shown empty or written, until it is replaced after a backup', async () => {
    const { backend, raw } = await openWith({ [s.file]: '{"gold": ' })
    expect(s.store().problem?.problem).toMatch(/not valid JSON/)
    const write = vi.spyOn(backend, 'writeFile')
    await expect(s.change(1)).rejects.toThrow(/left as it is/)
    expect(write).not.toHaveBeenCalled()
    await s.store().replaceAfterProblem()
    expect(s.store().problem).toBeNull()
    expect(await raw(`${s.file}.bak`)).toBe('{"gold": ')
    expect(JSON.parse((await raw(s.file))!)).toEqual(s.name === 'styles' ? [] : {})
  })
})
