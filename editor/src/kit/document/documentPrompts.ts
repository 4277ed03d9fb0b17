import { t } from '../catalogue'
import { openDialog } from '../widgets/dialog/dialogService'
import type { CloseChoice, ConflictChoice, DocumentPrompts, DocumentTexts } from './documentModel'

// The document's questions as the kit's dialogs. Dismissing a dialog (Escape, backdrop) is Cancel.

const fileName = (path: string[]) => path.at(-1) ?? ''

async function choose<C extends string>(title: string, message: string, actions: { label: string; choice: C; style?: 'primary' | 'secondary' | 'danger' }[], fallback: C): Promise<C> {
  let chosen: C = fallback
  await openDialog({
    title,
    message,
    variant: 'warning',
    cancelLabel: t('common.cancel'),
    actions: actions.map((a) => ({ label: a.label, style: a.style, action: () => (chosen = a.choice) })),
  })
  return chosen
}

export const dialogPrompts: DocumentPrompts = {
  changedOnDisk: (path) =>
    choose<ConflictChoice>(
      t('document.changedTitle'),
      t('document.changedMessage', { name: fileName(path) }),
      [
        { label: t('document.reload'), choice: 'reload', style: 'secondary' },
        { label: t('document.overwrite'), choice: 'overwrite', style: 'danger' },
      ],
      'cancel',
    ),
  closeDirty: (path) =>
    choose<CloseChoice>(
      t('document.closeTitle'),
      t('document.closeMessage', { name: fileName(path) }),
      [
        { label: t('document.discard'), choice: 'discard', style: 'danger' },
        { label: t('document.save'), choice: 'save', style: 'primary' },
      ],
      'cancel',
    ),
}

export type HeldChoice = 'held' | 'disk'

/** A copy with unsaved changes from an earlier session meets a file that changed on disk since. */
export function askHeldOrDisk(path: string[]): Promise<HeldChoice> {
  return choose<HeldChoice>(
    t('document.heldTitle'),
    t('document.heldMessage', { name: fileName(path) }),
    [
      { label: t('document.loadDisk'), choice: 'disk', style: 'secondary' },
      { label: t('document.keepHeld'), choice: 'held', style: 'primary' },
    ],
    'held',
  )
}

export function documentTexts(): DocumentTexts {
  return { notFound: t('document.notFound'), noProject: t('document.noProject'), notWritten: t('document.notWritten') }
}
