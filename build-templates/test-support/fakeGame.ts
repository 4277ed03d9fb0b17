import { createDoravizo, type DoravizoApi } from '../../editor/src/narrative/doravizo'

export interface LogLine {
  level: 'log' | 'warn' | 'error'
  args: unknown[]
}

/** The Store contract the runtime offers: Get stores a missing key (with the default), Set notifies. */
export function fakeStore(initial: Record<string, unknown> = {}) {
  const vars: Record<string, unknown> = { ...initial }
  const sets: [string, unknown][] = []
  return {
    vars,
    sets,
    Get(key: string, defaultValue?: unknown) {
      if (!Object.prototype.hasOwnProperty.call(vars, key)) vars[key] = defaultValue
      return vars[key]
    },
    Set(key: string, value: unknown) {
      sets.push([key, value])
      vars[key] = value
    },
  }
}

export interface FakeGame {
  doravizo: DoravizoApi
  store: ReturnType<typeof fakeStore>
  logs: LogLine[]
  calls: { target: string; method: string; args: unknown[] }[]
  chapters: Record<string, unknown>
  messages(level: LogLine['level']): string[]
}

/** A Doravizo engine wired to recording stand-ins of the game's managers. */
export function fakeGame(initialVars: Record<string, unknown> = {}): FakeGame {
  const logs: LogLine[] = []
  const calls: FakeGame['calls'] = []
  const chapters: Record<string, unknown> = {}
  const store = fakeStore(initialVars)
  const recorder = (target: string) =>
    new Proxy(
      {},
      {
        get: (_t, method: string) => (...args: unknown[]) => {
          calls.push({ target, method, args })
        },
      },
    )
  const Assets = {
    LoadFile: async (key: string, kind: string) => {
      if (!(key in chapters)) throw new Error(`Asset "${key}" (${kind}) not found in manifest`)
      return chapters[key]
    },
    LodeFileFromURL: async (url: string) => {
      const normalised = url.toLowerCase().replace(/ /g, '_')
      if (!(normalised in chapters)) throw new Error(`HTTP 404 loading "${normalised}"`)
      return chapters[normalised]
    },
  }
  const doravizo = createDoravizo({
    Store: store,
    Assets,
    SceneManager: recorder('SceneManager'),
    AudioManager: recorder('AudioManager'),
    log: (...args) => logs.push({ level: 'log', args }),
    logWarning: (...args) => logs.push({ level: 'warn', args }),
    logError: (...args) => logs.push({ level: 'error', args }),
  })
  return {
    doravizo,
    store,
    logs,
    calls,
    chapters,
    messages: (level) => logs.filter((l) => l.level === level).map((l) => l.args.map(String).join(' ')),
  }
}
