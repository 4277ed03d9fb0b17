import { chapterFile } from '../chapterKit'
import { fontBytes, fontLicence } from '../fontPackages'
import { fileMetas, json, projectSettings, stylesFile, type ProjectFiles } from '../projectKit'
import { EXAMPLE_NARRATIVE, EXAMPLE_NARRATIVE_DESCRIPTION } from './exampleNarrative'
import { mainSceneFile } from './mainScene'

// "Basic Narrative": one scene that plays one branching chapter, with the styles and fonts the
// chapter shows off.

export const BASIC_NARRATIVE_ID = 'basic_narrative'

const STYLES = [
  { key: 'base', description: 'The style of all text.', font: 'Mulish-400', css: ['color: #f2eee8'] },
  {
    key: 'link',
    description: 'The style of linked text.',
    css: ['color: #ff7a90', 'font-weight: bold', 'cursor: pointer'],
    groups: [{ selector: ':hover', css: ['text-decoration: underline'] }],
  },
  { key: 'strong', description: 'Bright, bold text for emphasis.', css: ['color: #7fd3e2', 'font-weight: 800'] },
  {
    key: 'pulse',
    description: 'Text that slowly fades in and out.',
    css: ['animation: pulse 1.5s ease infinite'],
    animations: [{ key: 'pulse', animation: '0%, 100% { opacity: 1 } 50% { opacity: 0.4 }' }],
  },
  {
    key: 'bounce',
    description: 'Text that bounces in place.',
    css: ['color: #ffd27a', 'animation: bounce 0.6s ease infinite'],
    animations: [{ key: 'bounce', animation: '0%, 100% { transform: scale(1) } 50% { transform: scale(1.15) }' }],
  },
  { key: 'font1', description: 'Handwriting, in the Caveat font.', font: 'Caveat-400', css: ['font-size: 1.3em', 'color: #ffd9a0'] },
  {
    key: 'font2',
    description: 'Small spaced capitals, in the Mulish font.',
    font: 'Mulish-400',
    css: ['font-size: 0.8em', 'text-transform: uppercase', 'letter-spacing: 0.16em', 'color: #c9c3e6'],
  },
]

export function basicNarrativeFiles(): ProjectFiles {
  const files: ProjectFiles = new Map()
  files.set('project.json', json(projectSettings('Basic Narrative', { 'build.startScene': 'main', 'story.autoLinkType': 'option' })))
  files.set('styles.json', stylesFile(STYLES))
  files.set('variables.json', json({ wait_time: 0 }))
  files.set('assets/chapters/Example Narrative.zvcp', chapterFile(BASIC_NARRATIVE_ID, 'Example Narrative', EXAMPLE_NARRATIVE_DESCRIPTION, EXAMPLE_NARRATIVE))
  files.set('assets/scenes/main.zvsc', mainSceneFile())
  files.set('assets/fonts/Mulish/Mulish-400.woff2', fontBytes({ pkg: '@fontsource/mulish', file: 'mulish-latin-400-normal.woff2' }))
  files.set('assets/fonts/Mulish/OFL.txt', fontLicence('@fontsource/mulish'))
  files.set('assets/fonts/Caveat/Caveat-400.woff2', fontBytes({ pkg: '@fontsource/caveat', file: 'caveat-latin-400-normal.woff2' }))
  files.set('assets/fonts/Caveat/OFL.txt', fontLicence('@fontsource/caveat'))
  files.set('file-metas.json', json(fileMetas(BASIC_NARRATIVE_ID, files)))
  return files
}
