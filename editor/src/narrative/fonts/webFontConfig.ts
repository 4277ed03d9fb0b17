// Where the web-font service is. The build of the editor may name it (VITE_ZARVOK_WEB_FONTS_URL); the
// application setting "webFonts_serviceUrl" overrides it for one profile. Empty means the build's
// address, and without one the public service's own.

import { readAppSetting } from '@/kit/settings/appSettings'

export const PUBLIC_WEB_FONT_SERVICE = 'https://fonts.googleapis.com'
export const WEB_FONT_SERVICE_SETTING = 'webFonts_serviceUrl'

function buildTimeAddress(): string {
  const env = (import.meta.env ?? {}) as Record<string, string | undefined>
  return (env.VITE_ZARVOK_WEB_FONTS_URL ?? '').trim()
}

/** The service address to use now; only http(s) addresses are taken. */
export function webFontServiceUrl(): string {
  const candidates = [String(readAppSetting<unknown>(WEB_FONT_SERVICE_SETTING, '') ?? '').trim(), buildTimeAddress(), PUBLIC_WEB_FONT_SERVICE]
  return candidates.find((url) => /^https?:\/\//i.test(url)) ?? PUBLIC_WEB_FONT_SERVICE
}
