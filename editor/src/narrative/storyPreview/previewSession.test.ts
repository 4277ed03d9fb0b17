// @vitest-environment happy-dom
import { expect, test } from 'vitest'
import { readAppSetting } from '@/kit/settings/appSettings'
import { rememberLastValues, START_FROM_LAST_SETTING, startFromLastValues, startingValues } from './previewSession'

test('a playthrough starts from the project defaults unless asked to start from the last one, whose values are a copy', () => {
  const defaults = { gold: 0, name: 'Ann' }
  expect(startingValues(defaults)).toEqual(defaults)
  startFromLastValues.value = true
  expect(startingValues(defaults)).toEqual(defaults) // nothing was played yet

  const last = { gold: 40, bag: ['rope'] }
  rememberLastValues(last)
  last.bag.push('changed later')
  const started = startingValues(defaults)
  expect(started).toEqual({ gold: 40, bag: ['rope'] })
  started.gold = 1
  expect(startingValues(defaults)).toEqual({ gold: 40, bag: ['rope'] })
  expect(readAppSetting(START_FROM_LAST_SETTING, false)).toBe(true)

  startFromLastValues.value = false
  expect(startingValues(defaults)).toEqual(defaults)
  expect(readAppSetting(START_FROM_LAST_SETTING, true)).toBe(false)
})
