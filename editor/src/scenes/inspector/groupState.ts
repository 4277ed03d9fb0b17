import { reactive } from 'vue'

// Which inspector groups are open, by group label, for as long as the editor runs.
const open = reactive(new Map<string, boolean>())

export function isGroupOpen(label: string, startsClosed = false): boolean {
  return open.get(label) ?? !startsClosed
}

export function setGroupOpen(label: string, value: boolean): void {
  open.set(label, value)
}
