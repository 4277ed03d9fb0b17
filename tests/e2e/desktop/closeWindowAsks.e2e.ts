// Closing the desktop editor's window (the window manager's close button, here an X client message
// WM_DELETE_WINDOW) asks the editor first: unsaved text keeps the window open until the author
// discards it; with nothing to ask about, the window closes at once; a page that does not answer
// gets a native question instead of a silent close.
import { afterAll, beforeAll, expect, test } from 'vitest'
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { startDesktopHost, windowsTitled, type DesktopHost } from '../support/desktopHost'
import { waitFor } from '../support/waitFor'

let work: string
let sendDelete: (windowId: string) => void

// A tiny X client that asks a window to close, as a window manager's close button does.
const DELETE_CLIENT = `
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char** argv) {
  Display* d = XOpenDisplay(NULL);
  if (!d || argc < 2) return 1;
  Window w = (Window)strtoul(argv[1], NULL, 0);
  XEvent e = {0};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XCloseDisplay(d);
  return 0;
}
`

beforeAll(() => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-close-'))
  fs.writeFileSync(path.join(work, 'close.c'), DELETE_CLIENT)
  execFileSync('cc', ['-o', path.join(work, 'close'), path.join(work, 'close.c'), '-lX11'])
  sendDelete = (id) => execFileSync(path.join(work, 'close'), [id])
})
afterAll(() => fs.rmSync(work, { recursive: true, force: true }))

const mainWindows = () => windowsTitled('Project Zarvok')
const byText = (tag: string, text: string) => `//${tag}[normalize-space()='${text}']`
/** Presses a button of the "Unsaved Changes" question by its text. */
const answer = (session: DesktopHost['session'], label: string) =>
  session.execute(
    `const dialog = document.querySelector('[role=dialog][aria-label="Unsaved Changes"]')
     const button = [...(dialog?.querySelectorAll('button') ?? [])].find((b) => b.textContent.trim() === arguments[0])
     // pressed after this script has answered: the window may be gone right after the press
     if (button) setTimeout(() => button.click(), 50)
     return !!button`,
    [label],
  )

test('unsaved text keeps the window open until the author discards it', async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-home-'))
  const documents = path.join(home, 'Documents')
  fs.mkdirSync(documents)
  let host: DesktopHost | null = await startDesktopHost({ home, args: ['--automation-pick', documents] })
  try {
    const { session } = host
    await waitFor(async () => (await session.text(await session.find('[role=tab][aria-selected=true]'))).includes('Templates'), 'the hub')
    await session.click(await session.find('[data-template="blank"]'))
    const nameField = await waitFor(() => session.find('[role=dialog] input'), 'the New Project dialog')
    await session.clear(nameField)
    await session.type(nameField, 'Closing Tale')
    await session.click(await session.findXPath(byText('button', 'Create Project')))
    await waitFor(async () => (await session.execute(`return document.querySelector('.title-bar .project-name')?.textContent ?? null`)) === 'Closing Tale', 'the workspace', 20_000)

    // A text file with unsaved typing in its window.
    await session.evaluate(`
      const pinia = document.querySelector('#app').__vue_app__.config.globalProperties.$pinia
      await pinia._s.get('projectFiles').createFile(['assets'], 'notes.txt', 'first line')
      pinia._s.get('projectFiles').openFile(['assets', 'notes.txt'], true)`)
    await session.click(await waitFor(() => session.find('[data-viewer=text] [aria-label="Enable editing"]'), 'the text window'))
    await session.type(await session.find('[data-viewer=text] .cm-content'), 'typed ')
    await waitFor(() => session.find('[data-test=text-dirty]'), 'the unsaved mark')

    const [main] = mainWindows()
    sendDelete(main.id)
    await waitFor(() => session.find('[role=dialog][aria-label="Unsaved Changes"]'), 'the question about the unsaved text')
    expect(await answer(session, 'Cancel')).toBe(true)
    await new Promise((r) => setTimeout(r, 500))
    expect(mainWindows()).toHaveLength(1)
    expect(await session.execute(`return !!document.querySelector('[data-test=text-dirty]')`)).toBe(true)

    sendDelete(main.id)
    await waitFor(() => session.find('[role=dialog][aria-label="Unsaved Changes"]'), 'the question again')
    expect(await answer(session, 'Discard')).toBe(true)
    await waitFor(async () => mainWindows().length === 0, 'the window to close', 10_000)
    expect(fs.readFileSync(path.join(documents, 'Closing Tale', 'assets', 'notes.txt'), 'utf8')).toBe('first line')
  } finally {
    await host?.stop()
    host = null
    fs.rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 })
  }
})

test('with nothing unsaved (the hub), the window closes at once', async () => {
  const host = await startDesktopHost()
  try {
    await waitFor(async () => (await host.session.text(await host.session.find('[role=tab][aria-selected=true]'))).includes('Templates'), 'the hub')
    const [main] = mainWindows()
    sendDelete(main.id)
    await waitFor(async () => mainWindows().length === 0, 'the window to close', 10_000)
  } finally {
    await host.stop()
  }
})

test('a page that does not answer in time is not closed silently: the author is asked natively, and Cancel keeps the window', async () => {
  const host = await startDesktopHost()
  try {
    const { session } = host
    await waitFor(async () => (await session.text(await session.find('[role=tab][aria-selected=true]'))).includes('Templates'), 'the hub')
    // A page busy for longer than the host waits (a long script, a hang), which then asks the author itself.
    await session.execute(`window.zarvokRequestClose = () => { const end = Date.now() + 8000; while (Date.now() < end); return 'wait' }; return true`)
    const [main] = mainWindows()
    sendDelete(main.id)
    const [question] = await waitFor(async () => {
      const found = windowsTitled('Close Without Saving?')
      return found.length ? found : null
    }, 'the native question', 7_000)
    expect(mainWindows()).toHaveLength(1)
    // Dismissing the question is Cancel.
    sendDelete(question.id)
    await waitFor(async () => windowsTitled('Close Without Saving?').length === 0, 'the question to go')
    // The page answers late; the window the author kept stays, and a later close asks the page again.
    await waitFor(async () => (await session.execute(`return 1`)) === 1, 'the page to answer again', 15_000)
    await new Promise((r) => setTimeout(r, 500))
    expect(mainWindows()).toHaveLength(1)
    await session.execute(`delete window.zarvokRequestClose; return true`)
    sendDelete(main.id)
    await waitFor(async () => mainWindows().length === 0, 'the window to close', 10_000)
  } finally {
    await host.stop()
  }
})
