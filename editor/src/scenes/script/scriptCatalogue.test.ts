// The completion catalogue must name what the game really has: every API member it offers is looked
// up in the runtime's own files, so a renamed or removed runtime call breaks this test, not a game.
import { describe, expect, test } from 'vitest'
import application from '../../../../build-templates/application.js?raw'
import audioManager from '../../../../build-templates/audioManager.js?raw'
import doravizo from '../../../../build-templates/doravizoRuntime.js?raw'
import inputManager from '../../../../build-templates/inputManager.js?raw'
import main from '../../../../build-templates/main.js?raw'
import saveManager from '../../../../build-templates/saveManager.js?raw'
import sceneBase from '../../../../build-templates/sceneBase.js?raw'
import sceneManager from '../../../../build-templates/sceneManager.js?raw'
import store from '../../../../build-templates/store.js?raw'
import { SCRIPT_CATALOGUE } from './scriptCatalogue'

const RUNTIME: Record<string, string> = {
  Application: application,
  AudioManager: audioManager,
  Doravizo: doravizo,
  InputManager: inputManager,
  SaveManager: saveManager,
  SceneManager: sceneManager,
  Store: store,
  Assets: store,
  Logger: store,
}

/** Whether the runtime file publishes `member` on its object (as "Name:" in the returned record). */
const publishes = (source: string, member: string) => new RegExp(`^\\s*${member}\\s*:`, 'm').test(source)

describe('the catalogue agrees with the game runtime', () => {
  const apiCalls = SCRIPT_CATALOGUE.map((e) => /^([A-Z][A-Za-z]+)\.([A-Za-z]+)/.exec(e.label)).filter((m): m is RegExpExecArray => !!m && m[1] in RUNTIME)

  test.each(apiCalls.map((m) => [m[0], m[1], m[2]]))('%s is published by the runtime', (_label, object, member) => {
    expect(publishes(RUNTIME[object], member)).toBe(true)
  })

  test.each(SCRIPT_CATALOGUE.filter((e) => e.label.startsWith('this.dom.X.')).map((e) => [e.label]))('%s is a helper the runtime installs on nodes', (label) => {
    const helper = label.slice('this.dom.X.'.length).replace(/\(.*$/, '')
    expect(sceneBase).toContain(`el.${helper} = function`)
  })

  test.each(['delay', 'invoke', 'nextFrame', 'log', 'logWarning', 'logError'])('%s() is a global function of the runtime', (name) => {
    expect(`${main}\n${store}`).toMatch(new RegExp(`^function ${name}\\(`, 'm'))
    expect(SCRIPT_CATALOGUE.some((e) => e.label === `${name}()`)).toBe(true)
  })

  test('scene object members exist on the scene base', () => {
    for (const member of ['getLocalVar', 'setLocalVar']) expect(publishes(sceneBase, member)).toBe(true)
  })

  test('the audio event names it offers are the ones the runtime dispatches', () => {
    for (const e of SCRIPT_CATALOGUE.filter((x) => x.label.startsWith('AudioManager.Register("'))) {
      expect(audioManager).toContain(`dispatch('${/"(\w+)"/.exec(e.label)![1]}'`)
    }
  })
})
