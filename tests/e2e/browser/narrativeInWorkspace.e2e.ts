// The style, font and variables windows as the workspace of the built editor opens them.

import { expect, test } from 'vitest'
import { createBlankProject, useServedEditor } from '../support/editorProject'
import { newPage, screenshot } from '../support/browser'

const editor = useServedEditor()

test('the title bar opens the style, font and variables windows with their own content', async () => {
  const { context, page, errors } = await newPage(editor.browser)
  await page.goto(editor.url)
  await createBlankProject(page, 'Workspace Windows')

  await page.getByRole('button', { name: 'Styles Manager' }).click()
  await expect.poll(() => page.locator('[data-test=style-manager] [data-test=style-count]').textContent()).toBe('2 styles')
  await page.getByRole('button', { name: 'Variables Manager' }).click()
  await expect.poll(() => page.locator('[data-test=variables-manager]').getByText('No Variables Yet').count()).toBe(1)
  await page.getByRole('button', { name: 'Font Manager' }).click()
  await expect.poll(() => page.locator('[data-test=font-manager]').getByText('No fonts installed').count()).toBe(1)
  await screenshot(page, 'workspace-narrative-windows')
  expect(errors).toEqual([])
  await context.close()
})
