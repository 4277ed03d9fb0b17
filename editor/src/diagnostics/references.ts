// What the project's files actually name: asset paths, asset keys and font families, read from the
// places the game reads them (scene documents and scripts, characters, styles, project settings and
// the arguments of markup actions), never from prose. An asset nothing here names is unused; a font
// family named here that is neither a project font nor one every browser has shows in a fallback.

/** The references gathered from one or more files, normalised for comparison. */
export interface References {
  /** Paths below assets/ (without that prefix), lower case. */
  paths: Set<string>
  /** Bare names that may be an asset's key or file name, lower case. */
  names: Set<string>
  /** Font family names, lower case, without quotes. */
  families: Set<string>
}

export function emptyReferences(): References {
  return { paths: new Set(), names: new Set(), families: new Set() }
}

/** Merges `from` into `into`. */
export function addReferences(into: References, from: References): void {
  for (const p of from.paths) into.paths.add(p)
  for (const n of from.names) into.names.add(n)
  for (const f of from.families) into.families.add(f)
}

const ASSET_PREFIX = /^(?:\.\/)?assets\//i

/** A string value that may name a file: a path is kept as a path, a bare word as a name. */
export function addValue(refs: References, value: string): void {
  const v = value.trim()
  if (v === '' || v.length > 1024) return
  const lower = v.toLowerCase()
  if (ASSET_PREFIX.test(lower)) refs.paths.add(lower.replace(ASSET_PREFIX, ''))
  else if (lower.includes('/')) refs.paths.add(lower.replace(/^\.?\//, ''))
  else refs.names.add(lower)
}

const URL = /url\(\s*(['"]?)([^'")]+)\1\s*\)/gi
const FONT_FAMILY = /font-family\s*:\s*([^;]+)/gi

/** The files a CSS text names (url(…)) and the families its font-family declarations name. */
export function addCss(refs: References, css: string): void {
  for (const m of css.matchAll(URL)) addValue(refs, m[2])
  for (const m of css.matchAll(FONT_FAMILY)) for (const family of splitFamilies(m[1])) refs.families.add(family.toLowerCase())
}

/** Every string inside a JSON value, with CSS read for what it names. */
export function addJsonStrings(refs: References, value: unknown, depth = 0): void {
  if (depth > 64) return
  if (typeof value === 'string') {
    addValue(refs, value)
    if (value.includes('url(') || /font-family/i.test(value)) addCss(refs, value)
  } else if (Array.isArray(value)) {
    for (const v of value) addJsonStrings(refs, v, depth + 1)
  } else if (value !== null && typeof value === 'object') {
    for (const v of Object.values(value)) addJsonStrings(refs, v, depth + 1)
  }
}

const STRING_LITERAL = /(['"`])((?:\\.|(?!\1)[^\\\n])*)\1/g

/** The string literals of a script: the names it passes to the game's managers as it stands. */
export function addScriptLiterals(refs: References, script: string): void {
  for (const m of script.matchAll(STRING_LITERAL)) if (!m[2].includes('${')) addValue(refs, m[2])
}

/** The families of a CSS font-family list, unquoted. */
export function splitFamilies(list: string): string[] {
  return list
    .split(',')
    .map((f) => f.trim().replace(/\s*!important$/i, '').replace(/^(['"])(.*)\1$/, '$2').trim())
    .filter((f) => f !== '')
}

// Families a game may name without shipping a file: the generic families and keywords of CSS, and the
// families every desktop and mobile browser has.
const ALWAYS_AVAILABLE = new Set(
  [
    'serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui', 'ui-serif', 'ui-sans-serif', 'ui-monospace',
    'ui-rounded', 'math', 'emoji', 'fangsong', 'inherit', 'initial', 'unset', 'revert', 'revert-layer',
    'arial', 'helvetica', 'times new roman', 'times', 'courier new', 'courier', 'georgia', 'verdana', 'tahoma',
    'trebuchet ms', 'palatino', 'palatino linotype', 'garamond', 'impact', 'comic sans ms', 'lucida console', 'segoe ui',
  ].map((f) => f.toLowerCase()),
)

/** Whether a family is one a browser has without a font file from the project. */
export function isAlwaysAvailableFamily(family: string): boolean {
  return ALWAYS_AVAILABLE.has(family.trim().toLowerCase())
}
