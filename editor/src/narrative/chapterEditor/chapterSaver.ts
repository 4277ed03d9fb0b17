// The open chapter window's save, for the node editor: Ctrl/Cmd+S there saves the chapter the node
// belongs to, with the chapter window showing the status.

let saver: (() => void) | null = null

export function registerChapterSaver(save: () => void): () => void {
  saver = save
  return () => {
    if (saver === save) saver = null
  }
}

/** Saves the chapter through its window; false when no chapter window is open. */
export function saveOpenChapter(): boolean {
  if (!saver) return false
  saver()
  return true
}
