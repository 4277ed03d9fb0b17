// Settings of the editor build, not of the user: where the usage event goes, where the version
// document lives, and the addresses of the product's pages. Each can be set at build time through a
// Vite environment variable (for example in editor/.env.local):
//
//   VITE_ZARVOK_USAGE_API_KEY, VITE_ZARVOK_USAGE_AUTH_DOMAIN, VITE_ZARVOK_USAGE_PROJECT_ID,
//   VITE_ZARVOK_USAGE_APP_ID        hosted document database for the start-up usage event
//   VITE_ZARVOK_VERSION_URL         JSON version document {version, downloadUrl} of the update check
//   VITE_ZARVOK_WEBSITE_URL, VITE_ZARVOK_TUTORIALS_URL, VITE_ZARVOK_WIKI_URL,
//   VITE_ZARVOK_COMMUNITY_URL, VITE_ZARVOK_SUPPORT_URL, VITE_ZARVOK_HOSTED_EDITOR_URL,
//   VITE_ZARVOK_SOCIAL_URLS         (comma-separated, shown in the hub's side panel)
//
// With the usage database or the version address left empty nothing is sent or fetched. Links left
// empty are not shown.

const env = (import.meta.env ?? {}) as Record<string, string | undefined>
const text = (name: string, fallback = '') => (env[name] ?? fallback).trim()

export interface UsageDatabaseConfig {
  apiKey: string
  authDomain: string
  projectId: string
  appId: string
}

// package.json's version, handed in by every Vite configuration that bundles the editor's code.
export const EDITOR_VERSION: string = __ZARVOK_VERSION__
export const BUILD_DATE: string = typeof __ZARVOK_BUILD_DATE__ !== 'undefined' ? __ZARVOK_BUILD_DATE__ : ''

export const usageDatabase: UsageDatabaseConfig = {
  apiKey: text('VITE_ZARVOK_USAGE_API_KEY'),
  authDomain: text('VITE_ZARVOK_USAGE_AUTH_DOMAIN'),
  projectId: text('VITE_ZARVOK_USAGE_PROJECT_ID'),
  appId: text('VITE_ZARVOK_USAGE_APP_ID'),
}

export function usageDatabaseConfigured(config: UsageDatabaseConfig = usageDatabase): boolean {
  return config.apiKey !== '' && config.projectId !== '' && config.appId !== ''
}

export const versionDocumentUrl = text('VITE_ZARVOK_VERSION_URL')

export interface SocialLink {
  url: string
  /** A short name for the icon and tooltip, taken from the address's host. */
  label: string
}

function socialLinks(list: string): SocialLink[] {
  return list
    .split(',')
    .map((u) => u.trim())
    .filter((u) => /^https?:\/\//i.test(u))
    .slice(0, 4)
    .map((url) => ({ url, label: new URL(url).hostname.replace(/^www\./, '') }))
}

export const links = {
  website: text('VITE_ZARVOK_WEBSITE_URL'),
  tutorials: text('VITE_ZARVOK_TUTORIALS_URL'),
  wiki: text('VITE_ZARVOK_WIKI_URL'),
  community: text('VITE_ZARVOK_COMMUNITY_URL'),
  support: text('VITE_ZARVOK_SUPPORT_URL'),
  hostedEditor: text('VITE_ZARVOK_HOSTED_EDITOR_URL'),
  social: socialLinks(text('VITE_ZARVOK_SOCIAL_URLS')),
}

/** Host names of the outside game-hosting site and its content-delivery domains. */
export const GAME_HOSTING_DOMAINS = ['itch.io', 'itch.zone', 'hwcdn.net']
