import type { SceneNode } from '../sceneTypes'
import { walkNodes } from '../sceneTree'
import { convertLegacyNineSlice, normaliseAnimators } from '../sceneDocument'
import type { ClipSet } from '../animation/clipModel'
import { checkTrackProperties } from '../animation/animatorLayers'
import { jsLiteral, jsString, jsTemplate } from '@/kit/gameText'
import { assetKey, buildPath, sceneRuntimeName } from './names'
import { CssIssues, rootClass, rootCss, type TextStyle } from './nodeCss'
import { SceneWalk } from './renderNode'
import { describeValue, isPlainObject as isRecord, jsonCopy } from '@/kit/plainValues'

// The scene compiler: one scene document in, one self-contained runtime scene script out. It is a
// pure function: it reads no files and keeps nothing between calls.

export interface SceneBuildContext {
  /** The scene's runtime name as the build derives it from the file name ("main_menu"). */
  sceneName: string
  /** The project's text styles, for text nodes that name one. */
  styles?: TextStyle[]
  enable3d?: boolean
  enableSpine?: boolean
}

export interface SceneBuildResult {
  sceneName: string
  /** The scene script, written to assets/scenes/<sceneName>.js. */
  script: string
  /** The scene's whole style sheet (also embedded in the script), for previews. */
  css: string
  /** Author values left out because they would have broken the output. */
  warnings: string[]
}

const T1 = '\t'
const T2 = '\t\t'
const T3 = '\t\t\t'

/**
 * A private, repaired copy: the caller's document is never changed. Missing props and children are
 * mended; an entry of a children or clips list that is not a record cannot be, and stops the
 * compile with a message naming its place.
 */
function prepareRoot(stored: unknown): SceneNode {
  const root = (isRecord(stored) ? jsonCopy(stored) : {}) as SceneNode
  walkNodes(root, (n) => {
    if (typeof n.id !== 'string') n.id = String(n.id ?? '')
    if (!isRecord(n.props)) n.props = {}
    if (!Array.isArray(n.children)) n.children = []
    n.children.forEach((child, i) => {
      if (!isRecord(child))
        throw new Error(`node "${n.id || '__root__'}": children[${i}] is ${describeValue(child)}, expected a node`)
    })
  })
  if (!root.id) root.id = '__root__'
  convertLegacyNineSlice(root, false)
  normaliseAnimators(root)
  walkNodes(root, (n) => {
    if (n.type !== 'animator') return
    const clipSet = n.props.animatedProperties as ClipSet
    clipSet.clips.forEach((clip, i) => {
      if (!isRecord(clip)) throw new Error(`animator "${n.id}": clips[${i}] is ${describeValue(clip)}, expected a clip`)
      if (clip.properties !== undefined && !Array.isArray(clip.properties))
        throw new Error(`animator "${n.id}": clips[${i}].properties is ${describeValue(clip.properties)}, expected a list`)
    })
    checkTrackProperties(clipSet)
  })
  return root
}

function sceneVars(root: SceneNode): Record<string, unknown> {
  const vars: Record<string, unknown> = {}
  const defs = Array.isArray(root.props.sceneVars) ? root.props.sceneVars : []
  for (const def of defs as { key?: unknown; type?: unknown; default?: unknown }[]) {
    if (!isRecord(def) || typeof def.key !== 'string' || !def.key) continue
    if (def.default === undefined) vars[def.key] = null
    else if (def.type === 'file' && typeof def.default === 'string') vars[def.key] = buildPath(def.default)
    else vars[def.key] = def.default
  }
  return vars
}

function mountStatements(walk: SceneWalk, enable3d: boolean, enableSpine: boolean, root: SceneNode): string[] {
  const out: string[] = []
  const el = (key: string) => `this.dom[${jsString(key)}]`
  for (const key of walk.autoplay) out.push(`if (${el(key)} && typeof ${el(key)}.play === "function") ${el(key)}.play();`)
  for (const e of walk.emitters) {
    out.push(
      `if (typeof ParticleEngine === "function") ${el(e.key)}._particleEngine = new ParticleEngine(${el(e.key)}.getContext("2d"), ${jsLiteral(e.config)});`,
    )
  }
  const players = (enable3d ? walk.views3d.length : 0) + (enableSpine ? walk.spines.length : 0)
  if (players) {
    // The 3D and Spine players are module scripts: they run only once the page is parsed, which can be after
    // the first scene mounts. Waiting for that keeps an early view from staying blank without a word.
    out.push('if (document.readyState === "loading") await new Promise((resolve) => document.addEventListener("DOMContentLoaded", resolve, { once: true }));')
  }
  if (enable3d) {
    for (const view of walk.views3d) {
      out.push(
        `if (typeof Zv3dPlayer === "function") {`,
        `\tconst canvas = ${el(view.key)};`,
        `\tconst player = new Zv3dPlayer(canvas, { resolveAssetUrl: (path) => { const name = String(path).split("/").pop(); const entry = Assets.Get(name, "model") || Assets.Get(name.toLowerCase().replace(/ /g, "_"), "model"); return entry ? entry.path : name; } });`,
        `\tcanvas._zv3dPlayer = player;`,
        `\tAssets.LoadFile(${jsString(view.assetKey)}, "scene3d").then((doc) => player.mount(doc.root), (error) => console.error(error));`,
        `} else console.error(${jsString(`The 3D module is not loaded; the 3D view "${view.key}" stays empty.`)});`,
      )
    }
  }
  if (enableSpine) {
    for (const s of walk.spines) {
      const options = [
        `skeletonUrl: (Assets.Get(${jsString(s.skeletonKey)}, "spineSkeleton") || {}).path`,
        `atlasUrl: (Assets.Get(${jsString(s.atlasKey)}, "spineAtlas") || {}).path`,
        `resolveTextureUrl: (file) => { const key = String(file).toLowerCase().replace(/ /g, "_").replace(/\\.[^.]*$/, ""); const entry = Assets.Get(key, "image"); return entry ? entry.path : file; }`,
        ...(s.animation !== undefined ? [`animation: ${jsString(s.animation)}`] : []),
        `loop: ${s.loop}`,
        ...(s.backgroundColor !== undefined ? [`backgroundColor: ${jsString(s.backgroundColor)}`] : []),
      ]
      out.push(
        `if (typeof window.mountSpinePlayer === "function") ${el(s.key)}._spinePlayerPromise = window.mountSpinePlayer(${el(s.key)}, { ${options.join(', ')} });`,
        `else console.error(${jsString(`The Spine module is not loaded; the Spine view "${s.key}" stays empty.`)});`,
      )
    }
  }
  if (walk.subScenes.length) {
    // A sub-scene that is already being mounted further up would embed itself without end.
    out.push('this.__zvMounting = true;', 'try {')
    for (const sub of walk.subScenes) {
      out.push(
        `\tawait SceneManager.LoadScene(${jsString(sub.name)});`,
        `\tif (window.scenes[${jsString(sub.name)}] && window.scenes[${jsString(sub.name)}].__zvMounting) console.error(${jsString(`Sub-scene "${sub.name}" contains itself; that instance stays empty.`)});`,
        `\telse if (window.scenes[${jsString(sub.name)}]) {`,
        `\t\tconst sub = window.scenes[${jsString(sub.name)}];`,
        `\t\tconst host = ${el(sub.key)};`,
        `\t\tsub.vars = Object.assign(sub.vars || {}, ${jsLiteral(sub.varValues)});`,
        `\t\tconst subRoot = sub.render();`,
        `\t\tif (subRoot) {`,
        `\t\t\twhile (subRoot.firstChild) host.appendChild(subRoot.firstChild);`,
        `\t\t\tawait sub.onMounted(host);`,
        `\t\t\tthis.attachedScenes.push(sub);`,
        `\t\t}`,
        `\t}`,
      )
    }
    out.push('} finally {', '\tthis.__zvMounting = false;', '}')
  }
  const music = root.props.music
  const ambient = root.props.ambient
  if (typeof music === 'string' && music) out.push(`AudioManager.PlayMusic(${jsString(assetKey(music))});`)
  if (typeof ambient === 'string' && ambient) out.push(`AudioManager.PlayAmbient(${jsString(assetKey(ambient))});`)
  return out
}

function unmountStatements(walk: SceneWalk, enable3d: boolean, enableSpine: boolean): string[] {
  const out = ['if (typeof this.onExit === "function") this.onExit();']
  // Each sub-scene named by the Scene Instances leaves once, however many instances show it; the
  // scene manager releases what the sub-scenes themselves started.
  for (const name of new Set(walk.subScenes.map((sub) => sub.name))) {
    const sub = `window.scenes[${jsString(name)}]`
    out.push(`if (${sub} && typeof ${sub}.onExit === "function") ${sub}.onExit();`)
  }
  const stops: string[] = []
  for (const e of walk.emitters) stops.push(`if (dom[${jsString(e.key)}] && dom[${jsString(e.key)}]._particleEngine) dom[${jsString(e.key)}]._particleEngine.stop();`)
  if (enable3d) for (const v of walk.views3d) stops.push(`if (dom[${jsString(v.key)}] && dom[${jsString(v.key)}]._zv3dPlayer) dom[${jsString(v.key)}]._zv3dPlayer.dispose();`)
  if (enableSpine) {
    for (const s of walk.spines) {
      stops.push(
        `if (dom[${jsString(s.key)}] && dom[${jsString(s.key)}]._spinePlayerPromise) dom[${jsString(s.key)}]._spinePlayerPromise.then((player) => { if (player && typeof player.dispose === "function") player.dispose(); }, () => {});`,
      )
    }
  }
  if (stops.length) out.push('const dom = this.dom || {};', ...stops)
  return out
}

/**
 * Compiles one scene. Throws "Unknown animatable property: <key>" when an animator track names a
 * property that does not exist; everything else that is wrong is skipped and listed in `warnings`.
 */
export function sceneBuilder(document: { root: unknown }, context: SceneBuildContext): SceneBuildResult {
  const sceneName = sceneRuntimeName(context.sceneName)
  const root = prepareRoot(document.root)
  const warnings: string[] = []
  const issues = new CssIssues()
  const styles = new Map((context.styles ?? []).filter((s) => s && typeof s.key === 'string').map((s) => [s.key, s]))
  const enable3d = context.enable3d === true
  const enableSpine = context.enableSpine === true

  const walk = new SceneWalk(root, styles, issues, warnings)
  walk.collectMasks()
  const rootRules = rootCss(root, sceneName, issues)
  walk.walkChildren(root, 'root')
  const css = [...rootRules, ...walk.css].join('\n')
  warnings.unshift(...issues.warnings)

  const name = jsString(sceneName)
  const lines: string[] = []
  lines.push('window.scenes = window.scenes || {};')
  lines.push(`window.scenes[${name}] = {`)
  lines.push(`${T1}__proto__: window.scenes.sceneBase || {},`)
  lines.push(`${T1}vars: ${jsLiteral(sceneVars(root))},`)
  lines.push(`${T1}dom: null,`)
  lines.push(`${T1}render() {`)
  lines.push(`${T2}const root = document.createElement("div");`)
  lines.push(`${T2}root.className = ${jsString(rootClass(sceneName))};`)
  lines.push(`${T2}root.dataset.nodeId = "__root__";`)
  lines.push(`${T2}const style = document.createElement("style");`)
  lines.push(`${T2}style.textContent = ${jsTemplate(css)};`)
  lines.push(`${T2}root.appendChild(style);`)
  for (const l of walk.body) lines.push(l ? `${T2}${l}` : '')
  lines.push(`${T2}return root;`)
  lines.push(`${T1}},`)
  lines.push(`${T1}async onMounted(root) {`)
  lines.push(`${T2}this.root = root;`)
  lines.push(`${T2}this.attachedScenes = [];`)
  lines.push(`${T2}this.dom = {`)
  lines.push(`${T3}root: root,`)
  for (const e of walk.domEntries) lines.push(`${T3}${jsString(e.key)}: root.getElementsByClassName(${jsString(e.className)})[0] || null,`)
  lines.push(`${T2}};`)
  lines.push(`${T2}if (typeof this._setupDomHelpers === "function") this._setupDomHelpers();`)
  for (const l of mountStatements(walk, enable3d, enableSpine, root)) lines.push(`${T2}${l}`)
  lines.push(`${T1}},`)
  lines.push(`${T1}onUnmounted() {`)
  for (const l of unmountStatements(walk, enable3d, enableSpine)) lines.push(`${T2}${l}`)
  lines.push(`${T1}},`)
  const script = typeof root.props.script === 'string' ? root.props.script.trim() : ''
  // The author's members go in as written: re-indenting them would change multi-line strings.
  lines.push(script ? script : `${T1}state: {},`)
  lines.push('};')
  lines.push(`SceneManager.Register(${name}, window.scenes[${name}]);`)
  return { sceneName, script: lines.join('\n') + '\n', css, warnings }
}

/** The 3D scene files a scene uses, for the build's warning when the 3D module is off. */
export function list3dReferences(root: SceneNode): string[] {
  const out: string[] = []
  walkNodes(root, (n) => {
    if (!isRecord(n)) return false
    if (n.type === 'scene3d' && typeof n.props?.scene3dPath === 'string' && n.props.scene3dPath) out.push(n.props.scene3dPath)
  })
  return out
}

/** The Spine skeletons a scene uses (nodes with both files), for the build's warning when Spine is off. */
export function listSpineReferences(root: SceneNode): string[] {
  const out: string[] = []
  walkNodes(root, (n) => {
    if (!isRecord(n)) return false
    const p = n.props ?? {}
    if (n.type === 'spine' && typeof p.spineSkeletonPath === 'string' && p.spineSkeletonPath && typeof p.spineAtlasPath === 'string' && p.spineAtlasPath) {
      out.push(p.spineSkeletonPath)
    }
  })
  return out
}
