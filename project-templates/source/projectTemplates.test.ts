import { describe, expect, test } from 'vitest'
import fs from 'node:fs'
import JSZip from 'jszip'
import path from 'node:path'
import { sceneBuilder } from '@/scenes/compiler/sceneBuilder'
import { sceneRuntimeName, subSceneName } from '@/scenes/compiler/names'
import { walkNodes } from '@/scenes/sceneTree'
import type { SceneNode } from '@/scenes/sceneTypes'
import { readSceneDocument, writeSceneDocument } from '@/scenes/sceneDocument'
import { parseChapter } from '@/narrative/chapterDocument'
import { linkTargets } from '@/narrative/linkGraph'
import { doravizo } from '@/narrative/doravizo'
import { fileKindOf } from '@/project/fileKinds'
import { TEMPLATE_SOURCES, templatesDir } from './generateTemplates'

// The template folders are generated; these tests hold the generated projects to what the editor
// and the game need of them: files that match their definitions, scenes that compile cleanly,
// chapters whose links all lead somewhere, and references that name files the project has.

const IDS = Object.keys(TEMPLATE_SOURCES)

function listFiles(dir: string, prefix = ''): string[] {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((d) => {
    const rel = prefix ? `${prefix}/${d.name}` : d.name
    return d.isDirectory() ? listFiles(path.join(dir, d.name), rel) : [rel]
  })
}

class Project {
  readonly dir: string
  readonly files: string[]
  constructor(readonly id: string) {
    this.dir = path.join(templatesDir, id)
    this.files = listFiles(this.dir).sort()
  }
  text(rel: string) {
    return fs.readFileSync(path.join(this.dir, rel), 'utf8')
  }
  json(rel: string) {
    return JSON.parse(this.text(rel))
  }
  has(rel: string) {
    return this.files.includes(rel)
  }
  ofKind(kind: string) {
    return this.files.filter((f) => f.startsWith('assets/') && fileKindOf(f.split('/').pop()!) === kind)
  }
  scenes() {
    return this.ofKind('scene').map((file) => ({ file, root: this.json(file).root as SceneNode }))
  }
  /** Fonts installed in the project, by the family name styles and text nodes use. */
  fontFamilies() {
    return this.ofKind('font').map((f) => f.split('/').pop()!.replace(/\.[^.]*$/, ''))
  }
  /** Runtime names of the scenes a game of this project has. */
  sceneNames() {
    return this.ofKind('scene').map((f) => sceneRuntimeName(f.split('/').pop()!.replace(/\.zvsc$/i, '').trim().replace(/ /g, '_')))
  }
}

const PATH_PROPS = ['src', 'hoverSrc', 'pressSrc', 'trackSrc', 'handleSrc', 'checkboxSrc', 'tickSrc', 'sprite', 'scenePath', 'bgImage', 'music', 'ambient']

function actionsOf(content: string) {
  return doravizo
    .Tokenise(content)
    .filter((t) => t.type === 'action')
    .map((t) => doravizo.ParseAction(t.value as string))
}

describe.each(IDS)('the %s template', (id) => {
  const project = new Project(id)

  test('its folder holds exactly what its definitions produce', () => {
    const expected = TEMPLATE_SOURCES[id]()
    expect(project.files).toEqual([...expected.keys()].sort())
    for (const [rel, data] of expected) {
      const stored = fs.readFileSync(path.join(project.dir, rel))
      expect(stored.equals(Buffer.from(typeof data === 'string' ? Buffer.from(data, 'utf8') : data)), rel).toBe(true)
    }
  })

  test('its archive, served to the hub, holds the same files', async () => {
    const zip = await JSZip.loadAsync(fs.readFileSync(path.join(templatesDir, '..', 'static', 'templates', `${id}.zip`)))
    const entries = Object.values(zip.files).filter((e) => !e.dir)
    expect(entries.map((e) => e.name).sort()).toEqual(project.files)
    for (const entry of entries) {
      const stored = fs.readFileSync(path.join(project.dir, entry.name))
      expect(Buffer.from(await entry.async('uint8array')).equals(stored), entry.name).toBe(true)
    }
  })

  test('its asset index lists every file below assets with its kind and props', () => {
    const metas = project.json('file-metas.json')
    expect(metas.version).toBe(1)
    const entries = Object.values<any>(metas.assets)
    expect(entries.map((m) => m.path).sort()).toEqual(project.files.filter((f) => f.startsWith('assets/')))
    for (const meta of entries) {
      const kind = fileKindOf(meta.path.split('/').pop())
      expect(meta.type, meta.path).toBe(kind)
      expect(meta.copyToBuild, meta.path).toBe(kind !== 'other')
      if (kind === 'font') expect(meta.props).toEqual({ fontFamily: meta.path.split('/').pop().replace(/\.[^.]*$/, '') })
      if (kind === 'scene') expect(meta.props).toEqual({ subScene: project.json(meta.path).root.props.subScene === true })
      if (kind === 'character') {
        const character = project.json(meta.path)
        expect(meta.props).toEqual({ variants: Object.keys(character.variants), key: character.key })
      }
    }
  })

  test('its scenes are stored as the scene editor saves them and compile without warnings', () => {
    const styles = project.json('styles.json')
    expect(project.scenes().length).toBeGreaterThan(0)
    for (const { file } of project.scenes()) {
      const read = readSceneDocument(project.text(file))
      if (!read.ok) throw new Error(`${file}: ${read.error}`)
      expect(read.warnings, file).toEqual([])
      expect(writeSceneDocument(read.document), file).toBe(project.text(file))

      const name = file.split('/').pop()!.replace(/\.zvsc$/, '').toLowerCase().replace(/ /g, '_')
      const result = sceneBuilder(read.document, { sceneName: name, styles })
      expect(result.warnings, file).toEqual([])
      // The scene script, author members included, must at least be valid script text.
      expect(() => new Function(result.script), file).not.toThrow()
    }
  })

  test('every file, font and scene its scenes, characters and settings name exists', () => {
    const settings = project.json('project.json')
    const fonts = project.fontFamilies()
    const sceneNames = project.sceneNames()
    const referenced: string[] = []
    for (const { file, root } of project.scenes()) {
      walkNodes(root, (n: SceneNode) => {
        for (const key of PATH_PROPS) if (typeof n.props[key] === 'string' && n.props[key]) referenced.push(n.props[key] as string)
        if (n.type === 'scene') {
          expect(project.json(n.props.scenePath as string).root.props.subScene, `${file} embeds ${n.props.scenePath}`).toBe(true)
          expect(Object.values((n.props.varValues as Record<string, string>) ?? {}).every((v) => project.has(v))).toBe(true)
        }
        if (n.type === 'text' && n.props.fontFamily) expect(fonts, `${file}: ${n.name}`).toContain(n.props.fontFamily)
        if (n.type === 'button' && n.props.action === 'changeScene') expect(sceneNames).toContain(n.props.actionTarget)
      })
      for (const def of (root.props.sceneVars as { type: string; default: string }[]) ?? []) {
        if (def.type === 'file') referenced.push(def.default)
      }
    }
    for (const file of project.ofKind('character')) {
      const character = project.json(file)
      referenced.push(character.image, ...Object.values<any>(character.variants).map((v) => v.image))
    }
    if (settings['project.icon']) referenced.push(settings['project.icon'])
    for (const rel of referenced) expect(project.files, rel).toContain(rel)

    for (const style of project.json('styles.json')) if (style.font) expect(fonts, `style ${style.key}`).toContain(style.font)
    const start = project.ofKind('scene').find((f) => f.split('/').pop() === `${settings['build.startScene']}.zvsc`)
    expect(start, 'start scene').toBeDefined()
    expect(project.json(start!).root.props.subScene).not.toBe(true)
  })

  test('its chapters start somewhere, every link leads to a passage, and every passage can be reached', () => {
    const characters = new Map(project.ofKind('character').map((f) => [project.json(f).key, project.json(f)]))
    const styleKeys = new Set(project.json('styles.json').map((s: { key: string }) => s.key))
    for (const file of project.ofKind('chapter')) {
      const parsed = parseChapter(project.text(file))
      if (!parsed.ok) throw new Error(parsed.error)
      const nodes = parsed.chapter.nodes
      expect(nodes.filter((n) => n.isStartNode).length, file).toBe(1)
      const ids = new Set(nodes.map((n) => n.id))
      const reached = new Set([nodes.find((n) => n.isStartNode)!.id])
      for (let grew = true; grew; ) {
        grew = false
        for (const n of nodes.filter((n) => reached.has(n.id))) {
          for (const target of linkTargets(n.content)) {
            if (reached.has(target)) continue
            reached.add(target)
            grew = true
          }
        }
      }
      expect([...reached].sort(), file).toEqual([...ids].sort())
      for (const node of nodes) {
        const where = `${file} / ${node.id}`
        expect(node.brokenLinks, where).toEqual([])
        expect(node.connections, where).toEqual(linkTargets(node.content))
        const actions = actionsOf(node.content)
        // The template scenes have four option buttons.
        expect(actions.filter((a) => a.name === 'LinkOption').length, where).toBeLessThanOrEqual(4)
        for (const a of actions.filter((a) => a.name === 'SetCharacter')) {
          const character = characters.get(a.args[0])
          expect(character, where).toBeDefined()
          if (a.kwargs.variant) expect(Object.keys(character.variants), where).toContain(a.kwargs.variant)
        }
        for (const a of actions.filter((a) => a.name === 'SwitchScene')) expect(project.sceneNames(), where).toContain(a.args[0])
        for (const t of doravizo.Tokenise(node.content)) {
          if (t.type === 'tag' && t.value.tag !== 'link') expect(styleKeys, `${where}: <${t.value.tag}>`).toContain(t.value.tag)
        }
      }
    }
  })
})

test('both templates have the settings, styles and content that make them what they are', () => {
  const narrative = new Project('basic_narrative')
  expect(narrative.json('project.json')).toMatchObject({
    name: 'Basic Narrative',
    'build.startScene': 'main',
    'story.autoLinkType': 'option',
    'nodeEditor.ctrlEnterString': '\n[AwaitClick()]\n',
    'nodeEditor.shiftEnterString': '\n[AwaitClickClear()]\n',
  })
  expect(narrative.json('variables.json')).toEqual({ wait_time: 0 })
  const styles = narrative.json('styles.json')
  expect(styles.map((s: { key: string }) => s.key)).toEqual(['base', 'link', 'strong', 'pulse', 'bounce', 'font1', 'font2'])
  expect(styles[0].font).toBe('Mulish-400')
  for (const key of ['pulse', 'bounce']) expect(styles.find((s: { key: string }) => s.key === key).animations).toHaveLength(1)
  expect(narrative.ofKind('font')).toHaveLength(2)
  expect(narrative.has('assets/scenes/main.zvsc')).toBe(true)
  // Its one chapter, and no leftover stub beside it.
  expect(narrative.ofKind('chapter')).toEqual(['assets/chapters/Example Narrative.zvcp'])
  expect(narrative.json('assets/scenes/main.zvsc').root.props.script).toContain('StartRevealChapterByID("example_narrative")')

  const template = new Project('basic_template')
  expect(template.json('project.json')).toMatchObject({
    name: 'Basic Template',
    'build.startScene': 'Main Menu',
    'build.splashScreens': [{ builtin: 'zarvok', autoAdvanceSeconds: 4 }],
    'project.icon': 'assets/images/Icon.png',
    'nodeEditor.ctrlEnterString': '\n[AwaitClick()]\n',
    'nodeEditor.shiftEnterString': '\n[AwaitClickClear()]\n',
  })
  const game = template.json('assets/scenes/Game.zvsc').root as SceneNode
  const embedded: string[] = []
  walkNodes(game, (n: SceneNode) => void (n.type === 'scene' && embedded.push(subSceneName(n.props.scenePath as string))))
  expect(embedded).toEqual(['narrative', 'option_buttons', 'settings_button', 'settings_panel'])
  expect(template.ofKind('image').filter((f) => f.startsWith('assets/images/ui/'))).toHaveLength(3)
  expect(template.ofKind('character')).toEqual(['assets/characters/Mira/Mira.zvch'])
  expect(Object.keys(template.json('assets/characters/Mira/Mira.zvch').variants)).toEqual(['drawing'])
  expect(template.files).toContain('assets/fonts/JetBrains Mono/JetBrainsMono.css')
  expect(template.has('assets/chapters/Example Chapter.zvcp')).toBe(true)
})

test("Basic Template's settings panel is saved hidden, shown from its script, and its veil blurs nothing", () => {
  const template = new Project('basic_template')
  const panel = template.json('assets/sub scenes/Settings Panel.zvsc').root as SceneNode
  const nodes: SceneNode[] = []
  walkNodes(panel, (n) => void nodes.push(n))
  const layer = nodes.find((n) => n.id === 'settings_layer')!
  expect(layer.visible).toBe(false)
  expect(String(panel.props.script)).toContain('this.dom.settings_layer.show()')
  // A backdrop filter samples past the stage's edges and shows them as mirrored copies of the scene.
  for (const { file, root } of template.scenes()) {
    const all: SceneNode[] = []
    walkNodes(root, (n) => void all.push(n))
    for (const n of all) expect(JSON.stringify(n.css ?? ''), `${file}: ${n.name}`).not.toContain('backdrop-filter')
  }
})
