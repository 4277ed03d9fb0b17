import { describe, expect, test } from 'vitest'
import { defaultBuildTargetId } from './buildTargets'
import { buildKindOf, extensionOf, isSafeRelativePath, normalisePath, sceneNameOf } from './buildNames'
import { compactCss } from './cssText'
import { fontFaceRule } from './fontRules'
import { manifestEntryOf } from './assetManifest'
import type { CollectedAsset } from './buildTypes'

const asset = (originalName: string, relativePath: string, kind: CollectedAsset['kind']): CollectedAsset => ({
  name: originalName.toLowerCase().replace(/ /g, '_'),
  originalName,
  kind,
  relativePath,
  bytes: new Uint8Array(),
  source: relativePath,
})

describe('names in a game', () => {
  test.each([
    ['Main Menu.zvsc', 'main_menu'],
    ['  Intro Scene.zvsc ', 'intro_scene'],
    ['Intro', 'intro'],
    ['Chapter 1.v2.zvsc', 'chapter_1'],
    ['.hidden', '.hidden'],
  ])('scene name of %j is %j', (file, name) => expect(sceneNameOf(file)).toBe(name))

  test.each([
    ['Photo.JPG', 'jpg', 'image'],
    ['anim.gif', 'gif', 'image'],
    ['Font.woff2', 'woff2', 'font'],
    ['theme.ogg', 'ogg', 'audio'],
    ['clip.ogv', 'ogv', 'video'],
    ['hero.skel', 'skel', 'spineSkeleton'],
    ['hero.atlas', 'atlas', 'spineAtlas'],
    ['data.json', 'json', 'spineSkeleton'],
    ['world.zv3d', 'zv3d', 'scene3d'],
    ['tree.glb', 'glb', 'model'],
    ['.gitignore', '', 'other'],
    ['README', '', 'other'],
    ['notes.txt', 'txt', 'other'],
    ['x.constructor', 'constructor', 'other'],
  ])('%j has extension %j and kind %j', (file, ext, kind) => {
    expect(extensionOf(file)).toBe(ext)
    expect(buildKindOf(file)).toBe(kind)
  })

  test('asset paths keep their folders, lower-cased with underscores', () => {
    expect(normalisePath('Audio/Sound FX/Big Bang.WAV')).toBe('audio/sound_fx/big_bang.wav')
  })

  test.each([
    [['assets', 'a.png'], true],
    [['assets', '..', 'a.png'], false],
    [['assets', '.', 'a.png'], false],
    [['assets', '', 'a.png'], false],
    [['assets', 'a\\b.png'], false],
    [[], false],
    [['assets', '..hidden', 'a..b.png'], true],
  ])('%j is a safe path: %s', (segments, safe) => expect(isSafeRelativePath(segments)).toBe(safe))
})

describe('manifest entries', () => {
  test.each([
    ['audio/voice/line_1.mp3', 'voice'],
    ['audio/music/battle/theme.mp3', 'music'],
    ['audio/click.wav', 'sfx'],
    ['click.wav', 'sfx'],
  ])('a sound at %j plays on %j', (path, type) => {
    expect(manifestEntryOf(asset('x.mp3', path, 'audio')).type).toBe(type)
  })

  test('only sounds carry a type', () => {
    expect(manifestEntryOf(asset('Logo.png', 'music/a/logo.png', 'image'))).toEqual({
      name: 'logo.png',
      key: 'logo',
      path: 'assets/music/a/logo.png',
      kind: 'image',
    })
  })
})

describe('font-face rules', () => {
  test.each([
    ['Nova Mono-700italic.woff2', 'Nova Mono-700italic', '700', 'italic', 'woff2'],
    ['Mulish-400.ttf', 'Mulish-400', '400', 'normal', 'truetype'],
    ['Lora-700Italic.otf', 'Lora-700Italic', '700', 'italic', 'opentype'],
    ['Plain.woff', 'Plain', '400', 'normal', 'woff'],
    ['SerifItalic.ttf', 'SerifItalic', '400', 'italic', 'truetype'],
    ['Mono-300-2.woff2', 'Mono-300-2', '2', 'normal', 'woff2'],
  ])('%j: family %j, weight %s, style %s, format %s', (file, family, weight, style, format) => {
    const rule = fontFaceRule(asset(file, `fonts/${file.toLowerCase().replace(/ /g, '_')}`, 'font'))!
    expect(rule).toContain(`\tfont-family: "${family}";`)
    expect(rule).toContain(`format("${format}");`)
    expect(rule).toContain(`\tfont-weight: ${weight};`)
    expect(rule).toContain(`\tfont-style: ${style};`)
  })

  test('a quote or backslash in a file name cannot end the CSS string', () => {
    const rule = fontFaceRule(asset('Bad"Name\\-400.ttf', 'fonts/bad"name\\-400.ttf', 'font'))!
    expect(rule).toContain('font-family: "Bad\\"Name\\\\-400";')
    expect(rule).toContain('url("assets/fonts/bad\\"name\\\\-400.ttf")')
  })
})

describe('style compaction', () => {
  test.each([
    ['/* c */ #game {\n  width: 10px ;\n  color : red;\n}\n', '#game{width:10px;color:red;}'],
    ['a > b ~ c + d , e   f { x: y }', 'a>b~c+d,e f{x:y}'],
    ['.x { width: calc(100% - 2 * 10px + 4px); }', '.x{width:calc(100% - 2 * 10px + 4px);}'],
    ['.x::before { content: "a  :  b /* kept */"; }', '.x::before{content:"a  :  b /* kept */";}'],
    ["@font-face { font-family: 'Nova  Mono'; }", "@font-face{font-family:'Nova  Mono';}"],
    ['@media screen and (max-width: 600px) { .a { b: c } }', '@media screen and (max-width:600px){.a{b:c}}'],
    ['  ', ''],
  ])('%j', (input, output) => expect(compactCss(input)).toBe(output))
})

describe('the build panel starts with', () => {
  test.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15', 'standalone-mac'],
    ['Mozilla/5.0 (X11; Linux x86_64) Chrome/156.0', 'html-basic'],
    ['', 'html-basic'],
  ])('%j → %s', (ua, id) => expect(defaultBuildTargetId(ua)).toBe(id))
})
