// The backend contract through the real desktop host: the contract page is shown by the host as its
// development server, so the page has the host bridge and every file operation crosses the real host.
import { afterAll, beforeAll, expect, test } from 'vitest'
import fs from 'node:fs'
import path from 'node:path'
import { startDesktopHost, type DesktopHost } from '../support/desktopHost'
import { serveBackendHarness } from '../support/backendHarness'
import type { StaticServer } from '../support/staticServer'
import { waitFor } from '../support/waitFor'
import { backendContract, type ContractOutcome } from '@/project/backends/testing/backendContract'

let server: StaticServer
let host: DesktopHost

beforeAll(async () => {
  server = await serveBackendHarness()
  host = await startDesktopHost({ args: ['--dev-server', server.url.replace('localhost', '127.0.0.1')] })
})

afterAll(async () => {
  await host?.stop()
  await server?.close()
})

test('every contract case holds for the desktop backend through the real host', async () => {
  const { session } = host
  await waitFor(() => session.execute(`return window.harnessReady === true`), 'the contract page')
  const base = path.join(host.home, 'contract')
  fs.mkdirSync(base)
  await session.setScriptTimeout(120_000)
  const outcomes = await session.evaluate<ContractOutcome[]>(`return await window.runBackendContract('desktop', arguments[0])`, [base])
  expect(outcomes.map((o) => o.name)).toEqual(backendContract.map((c) => c.name))
  expect(outcomes.filter((o) => o.error)).toEqual([])
  // the host's atomic writes leave no temporary files behind
  const leftovers = (fs.readdirSync(base, { recursive: true }) as string[]).filter((f) => f.endsWith('.zarvok-tmp'))
  expect(leftovers).toEqual([])
}, 180_000)
