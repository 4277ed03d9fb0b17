// The command line's reader of a published Twine story: an HTML parser instead of the page's DOM.
// Only Node code imports this file, so the editor's bundle does not carry the parser.

import { Parser } from 'htmlparser2'
import type { PublishedPassage, PublishedStory, TwineHtmlReader } from './twineImport'

export const nodeTwineReader: TwineHtmlReader = (html) => {
  let story: PublishedStory['story'] = null
  const passages: PublishedPassage[] = []
  let current: PublishedPassage | null = null
  let depth = 0
  const parser = new Parser(
    {
      onopentag(name, attributes) {
        if (current) {
          depth++
          return
        }
        if (name === 'tw-storydata' && !story) story = { name: attributes.name ?? null, startnode: attributes.startnode ?? null }
        else if (name === 'tw-passagedata') {
          current = {
            pid: attributes.pid ?? null,
            name: attributes.name ?? '',
            tags: attributes.tags ?? null,
            position: attributes.position ?? null,
            text: '',
          }
          depth = 0
        }
      },
      ontext(text) {
        if (current) current.text += text
      },
      onclosetag(name) {
        if (!current) return
        if (depth > 0) {
          depth--
          return
        }
        if (name === 'tw-passagedata') {
          passages.push(current)
          current = null
        }
      },
    },
    { decodeEntities: true, lowerCaseTags: true, lowerCaseAttributeNames: true },
  )
  parser.write(html)
  parser.end()
  return { story, passages }
}
