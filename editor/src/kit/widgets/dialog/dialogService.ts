import { shallowReactive } from 'vue'
import { t } from '../../catalogue'

// Promise-based modal dialogs, one on screen at a time: a dialog requested while another is showing
// waits its turn. The dialog host at the root of the page draws whatever `dialogState.current` holds.

export type DialogVariant = 'info' | 'warning' | 'danger'
export type ActionStyle = 'primary' | 'secondary' | 'danger'

export interface DialogAction {
  label: string
  style?: ActionStyle
  /** Runs before the dialog closes; with an input it receives the trimmed text. */
  action?: (value: string) => void
}

/** A message for an unacceptable value, or nothing when it is fine. */
export type Validator = (value: string) => string | null | undefined | void

export interface DialogInput {
  placeholder?: string
  initialValue?: string
  /** Select only the text before the last "." when the field takes focus (file names). */
  selectBaseName?: boolean
  validator?: Validator
  /** Shown for an empty value instead of the general "required" text. */
  emptyMessage?: string
}

export interface DialogOptions {
  title: string
  message?: string
  variant?: DialogVariant
  actions: DialogAction[]
  cancelLabel?: string
  closeOnBackdrop?: boolean
  input?: DialogInput
}

export interface OpenDialog extends DialogOptions {
  id: number
  close: () => void
}

let nextId = 1
const queue: OpenDialog[] = []

export const dialogState = shallowReactive<{ current: OpenDialog | null }>({ current: null })

function showNext(): void {
  dialogState.current = queue.shift() ?? null
}

/** Shows a dialog; resolves once it has closed, by an action, Cancel, Escape or the backdrop. */
export function openDialog(options: DialogOptions): Promise<void> {
  return new Promise((resolve) => {
    const dialog: OpenDialog = {
      ...options,
      id: nextId++,
      close: () => {
        if (dialogState.current?.id !== dialog.id) return
        resolve()
        showNext()
      },
    }
    queue.push(dialog)
    if (!dialogState.current) showNext()
  })
}

/**
 * What pressing an action does with the field's text: an empty value or a validator's message keeps
 * the dialog open and gives the message to show; otherwise the action runs and the dialog closes.
 */
export function submitAction(dialog: OpenDialog, action: DialogAction, rawValue: string): string | null {
  const value = rawValue.trim()
  if (dialog.input) {
    if (value === '') return dialog.input.emptyMessage ?? t('common.fieldRequired')
    const message = dialog.input.validator?.(value)
    if (message) return message
  }
  action.action?.(value)
  dialog.close()
  return null
}

export async function warningDialog(title: string, message: string, cancelLabel?: string): Promise<void> {
  await openDialog({ title, message, variant: 'warning', actions: [{ label: cancelLabel ?? t('common.ok'), style: 'primary' }] })
}

export async function errorDialog(title: string, message: string, cancelLabel?: string): Promise<void> {
  await openDialog({ title, message, variant: 'danger', actions: [{ label: cancelLabel ?? t('common.ok'), style: 'primary' }] })
}

/** True when confirmed, false when cancelled or dismissed. */
export async function confirmDialog(title: string, message: string, confirmLabel?: string, danger = false): Promise<boolean> {
  let confirmed = false
  await openDialog({
    title,
    message,
    variant: danger ? 'danger' : 'info',
    cancelLabel: t('common.cancel'),
    actions: [{ label: confirmLabel ?? t('common.confirm'), style: danger ? 'danger' : 'primary', action: () => (confirmed = true) }],
  })
  return confirmed
}

export interface PromptOptions {
  title: string
  message?: string
  placeholder?: string
  initialValue?: string
  selectBaseName?: boolean
  validator?: Validator
  emptyMessage?: string
  confirmLabel?: string
}

/** The trimmed text, or null when cancelled. */
export async function promptDialog(options: PromptOptions): Promise<string | null> {
  let result: string | null = null
  await openDialog({
    title: options.title,
    message: options.message,
    variant: 'info',
    cancelLabel: t('common.cancel'),
    input: {
      placeholder: options.placeholder,
      initialValue: options.initialValue,
      selectBaseName: options.selectBaseName,
      validator: options.validator,
      emptyMessage: options.emptyMessage,
    },
    actions: [{ label: options.confirmLabel ?? t('common.ok'), style: 'primary', action: (v) => (result = v) }],
  })
  return result
}

/** The end of the selection when a file name's base is selected: before the last ".", or all. */
export function baseNameSelectionEnd(text: string): number {
  const dot = text.lastIndexOf('.')
  return dot > 0 ? dot : text.length
}
