// The backend contract in Chromium: private storage, and folder access through a directory handle.
import { afterAll, beforeAll, expect, test } from 'vitest'
import type { Browser } from 'playwright-core'
import { launchChromium, newPage } from '../support/browser'
import { serveBackendHarness } from '../support/backendHarness'
import type { StaticServer } from '../support/staticServer'
import { backendContract, type ContractOutcome } from '@/project/backends/testing/backendContract'

let browser: Browser
let server: StaticServer

beforeAll(async () => {
  server = await serveBackendHarness()
  browser = await launchChromium()
})

afterAll(async () => {
  await browser?.close()
  await server?.close()
})

test.each(['privateStorage', 'folderAccess'])('every contract case holds for %s in Chromium', async (kind) => {
  const { context, page, errors } = await newPage(browser)
  await page.goto(server.url)
  await page.waitForFunction(() => (window as unknown as { harnessReady?: boolean }).harnessReady === true)
  const outcomes: ContractOutcome[] = await page.evaluate(
    (k) => (window as unknown as { runBackendContract(k: string): Promise<ContractOutcome[]> }).runBackendContract(k),
    kind,
  )
  expect(outcomes.map((o) => o.name)).toEqual(backendContract.map((c) => c.name))
  expect(outcomes.filter((o) => o.error)).toEqual([])
  expect(errors).toEqual([])
  await context.close()
})
