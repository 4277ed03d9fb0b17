// What the node editor offers to complete, chosen by the text before the caret: actions after "[",
// logic blocks after "{", variables after "$" and style tags after "<". The actions are the syntax
// reference's, so the two lists cannot drift apart.

import { doravizo } from '../doravizo'
import { actionEntries } from './actionReference'

export interface CompletionEntry {
  label: string
  /** The catalogue key of the description shown beside the label. */
  detail?: string
}

export interface CompletionLists {
  variables: string[]
  styles: string[]
}

export interface CompletionAnswer {
  /** Offset of the trigger character in the text before the caret; the entry replaces from here. */
  from: number
  options: CompletionEntry[]
}

/** One entry per action, in its first form: the runtime's actions, then the event examples. */
export const ACTION_ENTRIES: CompletionEntry[] = actionEntries(doravizo.BuiltinActions)
  .filter((entry, i, all) => all.findIndex((e) => e.name === entry.name) === i)
  .map((entry) => ({ label: entry.example, detail: entry.description && `nodeEditor.reference.entries.${entry.description}` }))

export const LOGIC_ENTRIES: CompletionEntry[] = [
  { label: '{set($var, value)}', detail: 'nodeEditor.completion.set' },
  { label: '{print($var)}', detail: 'nodeEditor.completion.print' },
  { label: '{if(true)}', detail: 'nodeEditor.completion.if' },
  { label: '{for ($i in 3)}', detail: 'nodeEditor.completion.for' },
  { label: '{log(text)}', detail: 'nodeEditor.completion.log' },
]

const BUILT_IN_TAGS = ['b', 'i', 'u', 's', 'link']

const startsWithFolded = (text: string, prefix: string) => text.toLowerCase().startsWith(prefix.toLowerCase())

/** Entries whose label after the trigger starts with what was typed; all of them when none does. */
function filteredOrAll(entries: CompletionEntry[], typed: string): CompletionEntry[] {
  const matching = entries.filter((e) => startsWithFolded(e.label.slice(1), typed))
  return matching.length ? matching : entries
}

/** Entries that start with what was typed; with no match, nothing unless completion was asked for. */
function filteredOrNothing(entries: CompletionEntry[], typed: string, explicit: boolean): CompletionEntry[] {
  const matching = entries.filter((e) => startsWithFolded(e.label.slice(1), typed))
  if (matching.length) return matching
  return explicit ? entries : []
}

export function markupCompletions(before: string, lists: CompletionLists, explicit: boolean): CompletionAnswer | null {
  let m = /\[([A-Za-z]*)$/.exec(before)
  if (m) return { from: m.index, options: filteredOrAll(ACTION_ENTRIES, m[1]) }
  m = /\{([a-z]*)$/.exec(before)
  if (m) return { from: m.index, options: filteredOrAll(LOGIC_ENTRIES, m[1]) }
  m = /\$(\w*)$/.exec(before)
  if (m) {
    const options = filteredOrNothing(lists.variables.map((name) => ({ label: `$${name}` })), m[1], explicit)
    return options.length ? { from: m.index, options } : null
  }
  m = /<([A-Za-z]*)$/.exec(before)
  if (m) {
    const names = [...BUILT_IN_TAGS, ...lists.styles.filter((s) => !BUILT_IN_TAGS.includes(s))]
    const options = filteredOrNothing(names.map((name) => ({ label: `<${name}>` })), m[1], explicit)
    return options.length ? { from: m.index, options } : null
  }
  return null
}
