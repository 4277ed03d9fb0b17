// The syntax reference: markup examples by tab and section. The examples are markup and stay as
// written; their descriptions come from the catalogue under `nodeEditor.reference.entries`.

export interface ReferenceEntry {
  example: string
  description: string
}

export interface ReferenceSection {
  section: string
  entries: ReferenceEntry[]
}

export interface ReferenceTab {
  tab: string
  sections: ReferenceSection[]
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
  {
    tab: 'audio',
    sections: [
      {
        section: 'music',
        entries: [
          { example: '[Music(music_key)]', description: 'music' },
          { example: '[Music(music_key, 2)]', description: 'musicFade' },
          { example: '[StopMusic()]', description: 'stopMusic' },
          { example: '[StopMusic(3)]', description: 'stopMusicFade' },
        ],
      },
      {
        section: 'ambient',
        entries: [
          { example: '[Ambient(ambient_key)]', description: 'ambient' },
          { example: '[Ambient(ambient_key, 2)]', description: 'ambientFade' },
          { example: '[StopAmbient()]', description: 'stopAmbient' },
          { example: '[StopAmbient(3)]', description: 'stopAmbientFade' },
        ],
      },
      { section: 'soundEffects', entries: [{ example: '[SFX(sfx_key)]', description: 'sfx' }] },
      { section: 'voice', entries: [{ example: '[Voice(voice_key)]', description: 'voice' }] },
    ],
  },
  {
    tab: 'actions',
    sections: [
      {
        section: 'flowControl',
        entries: [
          { example: '[Pause(2)]', description: 'pause' },
          { example: '[TextSpeed(1.5)]', description: 'textSpeed' },
          { example: '[AwaitClick()]', description: 'awaitClick' },
          { example: '[LinkOption(node_id,option_text)]', description: 'linkOption' },
          { example: '[AutoLink(node_id)]', description: 'autoLink' },
          { example: '[SwitchScene(scene_name)]', description: 'switchScene' },
          { example: '[AwaitClickClear()]', description: 'clickClear' },
          { example: '[Event(arg1, arg2)]', description: 'event' },
          { example: '[Event(event_key, prop1, prop2)]', description: 'eventData' },
        ],
      },
      {
        section: 'characterControl',
        entries: [
          { example: '[SetCharacter(name)]', description: 'setCharacter' },
          { example: '[SetCharacter()]', description: 'clearCharacter' },
          { example: '[SetCharacter(name, variant)]', description: 'setCharacterVariant' },
          { example: '[UnsetCharacter(name)]', description: 'unsetCharacter' },
          { example: '[UnsetCharacterAll()]', description: 'unsetCharacterAll' },
          { example: '[CharacterVariant(happy)]', description: 'characterVariant' },
        ],
      },
    ],
  },
]
