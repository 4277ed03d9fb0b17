// Connects the game preview to the editor frame while the editor starts: the overlay frame at the
// root of the page, the worker, and the preview flows with the frame's dialogs and windows.

import type { Pinia } from 'pinia'
import { useProjectStore } from '@/project/projectStore'
import { isInsideGameHostingFrame } from '@/kit/config/environment'
import { useAppSettingsStore } from '@/kit/settings/appSettingsStore'
import { errorDialog, warningDialog } from '@/kit/widgets/dialog/dialogService'
import { registerWindowComponent, saveAllEditors } from '@/kit/windows/editorRegistry'
import GamePreviewFrame from './GamePreviewFrame.vue'
import type { PreviewBuildOptions, PreviewBuildResult } from './gamePreview'
import { installGamePreview } from './useGamePreview'
import { registerGamePreviewWorker } from './previewWorker'
import { openProjectSettings } from '../projectSettings/openProjectSettings'

export type PreviewBuild = (options: PreviewBuildOptions) => Promise<PreviewBuildResult>

// The pipeline (scene compiler, minifier, runtime files) loads with the first preview, not with the editor.
const editorBuild: PreviewBuild = async (options) => (await import('../editorBuildManager')).BuildManager.build(options)

/** Mounts the overlay frame and installs the preview flows behind the play button. */
export function setUpGamePreview(pinia: Pinia, build: PreviewBuild = editorBuild): void {
  registerWindowComponent('gamePreviewFrame', GamePreviewFrame)
  const project = useProjectStore(pinia)
  const settings = useAppSettingsStore(pinia)
  installGamePreview(
    {
      saveAllEditors,
      warningDialog,
      errorDialog,
      openBuildSettings: () => openProjectSettings('build', pinia),
      build,
      previewMode: () => settings.gamePreviewMode,
      framed: () => isInsideGameHostingFrame(),
    },
    project,
  )
}

export { registerGamePreviewWorker }
