import { useProjectStore } from '@/project/projectStore'
import type { BuildProjectAccess } from './buildPanelStore'

/** The build panel's view of the open project, through the project store. */
export function projectStoreAccess(
  openProjectSettings: (tab: 'build') => void,
  project = useProjectStore(),
): BuildProjectAccess {
  return {
    isOpen: () => project.activeBackend !== null,
    projectName: () => project.projectName,
    backend: () => project.activeBackend ?? undefined,
    readSetting: (key, fallback) => project.readProjectSettings(key, fallback),
    writeSettings: (record) => project.writeProjectSettings(record),
    openProjectSettings,
  }
}
