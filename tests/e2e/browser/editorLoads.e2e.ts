import { expect, test } from 'vitest'
import { useServedEditor } from '../support/editorProject'
import { newPage } from '../support/browser'

const editor = useServedEditor()

test('the editor build starts in Chromium without the host bridge, on the hub\'s templates', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await expect.poll(() => page.getByRole('tab', { selected: true }).textContent()).toContain('Templates')
  expect(await page.evaluate(() => 'zarvokHost' in window)).toBe(false)
  expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe('dark')
  expect(errors).toEqual([])
  await context.close()
})
