// The syntax reference: markup examples by tab and section, with descriptions from the catalogue
// under `nodeEditor.reference.entries`. Styling and logic are written out here; the actions come
// from the runtime's own table (actionReference.ts), so the two cannot drift apart.
import { doravizo } from '../doravizo'
import { actionEntries, type ActionSection } from './actionReference'

export interface ReferenceEntry {
  example: string
  /** Catalogue key; absent for an action of the runtime that has no description yet. */
  description?: string
}

export interface ReferenceSection {
  section: string
  entries: ReferenceEntry[]
}

export interface ReferenceTab {
  tab: string
  sections: ReferenceSection[]
}

const ACTIONS = actionEntries(doravizo.BuiltinActions)

function actionTab(tab: string, sections: ActionSection[]): ReferenceTab {
  return {
    tab,
    sections: sections
      .map((section) => ({
        section,
        entries: ACTIONS.filter((a) => a.section === section).map((a) => ({ example: a.example, description: a.description })),
      }))
      .filter((s) => s.entries.length > 0),
  }
}

export const SYNTAX_REFERENCE: ReferenceTab[] = [
  {
    tab: 'formatting',
    sections: [
      {
        section: 'textStyling',
        entries: [
          { example: '<custom>Styled Text</custom>', description: 'customStyle' },
          { example: '<link node_id>Link Text</link>', description: 'link' },
        ],
      },
      { section: 'comments', entries: [{ example: '/* This is a comment */', description: 'comment' }] },
    ],
  },
  {
    tab: 'logic',
    sections: [
      {
        section: 'variables',
        entries: [
          { example: '{set($score, 10)}', description: 'setValue' },
          { example: '{set($name, "hello")}', description: 'setString' },
          { example: '{set($total, $score + 5)}', description: 'setExpression' },
          { example: '{set($copy, $score)}', description: 'copy' },
          { example: '{print($score)}', description: 'print' },
          { example: '{print($score, "default value")}', description: 'printFallback' },
          { example: '{print($name, cap=true)}', description: 'printCap' },
          { example: '{log("debug message")}', description: 'log' },
        ],
      },
      {
        section: 'conditionals',
        entries: [
          { example: '{if($score > 5)\nYou win!\n}', description: 'if' },
          { example: '{if($hasKey == false)\nDoor is locked\n}else{\nYou enter the room\n}', description: 'ifElse' },
          { example: '{if($name == "alice")\nHello Alice!\n}', description: 'ifString' },
          { example: '{if(true)\nalways shown\n}', description: 'ifLiteral' },
        ],
      },
      {
        section: 'loops',
        entries: [
          { example: '{for ($i in 3)\nItem {print($i)}\n}', description: 'forCount' },
          { example: '{for ($i in range(1, 4))\nItem {print($i)}\n}', description: 'forRange' },
          { example: '{for ($i in $count)\nItem\n}', description: 'forVariable' },
        ],
      },
    ],
  },
  actionTab('audio', ['music', 'ambient', 'soundEffects', 'voice']),
  actionTab('actions', ['flowControl', 'characterControl']),
]
