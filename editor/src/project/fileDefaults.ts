// The templates of new files, kept as files in file-defaults/ and looked up by file name.

const templates = import.meta.glob('../../../file-defaults/*', { query: '?raw', import: 'default', eager: true }) as Record<
  string,
  string
>

const byName = new Map(Object.entries(templates).map(([path, text]) => [path.slice(path.lastIndexOf('/') + 1), text]))

/** The template text of that file name, or null when there is none. */
export function fileDefault(name: string): string | null {
  return byName.get(name) ?? null
}
