import { fileURLToPath } from 'node:url'
import { basicNarrativeFiles, BASIC_NARRATIVE_ID } from './basicNarrative/basicNarrative'
import { basicTemplateFiles, BASIC_TEMPLATE_ID } from './basicTemplate/basicTemplate'
import { writeProjectFolder, type ProjectFiles } from './projectKit'

// The source folders of the built-in project templates, written from the definitions in this
// folder. Run `node scripts/generate-project-templates.mjs` after changing a definition.

export const TEMPLATE_SOURCES: Record<string, () => ProjectFiles> = {
  [BASIC_NARRATIVE_ID]: basicNarrativeFiles,
  [BASIC_TEMPLATE_ID]: basicTemplateFiles,
}

export const templatesDir = fileURLToPath(new URL('..', import.meta.url))

export function generateTemplates(): string[] {
  return Object.entries(TEMPLATE_SOURCES).map(([id, files]) => {
    writeProjectFolder(`${templatesDir}${id}`, files())
    return id
  })
}
