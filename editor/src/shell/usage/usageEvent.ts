import { EDITOR_VERSION, usageDatabase, usageDatabaseConfigured, type UsageDatabaseConfig } from '@/kit/config/editorConfig'
import { usageSource } from '@/kit/config/environment'
import { isDesktop } from '@/platform/hostBridge'
import { currentLanguage } from '@/kit/catalogue'

const INSTALL_ID_KEY = 'zarvok_install_id'
const APP_NAME = 'zarvok-usage'

/** A random id made on first use and kept for every later start of this installation. */
export function installId(storage: Storage = localStorage): string {
  let id = storage.getItem(INSTALL_ID_KEY)
  if (!id) {
    id = crypto.randomUUID()
    storage.setItem(INSTALL_ID_KEY, id)
  }
  return id
}

export interface UsageEventFields {
  type: 'app_open'
  installId: string
  version: string
  platform: 'desktop' | 'web'
  source: 'standalone' | 'itch' | 'website'
  os: 'macos' | 'unknown'
  locale: string
}

export function usageEventFields(): UsageEventFields {
  return {
    type: 'app_open',
    installId: installId(),
    version: EDITOR_VERSION,
    platform: isDesktop() ? 'desktop' : 'web',
    source: usageSource(),
    os: navigator.userAgent.includes('Mac') ? 'macos' : 'unknown',
    locale: currentLanguage(),
  }
}

/**
 * Records one editor start. The database client is loaded only here, on demand, so start-up never
 * waits for it; callers do not await this either. Without connection settings nothing is sent.
 */
export async function sendUsageEvent(config: UsageDatabaseConfig = usageDatabase): Promise<void> {
  if (!usageDatabaseConfigured(config)) {
    console.info('usageStats: no usage database configured; app open not recorded')
    return
  }
  try {
    const fields = usageEventFields()
    const [{ initializeApp, getApps }, { getFirestore, collection, addDoc, serverTimestamp }] = await Promise.all([
      import('firebase/app'),
      import('firebase/firestore/lite'),
    ])
    const app = getApps().find((a) => a.name === APP_NAME) ?? initializeApp(config, APP_NAME)
    await addDoc(collection(getFirestore(app), 'usage_events'), { ...fields, timestamp: serverTimestamp() })
  } catch (err) {
    console.warn('usageStats: failed to record app open', err)
  }
}
