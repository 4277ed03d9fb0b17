import type { Passage } from '../chapterKit'

// "Example Chapter": Mira, the template's example character, shows the author around the screen
// she stands in. Passages are short enough for the text box; clearing waits keep it tidy.

export const EXAMPLE_CHAPTER_DESCRIPTION = 'Mira shows new authors around the template: its scenes, characters and settings.'

const QUESTIONS = '[LinkOption(questions, Back to the questions)]'

export const EXAMPLE_CHAPTER: Passage[] = [
  {
    id: 'start',
    x: 0,
    y: 0,
    start: true,
    lines: [
      '[SetCharacter(mira)]',
      "Oh, hello! I didn't hear you come in. I'm <strong>Mira</strong>, and I'll show you around this template.",
      '[AwaitClickClear()]',
      'The line that brought me on stage is a <strong>SetCharacter</strong> action. My name and my picture come from my character file in assets/characters/Mira.',
      '[AwaitClickClear()]',
      '[AutoLink(questions)]',
    ],
  },
  {
    id: 'questions',
    x: 380,
    y: 0,
    lines: [
      '[SetCharacter(mira)]',
      'So, what would you like to know?',
      '[LinkOption(screen, How is this screen made?)]',
      '[LinkOption(characters, How do characters work?)]',
      '[LinkOption(settings, What does the corner button do?)]',
      `[LinkOption(goodbye, "Nothing, I'm ready to start!")]`,
    ],
  },
  {
    id: 'screen',
    x: 760,
    y: -300,
    lines: [
      '[SetCharacter(mira)]',
      'This screen is the scene <strong>Game</strong>: a room drawn with plain containers, with four sub-scenes stacked on top of it.',
      '[AwaitClickClear()]',
      '<strong>Narrative</strong> holds this text box, my name tag and the two spots where characters stand. <strong>Option Buttons</strong> shows the choices at the end of a passage.',
      '[AwaitClickClear()]',
      '<strong>Settings Button</strong> and <strong>Settings Panel</strong> sit on top. The main menu shows the very same panel.',
      '[AwaitClickClear()]',
      'The chapter I read from is a variable of the Narrative sub-scene. Point it at another chapter, and the same screen tells a new story.',
      '[LinkOption(characters, How do characters work?)]',
      QUESTIONS,
    ],
  },
  {
    id: 'characters',
    x: 760,
    y: -100,
    lines: [
      '[SetCharacter(mira, variant=drawing)]',
      'Hold on, let me finish this sketch... there we go.',
      '[AwaitClick()]',
      'A character can have <strong>variants</strong>: other pictures for other moods or outfits. This one is called drawing, and SetCharacter picked it with variant=drawing.',
      '[AwaitClickClear()]',
      '[SetCharacter(mira, side=right)]',
      'Characters stand on the left or on the right. side=right sent me over here, which leaves the left free for someone else.',
      '[AwaitClickClear()]',
      '[Narrate]',
      'A passage can also step away from its characters. Narrate is not built in: the Narrative script listens for it and hides the name tag.',
      '[AwaitClickClear()]',
      '[SetCharacter(mira, side=left)]',
      'And I am back. Each character action holds the text until the scene has set the picture, so no line shows up before its speaker.',
      '[LinkOption(settings, What does the corner button do?)]',
      QUESTIONS,
    ],
  },
  {
    id: 'settings',
    x: 760,
    y: 100,
    lines: [
      '[SetCharacter(mira)]',
      'The button in the top-right corner opens the settings. It is a sub-scene of its own, and so is the panel it opens.',
      '[AwaitClickClear()]',
      'The sliders set the master, music and effects volumes through the <strong>AudioManager</strong>, and the game remembers them. The check box switches full screen on and off.',
      '[AwaitClickClear()]',
      'While the panel is open, the story waits for you. Go on, try it!',
      '[LinkOption(screen, How is this screen made?)]',
      QUESTIONS,
    ],
  },
  {
    id: 'goodbye',
    x: 760,
    y: 300,
    lines: [
      '[SetCharacter(mira)]',
      'Then it is your turn! Write in <strong>Example Chapter</strong> or start a new one, and put your own characters on stage next to me.',
      '[AwaitClickClear()]',
      '[UnsetCharacter(mira)]',
      'When the last character leaves, the text goes on without a speaker.',
      '[AwaitClick()]',
      'And a <strong>SwitchScene</strong> action takes the story back to the main menu.',
      '[AwaitClick()]',
      '[SwitchScene(main_menu)]',
    ],
  },
]
