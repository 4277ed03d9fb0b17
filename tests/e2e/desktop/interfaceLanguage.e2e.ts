// The interface language chosen in the desktop editor is still the language after the host is closed
// and started again on the same home folder.
import { afterAll, expect, test } from 'vitest'
import { startDesktopHost, type DesktopHost } from '../support/desktopHost'
import { waitFor } from '../support/waitFor'

let host: DesktopHost | undefined

afterAll(async () => {
  await host?.stop()
})

const selectedHubTab = (h: DesktopHost) => h.session.execute(`return document.querySelector('[role=tab][aria-selected=true]')?.textContent.trim() ?? ''`)

test('the chosen language survives a restart of the host', async () => {
  host = await startDesktopHost()
  const { session } = host
  await waitFor(async () => (await selectedHubTab(host!)) === 'Templates', 'the hub in English')

  // The hub's brand menu opens the preferences; the language is chosen on its own tab.
  await session.click(await session.find('button.brand'))
  await session.click(await session.findXPath(`//*[@role='menuitem'][contains(., 'Preferences')]`))
  await session.click(await waitFor(() => session.findXPath(`//*[@role='tab'][contains(., 'Language')]`), 'the language tab'))
  const select = await waitFor(() => session.find('select.language'), 'the language selector')
  expect(await session.execute(`return [...document.querySelectorAll('select.language option')].map((o) => o.textContent)`)).toContain('Deutsch')
  await session.execute(
    `const s = document.querySelector('select.language'); s.value = 'de'; s.dispatchEvent(new Event('change', { bubbles: true }))`,
  )
  await waitFor(async () => (await selectedHubTab(host!)) === 'Vorlagen', 'the hub in German')
  expect(await session.text(select)).toContain('Deutsch')

  const home = host.home
  await host.stop({ keepHome: true })
  host = await startDesktopHost({ home })

  await waitFor(async () => (await selectedHubTab(host!)) === 'Vorlagen', 'the hub in German after the restart', 20_000)
  expect(await host.session.execute(`return document.documentElement.lang`)).toBe('de')
  expect(await host.session.execute(`return document.querySelector('button.brand').getAttribute('aria-label')`)).toBe('Einstellungen')
})
