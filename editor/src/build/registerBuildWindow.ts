// Puts the build panel into the workspace's "buildManager" window. The pipeline (with the scene
// compiler, Terser and the runtime files) loads on the first build, not with the editor.
import { defineAsyncComponent } from 'vue'
import { registerWindowComponent } from '@/kit/windows/editorRegistry'
import { useProjectStore } from '@/project/projectStore'
import { connectBuildPanel } from './panel/buildPanelStore'
import { projectStoreAccess } from './panel/projectAccess'
import { openProjectSettings } from './projectSettings/openProjectSettings'

export function registerBuildWindow(): void {
  registerWindowComponent(
    'buildManager',
    defineAsyncComponent(() => import('./panel/BuildPanel.vue')),
  )
  const project = useProjectStore()
  connectBuildPanel(
    projectStoreAccess((tab) => openProjectSettings(tab), project),
    {
      // the archive is compressed in a worker, so the panel and the rest of the editor stay live
      build: async (options) => {
        const [{ BuildManager }, { workerArchiveWriter }] = await Promise.all([
          import('./editorBuildManager'),
          import('./archive/workerArchiveWriter'),
        ])
        const result = await BuildManager.buildArchive(options, workerArchiveWriter())
        return result.ok ? { ok: true, zipBlob: result.archive.blob } : result
      },
    },
  )
}
