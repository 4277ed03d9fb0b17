// The two readers of a published Twine story's HTML: the browser's DOM parser in the editor, an HTML
// parser in Node (the command line). Both hand the importer the same record.

import type { PublishedPassage, PublishedStory, TwineHtmlReader } from './twineImport'

/** The editor's reader: the page's own DOM parser. */
export const domTwineReader: TwineHtmlReader = (html) => {
  const doc = new DOMParser().parseFromString(html, 'text/html')
  const data = doc.querySelector('tw-storydata')
  const passages: PublishedPassage[] = [...doc.querySelectorAll('tw-passagedata')].map((el) => ({
    pid: el.getAttribute('pid'),
    name: el.getAttribute('name') ?? '',
    tags: el.getAttribute('tags'),
    position: el.getAttribute('position'),
    text: el.textContent ?? '',
  }))
  const story: PublishedStory['story'] = data ? { name: data.getAttribute('name'), startnode: data.getAttribute('startnode') } : null
  return { story, passages }
}
