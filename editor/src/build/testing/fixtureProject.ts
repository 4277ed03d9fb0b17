import { metasFor, sceneFile, type FileTree } from './buildTestKit'

const bytes = (...values: number[]) => new Uint8Array(values)

/** A small project with one of each kind of file the build treats differently. */
export function fixtureProject(settings: Record<string, unknown> = {}): FileTree {
  const assets: FileTree = {
    'assets/scenes/Intro Scene.zvsc': sceneFile({ props: { scriptRef: 'assets/scripts/Shared Script.zvss' } }),
    'assets/scenes/Other.zvsc': sceneFile({ props: { script: 'onStart() {}' } }),
    'assets/scripts/Shared Script.zvss': 'onStart() { log("shared") },',
    'assets/characters/Hero.zvch': { key: 'hero', name: 'Hero', image: 'assets/characters/Hero Idle.png' },
    'assets/audio/voice/Line 1.mp3': bytes(1, 2, 3),
    'assets/click.wav': bytes(4, 5),
    'assets/fonts/Nova Mono/Nova Mono-700italic.woff2': bytes(6),
    'assets/chapters/first_chapter.zvcp': { name: 'First chapter', nodes: [] },
    'assets/images/Back Ground.PNG': bytes(7, 8, 9),
  }
  return {
    'project.json': { name: 'Test Game', 'build.startScene': 'Intro Scene', ...settings },
    'file-metas.json': metasFor(Object.keys(assets), ['assets/notes.txt']),
    'styles.json': [{ key: 'base', css: ['color: #fff'] }],
    'variables.json': { gold: 5 },
    'assets/notes.txt': 'not for the game',
    ...assets,
  }
}
