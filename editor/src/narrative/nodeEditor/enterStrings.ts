// The texts Ctrl+Enter and Shift+Enter insert, kept in project settings with backslash escapes.

export const CTRL_ENTER_KEY = 'nodeEditor.ctrlEnterString'
export const SHIFT_ENTER_KEY = 'nodeEditor.shiftEnterString'
export const CTRL_ENTER_DEFAULT = '\\n[AwaitClick()]\\n'
export const SHIFT_ENTER_DEFAULT = '\\n[AwaitClickClear()]\\n'

const ESCAPES: Record<string, string> = { n: '\n', t: '\t', '\\': '\\' }

/** Backslash-n, backslash-t and a doubled backslash become a line break, a tab and one backslash. */
export function decodeEnterString(stored: unknown, fallback: string): string {
  const text = typeof stored === 'string' ? stored : fallback
  return text.replace(/\\([nt\\])/g, (_m, c: string) => ESCAPES[c])
}
