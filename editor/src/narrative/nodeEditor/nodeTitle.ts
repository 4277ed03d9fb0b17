/** What the node title field shows while an id is typed: anything but letters, digits, "-" and "." as "_". */
export function titleFieldText(typed: string): string {
  return typed.replace(/[^A-Za-z0-9.-]/g, '_')
}
