import { expect, test } from 'vitest'
import { carriesOutsideFiles, entryDragData } from './dragData'

const entry = (id: string, kind: 'file' | 'directory', meta?: { type: string; props: Record<string, unknown> }) => ({ id, kind, meta })

test('drag data: the path as plain text, and a marker of the kind for files the project knows', () => {
  expect(entryDragData(entry('assets/images/bg.png', 'file', { type: 'image', props: {} }))).toEqual([
    ['text/plain', 'assets/images/bg.png'],
    ['application/x-zarvok-image', ''],
  ])
  expect(entryDragData(entry('assets/scenes/menu.zvsc', 'file', { type: 'scene', props: { subScene: false } }))[1]).toEqual(['application/x-zarvok-scene', ''])
  expect(entryDragData(entry('assets/scenes/hud.zvsc', 'file', { type: 'scene', props: { subScene: true } }))[1]).toEqual(['application/x-zarvok-subscene', ''])
  expect(entryDragData(entry('assets/s/main.zvss', 'file', { type: 'sceneScript', props: {} }))[1]).toEqual(['application/x-zarvok-scenescript', ''])
  expect(entryDragData(entry('notes.txt', 'file'))).toEqual([['text/plain', 'notes.txt']])
  expect(entryDragData(entry('assets/images', 'directory', { type: 'image', props: {} }))).toEqual([['text/plain', 'assets/images']])
})

test('only drags that carry files count as files from the desktop', () => {
  expect(carriesOutsideFiles(['Files'])).toBe(true)
  expect(carriesOutsideFiles(['text/plain', 'application/x-zarvok-image'])).toBe(false)
  expect(carriesOutsideFiles(undefined)).toBe(false)
})
