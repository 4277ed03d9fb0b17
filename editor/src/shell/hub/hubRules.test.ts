import { describe, expect, test } from 'vitest'
import { displayNameProblem, projectNameProblem, takenProjectNames } from '@/project/projectName'
import { timeSince } from './timeSince'

describe('project names', () => {
  const existing = ['Saga', 'My Story']
  test.each([
    ['', 'Project name is required'],
    ['   ', 'Project name is required'],
    ['x'.repeat(65), 'Name must be 64 characters or fewer'],
    ['My/Story', 'Name contains invalid characters'],
    ['a\\b', 'Name contains invalid characters'],
    ['tab\there', 'Name contains invalid characters'],
    ['..', 'Name contains invalid characters'],
    ['.', 'Name contains invalid characters'],
    ['Saga', 'A project named "Saga" already exists'],
    [' My Story ', 'A project named "My Story" already exists'],
    ['Tale (2).v1', null],
    ['x'.repeat(64), null],
    ['Café Ünïcode_1-2', null],
    ['.hidden', null],
  ])('%j → %j', (name, message) => {
    expect(projectNameProblem(name, existing)).toBe(message)
  })

  test('renaming a project to its own name passes; to another existing name does not', () => {
    expect(projectNameProblem('Saga', existing, 'Saga')).toBeNull()
    expect(projectNameProblem('My Story', existing, 'Saga')).toBe('A project named "My Story" already exists')
  })
})

describe('display names and folder names', () => {
  test.each([
    ["Tom's Tale", null],
    ['Part 1: Dawn', null],
    ['Ä «quoted» story / 2', null],
    ['', 'Project name is required'],
    ['x'.repeat(65), 'Name must be 64 characters or fewer'],
    ['line\nbreak', 'Name contains characters that cannot be shown'],
    ['nul\u0000', 'Name contains characters that cannot be shown'],
    ['My Story', 'A project named "My Story" already exists'],
  ])('display name %j → %j', (name, message) => {
    expect(displayNameProblem(name, ['Saga', 'My Story'])).toBe(message)
  })

  test('a renamed project may take back its own folder name; a new project may not take any folder name', () => {
    // "Saga" lives in the folder "Saga" but was renamed to "Epic"; "Tale" lives in the folder "Old".
    const listed = [
      { key: 'own:Saga', name: 'Epic', storageFolder: 'Saga' },
      { key: 'own:Old', name: 'Tale', storageFolder: 'Old' },
    ]
    const forRename = takenProjectNames(listed, { key: 'own:Saga' })
    expect(displayNameProblem('Saga', forRename, 'Epic')).toBeNull()
    expect(displayNameProblem('Old', forRename, 'Epic')).toBeNull()
    expect(displayNameProblem('Tale', forRename, 'Epic')).toBe('A project named "Tale" already exists')
    const forNew = takenProjectNames(listed)
    expect(projectNameProblem('Saga', forNew)).toBe('A project named "Saga" already exists')
    expect(projectNameProblem('Epic', forNew)).toBe('A project named "Epic" already exists')
  })
})

describe('time since', () => {
  const now = Date.UTC(2026, 5, 15, 12, 0, 0)
  test.each([
    [0, 'Just now'],
    [59_999, 'Just now'],
    [60_000, '1 minute ago'],
    [59 * 60_000 + 59_999, '59 minutes ago'],
    [60 * 60_000, '1 hour ago'],
    [23 * 3_600_000 + 3_599_999, '23 hours ago'],
    [24 * 3_600_000, 'yesterday'],
    [7 * 86_400_000 - 1, '6 days ago'],
    [-5_000, 'Just now'],
  ])('%i ms ago → %s', (elapsed, text) => {
    expect(timeSince(now - elapsed, now)).toBe(text)
  })

  test('after a week the date is shown in the locale', () => {
    expect(timeSince(Date.UTC(2026, 0, 3, 12), now, 'en-GB')).toBe('3 Jan 2026')
    expect(timeSince(Date.UTC(2026, 0, 3, 12), now, 'en-US')).toBe('Jan 3, 2026')
  })
})
