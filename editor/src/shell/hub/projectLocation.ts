// Desktop only: the folder a new project is created in. The New Project dialog shows it before the
// author commits, offering the folder of the last new project (while it still exists) or else the
// user's documents folder; "Change…" asks the host's folder chooser, titled with what it is for.

import { hostBridge } from '@/platform/hostBridge'
import { HostFileSystem } from '@/platform/hostFileSystem'
import { t } from '@/kit/catalogue'
import { writeAppSetting } from '@/kit/settings/appSettings'
import { readSetting } from '@/kit/settings/settingDefaults'

const SETTING = 'hub_newProjectFolder'

function hostFiles(): HostFileSystem | null {
  const bridge = hostBridge()
  return bridge ? new HostFileSystem(bridge) : null
}

/** Where the next project goes unless the author changes it; null in a browser or when the host cannot say. */
export async function defaultProjectFolder(files: HostFileSystem | null = hostFiles()): Promise<string | null> {
  if (!files) return null
  const remembered = readSetting(SETTING)
  if (remembered && (await files.exists(remembered).catch(() => false))) return remembered
  try {
    return (await files.documentDir()) || null
  } catch (err) {
    console.warn('no documents folder to offer for new projects:', err)
    return null
  }
}

/** The folder chooser for a new project's location; null when cancelled (or in a browser). */
export function chooseProjectFolder(files: HostFileSystem | null = hostFiles()): Promise<string | null> {
  if (!files) return Promise.resolve(null)
  return files.pickFolder({ title: t('projectLocation.chooseTitle'), acceptLabel: t('projectLocation.select') })
}

/** Offers `folder` for the next new project. */
export function rememberProjectFolder(folder: string): void {
  writeAppSetting(SETTING, folder)
}
