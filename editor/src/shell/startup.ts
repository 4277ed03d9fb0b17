import { nextTick, watch, type App } from 'vue'
import type { Pinia } from 'pinia'
import { useProjectStore } from '@/project/projectStore'
import { restoreLanguage } from '@/kit/catalogue'
import { restorePersistedStores } from './restorePersistedStores'
import { useAppSettingsStore } from '@/kit/settings/appSettingsStore'
import { applyTheme } from '@/kit/theme/theme'
import { sendUsageEvent } from './usage/usageEvent'
import { installTooltips } from '@/kit/widgets/tooltip/tooltip'
import { maybeShowSupportReminder } from '@/kit/support/supportReminderState'
import { startupState } from './startupState'
import { registerGamePreviewWorker, setUpGamePreview } from '@/build/preview/previewSetup'
import { watchProjectFonts } from './fonts/projectFontFaces'
import { markAfterPaint, startupMark } from './startupMarks'

// The editor page starts in a fixed order: persisted state and texts, theme, usage event (not
// waited for), reconnection to the last project, preview worker; then the hub or the workspace.

/** Focusing an element never scrolls the page: the workspace is a fixed layout, not a document. */
function focusWithoutScrolling(): void {
  const focus = HTMLElement.prototype.focus
  HTMLElement.prototype.focus = function (this: HTMLElement, options?: FocusOptions) {
    focus.call(this, { preventScroll: true, ...options })
  }
}

export async function startEditor(app: App, pinia: Pinia, mountTo: string): Promise<void> {
  // A trace of the start waits for 'first-screen' once it sees this.
  startupMark('starting')
  // 1. Persisted stores, the catalogue's language, tooltips, focus behaviour.
  restorePersistedStores(pinia)
  const project = useProjectStore(pinia)
  startupMark('stores-restored')
  restoreLanguage()
  installTooltips()
  focusWithoutScrolling()
  // The play button's preview flows and the overlay frame of browser previews.
  setUpGamePreview(pinia)
  // The open project's fonts, usable by every view under their family names.
  watchProjectFonts(pinia)

  // 2. Theme, applied now and whenever the setting changes.
  const settings = useAppSettingsStore(pinia)
  applyTheme(settings.theme)
  watch(
    () => settings.theme,
    (theme) => applyTheme(theme),
  )

  // 3. Usage event, not waited for.
  void sendUsageEvent()

  app.mount(mountTo)
  startupMark('first-mount')
  markAfterPaint('first-mount-painted')

  // 4. Reconnect to the last project.
  try {
    await project.restoreSession()
  } catch (err) {
    console.error('Could not reopen the last project:', err)
  }
  startupMark('session-restored')

  // 5. The preview worker.
  await registerGamePreviewWorker()
  startupMark('preview-worker')

  // 6. Hub or workspace.
  startupState.ready = true
  void nextTick(() => markAfterPaint('first-screen'))
  maybeShowSupportReminder()
}
