// Puts the build panel into the workspace's "buildManager" window. The pipeline (with the scene
// compiler, Terser and the runtime files) loads on the first build, not with the editor.
import { defineAsyncComponent } from 'vue'
import { registerWindowComponent } from '@/kit/windows/editorRegistry'
import { useProjectStore } from '@/project/projectStore'
import { connectBuildPanel } from './panel/buildPanelStore'
import { projectStoreAccess } from './panel/projectAccess'
import { openProjectSettings } from './projectSettings/openProjectSettings'
import { hostBridge } from '@/platform/hostBridge'
import type { DesktopProjectBackend } from '@/project/backends/desktopBackend'
import { archiveFileName } from './buildNames'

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
        const { BuildManager } = await import('./editorBuildManager')
        // On the desktop the host writes the archive from the project's files on disk, on all cores.
        const host = hostBridge()
        const backend = options.backend
        const root = host && backend && 'projectFolder' in backend ? (backend as DesktopProjectBackend).projectFolder() : null
        if (host && root) {
          const { hostArchiveWriter } = await import('./archive/hostArchiveWriter')
          const temp = (await host.invoke<string>('path.tempDir')).replace(/[\\/]+$/, '')
          const destination = `${temp}/zarvok-build/${archiveFileName(options.projectName)}`
          const result = await BuildManager.buildArchive(options, hostArchiveWriter(host, { root, destination }))
          if (!result.ok) return result
          // the panel offers the archive for download as a Blob: the finished archive crosses once
          return { ok: true, zipBlob: new Blob([await host.readBytes(destination)], { type: 'application/zip' }) }
        }
        // elsewhere the archive is compressed in a worker, so the panel and the rest of the editor stay live
        const { workerArchiveWriter } = await import('./archive/workerArchiveWriter')
        const result = await BuildManager.buildArchive(options, workerArchiveWriter())
        return result.ok ? { ok: true, zipBlob: result.archive.blob } : result
      },
    },
    async (backend) => {
      const [{ loadProjectSnapshot }, { checkProject }] = await Promise.all([import('@/diagnostics/snapshot'), import('@/diagnostics/checkProject')])
      return checkProject(await loadProjectSnapshot(backend))
    },
  )
}
