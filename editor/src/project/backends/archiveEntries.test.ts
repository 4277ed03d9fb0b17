import { expect, test } from 'vitest'
import { archiveEntryPath } from './archiveEntries'

test.each([
  ['project.json', ['project.json']],
  ['assets/sub scenes/Narrative.zvsc', ['assets', 'sub scenes', 'Narrative.zvsc']],
  ['assets/..hidden..', ['assets', '..hidden..']],
  ['../escape.txt', null],
  ['assets/../../escape.txt', null],
  ['assets/./x.txt', null],
  ['assets//x.txt', null],
  ['/etc/passwd', null],
  ['C:/Windows/x.txt', null],
  ['c:x.txt', null],
  ['assets\\..\\x.txt', null],
  ['assets/x.txt/', null],
  ['', null],
])('archive entry %j goes to %j', (name, path) => {
  expect(archiveEntryPath(name)).toEqual(path)
})
