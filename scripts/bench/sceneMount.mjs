// First mount in Chromium of a generated 2,000-node scene against an empty scene, in the same game
// and the same run: script fetch and parse, render, onMounted, and the style and layout that follow.
import { generateScene } from '../../editor/src/scenes/testing/generateScene.ts'
import { launchChromium } from '../../tests/e2e/support/browser.ts'
import { buildGame, sceneFileText } from '../../tests/e2e/support/builtGame.ts'
import { mountedScenes, openGame } from '../../tests/e2e/support/gamePage.ts'

const ROUNDS = 5
const scenes = { start: generateScene(0), empty: generateScene(0), big: generateScene(2000) }
const game = await buildGame({
  scenes: Object.fromEntries(Object.entries(scenes).map(([name, scene]) => [name, sceneFileText(scene)])),
  startScene: 'start',
})
const browser = await launchChromium()

async function firstMount(name) {
  const opened = await openGame(browser, game)
  const deadline = Date.now() + 15_000
  while (!(await mountedScenes(opened.page)).includes('start-container')) {
    if (Date.now() > deadline) throw new Error('the start scene did not mount')
    await new Promise((r) => setTimeout(r, 100))
  }
  const ms = await opened.page.evaluate(async (scene) => {
    const t0 = performance.now()
    await SceneManager.SwitchScene(scene, 0)
    void document.body.offsetHeight // style and layout of what was mounted
    return performance.now() - t0
  }, name)
  const errors = opened.errors.slice()
  await opened.close()
  if (errors.length) throw new Error(`page errors: ${errors.join('; ')}`)
  return ms
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)]
try {
  const empty = []
  const big = []
  for (let i = 0; i < ROUNDS; i++) {
    empty.push(await firstMount('empty'))
    big.push(await firstMount('big'))
  }
  const e = median(empty)
  const b = median(big)
  console.log(`first mount in Chromium, empty scene:      ${e.toFixed(1)} ms (median of ${ROUNDS})`)
  console.log(`first mount in Chromium, 2,000-node scene: ${b.toFixed(1)} ms (median of ${ROUNDS})`)
  console.log(`ratio 2,000 nodes / empty: ${(b / e).toFixed(1)}x`)
} finally {
  await browser.close()
  await game.close()
}
