import type { Passage } from '../chapterKit'

// "Example Narrative": a short guided tour of the markup, played by the scene "main". Each passage
// is short enough to fit the text box; click waits that clear the box keep it from filling up.

const BACK = '[LinkOption(start, Back to the start)]'

export const EXAMPLE_NARRATIVE_DESCRIPTION = 'A guided tour of links, link options, click waits, auto links, pauses and text speed.'

export const EXAMPLE_NARRATIVE: Passage[] = [
  {
    id: 'start',
    x: 0,
    y: 0,
    start: true,
    lines: [
      'Welcome to <strong>Basic Narrative</strong>! This little story is a tour of the markup that chapters are written in.',
      '[AwaitClick()]',
      'Text appears a letter at a time. Click while it is typing to show the rest at once, then click again to carry on.',
      '[AwaitClickClear()]',
      'Everything you read here lives in the chapter <strong>Example Narrative</strong>. Open it in the chapter editor and read along.',
      '[AwaitClickClear()]',
      'Where would you like to start?',
      '[LinkOption(links, Links and options)]',
      '[LinkOption(waits, Waiting for clicks)]',
      '[LinkOption(timing, Pauses and text speed)]',
      '[LinkOption(looks, Styles and fonts)]',
    ],
  },
  {
    id: 'links',
    x: 420,
    y: -330,
    lines: [
      'A <strong>link</strong> turns a few words of the passage into a way forward, like <link link_demo>these ones here</link>. It can sit anywhere in a sentence.',
      '[AwaitClick()]',
      'The buttons below are <strong>link options</strong>. The node collects them as it plays, and the scene shows them all once the node has finished.',
      '[LinkOption(link_demo, Where does that link go?)]',
      BACK,
    ],
  },
  {
    id: 'link_demo',
    x: 840,
    y: -330,
    lines: [
      'You followed a link! Clicking one leaves the current node at once, even halfway through a sentence, and reveals the node it points to.',
      '[AwaitClick()]',
      'Links suit small asides and secrets hidden in plain sight. Options suit the big decisions.',
      '[LinkOption(waits, Waiting for clicks)]',
      BACK,
    ],
  },
  {
    id: 'waits',
    x: 420,
    y: -110,
    lines: [
      'A click wait splits a node into sections. This one is an <strong>AwaitClick</strong>: the story stops until you click, and the arrow in the corner bounces to say so.',
      '[AwaitClick()]',
      'After the click, the text simply carries on below.',
      '[AwaitClick()]',
      'An <strong>AwaitClickClear</strong> waits too, and then wipes the box clean...',
      '[AwaitClickClear()]',
      '...so the next section starts on a fresh page. Use it whenever the box starts to fill up.',
      '[LinkOption(timing, Pauses and text speed)]',
      BACK,
    ],
  },
  {
    id: 'timing',
    x: 420,
    y: 110,
    lines: [
      // Every visit spends 4.5 seconds in pauses; the variable keeps the running total.
      '{set($wait_time, $wait_time + 4.5)}Sometimes a sentence needs a breath.[Pause(1)] A <strong>Pause</strong> holds the text for a moment...[Pause(1.5)] and then lets it go on.',
      '[AwaitClickClear()]',
      '[TextSpeed(0.3)]TextSpeed can slow the letters right down,[TextSpeed(4)] or hurry them along at four times the usual pace. The change lasts until the node ends.',
      '[AwaitClickClear()]',
      '{if ($wait_time > 4.5)',
      'All told, you have now spent {$wait_time} seconds in these pauses: the variable wait_time has been counting.',
      '} To move on without asking at all, there is the <strong>AutoLink</strong>. Watch...[Pause(2)][AutoLink(auto_link)]',
    ],
  },
  {
    id: 'auto_link',
    x: 840,
    y: 110,
    lines: [
      '...and here we are. The auto link jumped straight to this node, with no click and no choice.',
      '[AwaitClick()]',
      'It is a neat way to stitch a long scene together from smaller nodes, or to bring several branches back to one place.',
      '[LinkOption(looks, Styles and fonts)]',
      BACK,
    ],
  },
  {
    id: 'looks',
    x: 420,
    y: 330,
    lines: [
      'Style tags change how text looks. Each style in the Style Manager becomes a tag of the same name:',
      '[AwaitClick()]',
      '<strong>strong</strong> for emphasis, <pulse>pulse</pulse> for a slow glow, <bounce>bounce</bounce> for a little energy...',
      '[AwaitClick()]',
      '...and fonts, too: <font1>a handwritten note</font1> or <font2>a quiet caption</font2>.',
      '[AwaitClickClear()]',
      'Styles can nest, <strong>like <pulse>this</pulse></strong>, and the base style sets the look of everything else.',
      '[LinkOption(the_end, Is that everything?)]',
      BACK,
    ],
  },
  {
    id: 'the_end',
    x: 840,
    y: 330,
    lines: [
      'That is the whole tour! The scene <strong>main</strong> holds the text box, the arrow and the buttons, and its script shows how they follow the story.',
      '[AwaitClickClear()]',
      'Write your own story in <strong>First chapter</strong> or a new chapter, point the script at it, and make it yours. Have fun!',
      '[LinkOption(start, Take the tour again)]',
    ],
  },
]
