import type { BuildTarget } from './buildTypes'

export const BUILD_TARGETS: readonly BuildTarget[] = [
  {
    id: 'html-basic',
    os: 'unknown',
    label: 'HTML Web hostable',
    description: 'Standalone web build - index.html + assets folder, ready to host anywhere',
    available: true,
  },
  { id: 'standalone-mac', os: 'macos', label: 'Mac App', description: 'Self-contained Mac app', available: true },
  {
    id: 'standalone-windows',
    os: 'windows',
    label: 'Windows App',
    description: 'Self-contained Windows app - double-click to play',
    available: true,
  },
  {
    id: 'standalone-linux',
    os: 'linux',
    label: 'Linux App',
    description: 'Self-contained Linux app - start ZarvokPlayer to play',
    available: true,
  },
]

export function findBuildTarget(id: string): BuildTarget | undefined {
  return BUILD_TARGETS.find((t) => t.id === id)
}

/** The target a new build panel starts with. */
export function defaultBuildTargetId(userAgent: string): BuildTarget['id'] {
  return userAgent.includes('Mac') ? 'standalone-mac' : 'html-basic'
}
