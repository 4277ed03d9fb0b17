import fs from 'node:fs'
import { fileURLToPath } from 'node:url'

// Fonts come from openly licensed npm packages (SIL Open Font License 1.1); each goes into its
// project folder with its licence text beside it.

const modules = fileURLToPath(new URL('../../node_modules/', import.meta.url))

export interface FontFile {
  /** npm package, e.g. "@fontsource/mulish". */
  pkg: string
  /** File inside the package's files/ folder. */
  file: string
}

export function fontBytes(font: FontFile): Uint8Array {
  return fs.readFileSync(`${modules}${font.pkg}/files/${font.file}`)
}

export function fontLicence(pkg: string): string {
  return fs.readFileSync(`${modules}${pkg}/LICENSE`, 'utf8')
}
