import { defineStore } from 'pinia'
import type { ProjectPath } from './backends/projectBackend'
import { createRootJsonFile } from './rootJsonFile'
import { dialogPrompts, documentTexts } from '@/kit/document/documentPrompts'
import { jsonCopy } from '@/kit/plainValues'
import type { StyleRecord } from '@/narrative/styles/styleRecord'

export const STYLES_JSON: ProjectPath = ['styles.json']

/**
 * The project's text styles (styles.json). Every change is written at once and can be undone; the
 * file on disk is the truth, read afresh whenever a project is opened or resumed. An unusable file is
 * reported in `problem` and never written until the author replaces it; a change that could not be
 * written stays, unsaved, with the reason in `saveError`.
 */
export const useStylesStore = defineStore('projectStyles', () => {
  const file = createRootJsonFile<StyleRecord[]>(STYLES_JSON, 'styles', (v) => (Array.isArray(v) ? (v as StyleRecord[]) : null), () => [], {
    prompts: () => dialogPrompts,
    texts: documentTexts,
  })
  const styles = file.value

  function putStyle(style: StyleRecord, index?: number): void {
    const list = styles.value.filter((s) => s.key !== style.key)
    const at = styles.value.findIndex((s) => s.key === style.key)
    const position = index ?? (at >= 0 ? at : list.length)
    list.splice(Math.min(position, list.length), 0, jsonCopy(style))
    styles.value = list
  }

  function dropStyle(key: string): void {
    styles.value = styles.value.filter((s) => s.key !== key)
  }

  /**
   * Adds a style or replaces the one with the same key (keeping its position). Every change is
   * written and can be undone, except an add made with `write` false.
   */
  async function setStyle(style: StyleRecord, write = true): Promise<void> {
    const next = jsonCopy(style)
    const index = styles.value.findIndex((s) => s.key === next.key)
    if (index < 0 && !write) {
      putStyle(next)
      return
    }
    const previous = index >= 0 ? jsonCopy(styles.value[index]) : null
    await file.change(
      () => putStyle(next),
      () => (previous ? putStyle(previous, index) : dropStyle(next.key)),
    )
  }

  async function removeStyle(key: string): Promise<boolean> {
    const index = styles.value.findIndex((s) => s.key === key)
    if (index < 0) return false
    const previous = jsonCopy(styles.value[index])
    await file.change(
      () => dropStyle(key),
      () => putStyle(previous, index),
    )
    return true
  }

  return {
    styles,
    problem: file.problem,
    dirty: file.dirty,
    saveError: file.saveError,
    replaceAfterProblem: file.replaceAfterProblem,
    canUndoStyle: file.canUndo,
    canRedoStyle: file.canRedo,
    loadStyles: file.load,
    clearStyles: file.clear,
    setStyle,
    removeStyle,
    undoStyle: file.undo,
    redoStyle: file.redo,
    saveStyles: file.save,
    closeStyles: file.close,
  }
})
