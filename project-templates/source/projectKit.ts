import fs from 'node:fs'
import path from 'node:path'
import { fileKindOf, isBuildKind } from '../../editor/src/project/fileKinds'
import { fileBaseName } from '../../editor/src/project/fileMetas'
import { styleFromForm, styleToForm, type StyleRecord } from '../../editor/src/narrative/styles/styleRecord'
import { characterFromJson, characterToText } from '../../editor/src/narrative/characters/characterDocument'
import { stableUuid } from './stableIds'
import projectSettingDefaults from './projectSettingsDefaults.json'
import packageJson from '../../package.json'

// The files of one template project, by project-relative path, and how they are written to disk.

export type ProjectFiles = Map<string, string | Uint8Array>

/**
 * project.json with every setting the settings window shows, at its default unless given. `id` is
 * empty and there is no `created`: a project made from the template gets its own. The product
 * version is package.json's.
 */
export function projectSettings(name: string, overrides: Record<string, unknown>): Record<string, unknown> {
  const settings: Record<string, unknown> = {
    name,
    ...structuredClone(projectSettingDefaults),
    'project.zarvokVersion': packageJson.version,
  }
  for (const [key, value] of Object.entries(overrides)) {
    if (!(key in settings)) throw new Error(`unknown project setting "${key}"`)
    settings[key] = value
  }
  return settings
}

export const json = (value: unknown) => JSON.stringify(value, null, 2)

/** styles.json as the style manager writes it, each style added through its form in turn. */
export function stylesFile(styles: StyleRecord[]): string {
  const saved: StyleRecord[] = []
  for (const style of styles) {
    const result = styleFromForm(styleToForm(style), 'add', saved.map((s) => s.key))
    if (!result.ok) throw new Error(`style "${style.key}": ${result.problem}`)
    saved.push(result.style)
  }
  return json(saved)
}

/** A character file as the characters editor saves it. */
export function characterFile(character: unknown): string {
  return characterToText(characterFromJson(character))
}

function props(filePath: string, text: string | Uint8Array): Record<string, unknown> {
  const name = filePath.split('/').pop()!
  switch (fileKindOf(name)) {
    case 'font':
      return { fontFamily: fileBaseName(name) }
    case 'scene':
      return { subScene: JSON.parse(String(text)).root.props.subScene === true }
    case 'character': {
      const character = JSON.parse(String(text))
      return { variants: Object.keys(character.variants ?? {}), key: character.key }
    }
    default:
      return {}
  }
}

/** The asset index of the files below "assets/", in path order, as the editor's rebuild writes it. */
export function fileMetas(templateId: string, files: ProjectFiles) {
  const assets: Record<string, unknown> = {}
  for (const filePath of [...files.keys()].filter((p) => p.startsWith('assets/')).sort()) {
    const kind = fileKindOf(filePath.split('/').pop()!)
    assets[stableUuid(`${templateId}:${filePath}`)] = {
      path: filePath,
      type: kind,
      copyToBuild: isBuildKind(kind),
      props: props(filePath, files.get(filePath)!),
    }
  }
  return { version: 1, assets }
}

/** Replaces `dir` with exactly the given files. */
export function writeProjectFolder(dir: string, files: ProjectFiles): void {
  fs.rmSync(dir, { recursive: true, force: true })
  for (const [rel, data] of files) {
    const file = path.join(dir, ...rel.split('/'))
    fs.mkdirSync(path.dirname(file), { recursive: true })
    fs.writeFileSync(file, data)
  }
}
