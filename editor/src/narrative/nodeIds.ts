// Node ids are the names links use. The editor keeps them to lower-case letters, digits, "-", "."
// and "_", never empty and never starting or ending with "_".

/** How a node is named on screen: "progress_ctd" shows as "Progress Ctd"; an empty id as "New Node". */
export function displayName(id: string): string {
  if (!id) return 'New Node'
  return id
    .replace(/[_-]+/g, ' ')
    .split(' ')
    .map((part) => part.charAt(0).toUpperCase() + part.slice(1))
    .join(' ')
}

/**
 * The link text that older link generation produced (each "_" and "-" on its own became a space).
 * It differs from `displayName` only for ids with runs of separators.
 */
export function generatedLinkText(id: string): string {
  return id
    .replace(/[_-]/g, ' ')
    .split(' ')
    .map((part) => part.charAt(0).toUpperCase() + part.slice(1))
    .join(' ')
}

/** A proposed id as the editor would store it, before making it unique. */
export function normaliseNodeId(proposal: string): string {
  const id = String(proposal)
    .trim()
    .toLowerCase()
    .replace(/[^\p{L}\p{Nd}.-]+/gu, '_')
    .replace(/^_+|_+$/g, '')
  return id || 'node'
}

/** What a rename typed by the author becomes before it is made unique. */
export function normaliseRenamedId(requested: string): string {
  return String(requested)
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9.-]+/g, '_')
}

/** The proposal, normalised, or its first numbered variant that `taken` does not hold. */
export function uniqueNodeId(proposal: string, taken: ReadonlySet<string>): string {
  const id = normaliseNodeId(proposal)
  if (!taken.has(id)) return id
  const digits = /\d+$/.exec(id)
  let stem: string
  let count: bigint
  if (digits) {
    stem = id.slice(0, digits.index)
    count = BigInt(digits[0]) + 1n
  } else {
    stem = `${id}_`
    count = 1n
  }
  while (taken.has(`${stem}${count}`)) count++
  return `${stem}${count}`
}
