// @vitest-environment happy-dom
import { expect, test } from 'vitest'
import { baseNameSelectionEnd, confirmDialog, dialogState, promptDialog, submitAction, warningDialog } from './dialogService'

test('a prompt refuses an empty value and shows the validator message, then resolves the trimmed text', async () => {
  const result = promptDialog({ title: 'Rename', initialValue: 'x', validator: (v) => (v === 'taken' ? 'Already used' : null) })
  const dialog = dialogState.current!
  const ok = dialog.actions[0]
  expect(ok.label).toBe('OK')
  expect(submitAction(dialog, ok, '   ')).toBe('This field is required')
  expect(submitAction(dialog, ok, 'taken')).toBe('Already used')
  expect(dialogState.current).toBe(dialog)
  expect(submitAction(dialog, ok, '  fresh name ')).toBeNull()
  expect(await result).toBe('fresh name')
  expect(dialogState.current).toBeNull()

  void promptDialog({ title: 'New Folder', emptyMessage: 'Name cannot be empty' })
  expect(submitAction(dialogState.current!, dialogState.current!.actions[0], ' ')).toBe('Name cannot be empty')
  dialogState.current!.close()
})

test('cancelling a prompt gives null; confirm resolves true only by its button', async () => {
  const prompt = promptDialog({ title: 'Name' })
  dialogState.current!.close()
  expect(await prompt).toBeNull()

  const no = confirmDialog('Delete?', 'Sure?', 'Delete', true)
  expect(dialogState.current!.actions[0]).toMatchObject({ label: 'Delete', style: 'danger' })
  expect(dialogState.current!.cancelLabel).toBe('Cancel')
  dialogState.current!.close()
  expect(await no).toBe(false)

  const yes = confirmDialog('Go?', 'Sure?')
  expect(dialogState.current!.actions[0].label).toBe('Confirm')
  submitAction(dialogState.current!, dialogState.current!.actions[0], '')
  expect(await yes).toBe(true)
})

test('one dialog at a time: the next waits until the first has closed', async () => {
  const first = warningDialog('One', 'first')
  const second = warningDialog('Two', 'second')
  expect(dialogState.current!.title).toBe('One')
  dialogState.current!.close()
  await first
  expect(dialogState.current!.title).toBe('Two')
  dialogState.current!.close()
  await second
  expect(dialogState.current).toBeNull()
})

test('select-base-name stops before the last dot', () => {
  expect(baseNameSelectionEnd('intro.scene.zvsc')).toBe(11)
  expect(baseNameSelectionEnd('README')).toBe(6)
  expect(baseNameSelectionEnd('.gitignore')).toBe(10)
})
