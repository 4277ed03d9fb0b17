import { expect, test } from 'vitest'
import { fileKindOf, isBuildKind, opensAsSingleWindow } from './fileKinds'
import { newFileMeta } from './fileMetas'

test.each([
  ['intro.zvcp', 'chapter'],
  ['Main Menu.ZVSC', 'scene'],
  ['world.zv3d', 'scene3d'],
  ['Hero.zvch', 'character'],
  ['shared.zvss', 'sceneScript'],
  ['tree.glb', 'model'],
  ['tree.gltf', 'model'],
  ['hero.json', 'spineSkeleton'],
  ['hero.skel', 'spineSkeleton'],
  ['hero.atlas', 'spineAtlas'],
  ['a.wav', 'audio'],
  ['a.MP3', 'audio'],
  ['a.ogg', 'audio'],
  ['p.png', 'image'],
  ['p.jpg', 'image'],
  ['p.jpeg', 'image'],
  ['p.webp', 'image'],
  ['p.bmp', 'image'],
  ['p.avif', 'image'],
  ['p.svg', 'image'],
  ['p.gif', 'other'],
  ['v.mp4', 'video'],
  ['v.webm', 'video'],
  ['v.ogv', 'video'],
  ['f.ott', 'font'],
  ['f.ttf', 'font'],
  ['f.otf', 'font'],
  ['f.woff', 'font'],
  ['Mulish-400.woff2', 'font'],
  ['credits.zvcd', 'other'],
  ['README', 'other'],
  ['archive.tar.gz', 'other'],
])('%s is a %s file', (name, kind) => {
  expect(fileKindOf(name)).toBe(kind)
})

test('listed kinds reach builds, "other" files do not; fonts are indexed with their family', () => {
  expect(newFileMeta(['assets', 'fonts', 'Lora-700italic.woff2'])).toMatchObject({
    type: 'font',
    copyToBuild: true,
    props: { fontFamily: 'Lora-700italic' },
    name: 'Lora-700italic',
    extension: 'woff2',
    containingPath: ['assets', 'fonts'],
    path: 'assets/fonts/Lora-700italic.woff2',
  })
  expect(newFileMeta(['assets', 'a.gif'])).toMatchObject({ type: 'other', copyToBuild: false, props: {} })
  expect(isBuildKind('other')).toBe(false)
  expect(['chapter', 'scene', 'scene3d', 'character', 'image'].filter((k) => opensAsSingleWindow(k as never))).toEqual([
    'chapter',
    'scene',
    'scene3d',
  ])
})
