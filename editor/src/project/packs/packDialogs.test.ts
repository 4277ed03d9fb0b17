import { describe, expect, it } from 'vitest'
import { packImportMessage } from './packDialogs'
import type { PackImportResult } from './packArchive'

describe('the message after a pack import', () => {
  it.each<[string, PackImportResult, { kind: string; title: string; message: string }]>([
    [
      'credits found',
      { ok: true, folderName: 'UI Kit (2)', credits: { name: 'Kit', author: 'Ana' }, refused: [] },
      { kind: 'info', title: 'Pack Imported', message: '"Kit" by Ana was imported into assets/UI Kit (2).' },
    ],
    [
      'credits without name or author',
      { ok: true, folderName: 'Kit', credits: { name: '', author: 3 }, refused: [] },
      { kind: 'info', title: 'Pack Imported', message: '"Kit" by unknown was imported into assets/Kit.' },
    ],
    [
      'no credits file',
      { ok: true, folderName: 'Loose', credits: null, refused: [] },
      { kind: 'warning', title: 'Imported', message: 'Imported into "assets/Loose" - no credits.zvcd was found, so this may not be a Zarvok pack.' },
    ],
    ['not a zip', { ok: false, error: { reason: 'notZip' } }, { kind: 'error', title: 'Import Failed', message: 'Not a valid zip/pack file.' }],
    ['empty', { ok: false, error: { reason: 'empty' } }, { kind: 'error', title: 'Import Failed', message: 'The pack is empty.' }],
    ['no project', { ok: false, error: { reason: 'noProject' } }, { kind: 'error', title: 'Import Failed', message: 'No project is open.' }],
    ['a write failure without text', { ok: false, error: { reason: 'write', message: '' } }, { kind: 'error', title: 'Import Failed', message: 'Unknown error.' }],
  ])('%s', (_case, result, expected) => {
    expect(packImportMessage(result)).toEqual(expected)
  })
})
