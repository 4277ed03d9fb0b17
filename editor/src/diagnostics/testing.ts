// Snapshots made straight from a map of files, for tests and benchmarks.
import { snapshotFile, type ProjectSnapshot } from './snapshot'

const TEXT_EXTENSIONS = /\.(zvcp|zvsc|zvch|zvss)$/i

export function snapshotOf(files: Record<string, string>): ProjectSnapshot {
  const paths = Object.keys(files)
    .filter((p) => p.startsWith('assets/'))
    .sort((a, b) => a.localeCompare(b))
  return {
    files: paths.map((p) => snapshotFile(p, TEXT_EXTENSIONS.test(p) ? files[p] : null)),
    variablesJson: files['variables.json'] ?? null,
    stylesJson: files['styles.json'] ?? null,
    projectJson: files['project.json'] ?? null,
  }
}
