import fs from 'node:fs'
import { fileURLToPath } from 'node:url'

/** The product's version: package.json holds it, and nothing else. */
export const productVersion: string = JSON.parse(
  fs.readFileSync(fileURLToPath(new URL('../../../package.json', import.meta.url)), 'utf8'),
).version

/** What the editor's own Vite configuration defines; test pages built from editor code need it too. */
export const versionDefine = { __ZARVOK_VERSION__: JSON.stringify(productVersion) }
