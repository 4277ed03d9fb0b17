// The built-in project templates, in the order the hub shows them. Their archives and preview
// pictures are served with the editor from "templates/".

export type TemplateId = 'blank' | 'basic_narrative' | 'basic_template'

export interface ProjectTemplate {
  id: TemplateId
  /** File name of the preview picture in "templates/". */
  picture: string
  /** An unavailable template is shown dimmed with "Soon" and cannot be chosen. */
  available: boolean
}

export const PROJECT_TEMPLATES: ProjectTemplate[] = [
  { id: 'blank', picture: 'blank.svg', available: true },
  { id: 'basic_narrative', picture: 'basic_narrative.png', available: true },
  { id: 'basic_template', picture: 'basic_template.png', available: true },
]

const base = () => (import.meta.env?.BASE_URL ?? '/').replace(/\/?$/, '/')

export function templatePictureUrl(id: TemplateId): string {
  const template = PROJECT_TEMPLATES.find((t) => t.id === id)
  return `${base()}templates/${template?.picture ?? `${id}.svg`}`
}

export function templateArchiveUrl(id: TemplateId): string {
  return `${base()}templates/${id}.zip`
}

/** The template's archive, or null when it cannot be fetched. */
export async function fetchTemplateArchive(id: TemplateId, fetcher: typeof fetch = globalThis.fetch): Promise<ArrayBuffer | null> {
  try {
    const response = await fetcher(templateArchiveUrl(id))
    if (!response.ok) throw new Error(`HTTP ${response.status}`)
    return await response.arrayBuffer()
  } catch (err) {
    console.warn(`template "${id}" could not be fetched:`, err)
    return null
  }
}
