// What the editor benchmarks share: a Blank Project made from the hub, the page's store handle,
// input sent like a device's (without waiting for the page), and the frame figures read back from
// framesPage.js.
import path from 'node:path'
import type { Page } from 'playwright-core'
import { repoRoot } from '../../../tests/e2e/support/browser'

export const FRAMES_PAGE = path.join(repoRoot, 'scripts/bench/support/framesPage.js')
export const GESTURE_MS = 2000
export const INPUT_EVERY_MS = 8

export interface Frames {
  fps: number
  frameMedian: number
  frameMax: number
  inputs: number
  inputMedian: number
  inputP95: number
  inputMax: number
}

/** The page's Pinia stores by id, as an expression to splice into evaluated code. */
export const pinia = `document.querySelector('#app').__vue_app__.config.globalProperties.$pinia._s`

/** A Blank Project in the browser's storage, made from the hub (the tests' helper waits with vitest, which is not running here). */
export async function createBlankProject(page: Page, name: string) {
  await page.getByRole('tab', { name: 'Templates' }).click()
  await page.locator('[data-template="blank"]').click()
  const dialog = page.getByRole('dialog', { name: 'New Project' })
  await dialog.getByText('Browser Storage', { exact: true }).click()
  await dialog.getByLabel('Project Name *').fill(name)
  await dialog.getByRole('button', { name: 'Create Project' }).click()
  await page.waitForFunction((n) => document.querySelector('.title-bar .project-name')?.textContent === n, name)
}

/** Sends `step(k)` every few milliseconds for the gesture's length without waiting for the page, as a device would. */
export async function gesture(page: Page, step: (k: number) => Promise<unknown>): Promise<Frames> {
  await page.evaluate('window.benchFrames.start()')
  const sent: Promise<unknown>[] = []
  const started = Date.now()
  for (let k = 0; Date.now() - started < GESTURE_MS; k++) {
    sent.push(step(k).catch(() => undefined))
    await new Promise((r) => setTimeout(r, INPUT_EVERY_MS))
  }
  await Promise.all(sent)
  // Let the page catch up with the input it was sent.
  await page.evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 0))))')
  return (await page.evaluate('window.benchFrames.stop()')) as Frames
}

export const median = (values: number[]) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)]
export const ms = (v: number) => `${v.toFixed(1)} ms`
