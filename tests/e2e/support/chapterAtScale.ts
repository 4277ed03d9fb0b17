// The set-up both chapter-at-scale tests share: a fresh page in the narrow layout (it has the
// reset-view button, which puts any chapter at zoom 1 on its start node) on a Blank Project whose
// chapter holds the given nodes, opened in the chapter editor.
import type { Browser } from 'playwright-core'
import { createBlankProject, readStoredJson, writeStored } from './editorProject'
import { newPage } from './browser'
import type { GeneratedNode } from './generatedChapter'

export const CHAPTER = ['assets', 'chapters', 'first_chapter.zvcp']

export async function openChapterOf(browser: Browser, url: string, nodes: GeneratedNode[], project: string) {
  const opened = await newPage(browser)
  const { page } = opened
  await page.setViewportSize({ width: 880, height: 760 })
  await page.goto(url)
  await createBlankProject(page, project)
  const id = String((await readStoredJson(page, project, CHAPTER)).id)
  await writeStored(page, project, CHAPTER, JSON.stringify({ id, name: project, nodes }, null, 2))
  await page.evaluate((path) => {
    const app = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $pinia: { _s: Map<string, any> } } } } }).__vue_app__
    app.config.globalProperties.$pinia._s.get('projectFiles').openFile(path)
  }, CHAPTER)
  return opened
}
