import fs from 'node:fs'
import { chapterFile } from '../chapterKit'
import { fontBytes, fontLicence } from '../fontPackages'
import { characterFile, fileMetas, json, projectSettings, stylesFile, type ProjectFiles } from '../projectKit'
import { clickSound } from '../sounds'
import { EXAMPLE_CHAPTER, EXAMPLE_CHAPTER_DESCRIPTION } from './exampleChapter'
import { gameFile } from './game'
import { mainMenuFile } from './mainMenu'
import { narrativeFile } from './narrative'
import { optionButtonsFile } from './optionButtons'
import { settingsButtonFile } from './settingsButton'
import { settingsPanelFile } from './settingsPanel'
import { FONT, FONT_BOLD, PATHS } from './ui'

// "Basic Template": a start menu, a dialogue screen made of sub-scenes, a settings panel, one
// example character with a variant, and a chapter in which she explains it all.

export const BASIC_TEMPLATE_ID = 'basic_template'

const art = (name: string) => fs.readFileSync(new URL(`../art/png/${name}.png`, import.meta.url))

const STYLES = [
  { key: 'base', description: 'The style of all text.', font: FONT, css: ['color: #f4ead7'] },
  {
    key: 'link',
    description: 'The style of linked text.',
    css: ['color: #f3c766', 'text-decoration: underline', 'text-underline-offset: 4px', 'cursor: pointer'],
    groups: [{ selector: ':hover', css: ['color: #ffe2a0'] }],
  },
  { key: 'strong', description: 'Bold amber text for names and key words.', font: FONT_BOLD, css: ['color: #f3c766'] },
  { key: 'soft', description: 'Quiet text for asides and thoughts.', css: ['color: rgba(244, 234, 215, 0.6)', 'font-style: italic'] },
]

const MIRA = {
  key: 'mira',
  name: 'Mira',
  description: 'An illustrator who shows new authors around the template. Replace her with your own cast.',
  image: PATHS.miraIdle,
  tags: ['guide'],
  variants: {
    drawing: { image: PATHS.miraDrawing, properties: {} },
  },
  properties: {
    favourite_colour: { type: 'string', value: 'amber' },
  },
}

/** The reference style sheet the fonts manager writes beside a downloaded family. */
const FONT_FACES = [400, 700]
  .map((weight) =>
    [
      '@font-face {',
      "  font-family: 'JetBrains Mono';",
      '  font-style: normal;',
      `  font-weight: ${weight};`,
      '  font-display: swap;',
      `  src: url('./JetBrainsMono-${weight}.woff2') format('woff2');`,
      '}',
    ].join('\n'),
  )
  .join('\n\n')

export function basicTemplateFiles(): ProjectFiles {
  const files: ProjectFiles = new Map()
  files.set(
    'project.json',
    json(
      projectSettings('Basic Template', {
        'project.icon': PATHS.icon,
        'build.startScene': 'Main Menu',
        'build.splashScreens': [{ builtin: 'zarvok', autoAdvanceSeconds: 4 }],
      }),
    ),
  )
  files.set('styles.json', stylesFile(STYLES))
  files.set('assets/chapters/Example Chapter.zvcp', chapterFile(BASIC_TEMPLATE_ID, 'Example Chapter', EXAMPLE_CHAPTER_DESCRIPTION, EXAMPLE_CHAPTER))
  files.set('assets/scenes/Main Menu.zvsc', mainMenuFile())
  files.set('assets/scenes/Game.zvsc', gameFile())
  files.set(PATHS.narrative, narrativeFile())
  files.set(PATHS.optionButtons, optionButtonsFile())
  files.set(PATHS.settingsButton, settingsButtonFile())
  files.set(PATHS.settingsPanel, settingsPanelFile())
  files.set('assets/characters/Mira/Mira.zvch', characterFile(MIRA))
  files.set(PATHS.miraIdle, art('mira-idle'))
  files.set(PATHS.miraDrawing, art('mira-drawing'))
  files.set(PATHS.panel, art('panel'))
  files.set(PATHS.nameBox, art('name-box'))
  files.set(PATHS.button, art('button'))
  files.set(PATHS.icon, art('icon'))
  files.set(PATHS.click, clickSound())
  for (const weight of [400, 700]) {
    files.set(`assets/fonts/JetBrains Mono/JetBrainsMono-${weight}.woff2`, fontBytes({ pkg: '@fontsource/jetbrains-mono', file: `jetbrains-mono-latin-${weight}-normal.woff2` }))
  }
  files.set('assets/fonts/JetBrains Mono/JetBrainsMono.css', FONT_FACES + '\n')
  files.set('assets/fonts/JetBrains Mono/OFL.txt', fontLicence('@fontsource/jetbrains-mono'))
  files.set('file-metas.json', json(fileMetas(BASIC_TEMPLATE_ID, files)))
  return files
}
