import { ArchivePlan, type ArchiveFolder, type ArchiveWriter } from './archive/archivePlan'
import { buildAssetManifest } from './assetManifest'
import {
  BUILTIN_SPLASH_SCENES,
  buildKindOf,
  compiledSceneFile,
  isSafeRelativePath,
  normalisePath,
  normaliseSegment,
  sceneNameOf,
} from './buildNames'
import type { BuildServices, SceneRoot } from './buildServices'
import { findBuildTarget } from './buildTargets'
import { bootTokens, type BootSequence, type RuntimeModules } from './bootTokens'
import { displaySize, projectTokens } from './buildTokens'
import type { BuildLogLevel, BuildOptions, BuildResult, CollectedAsset } from './buildTypes'
import { builtinSplashAssets } from './builtinSplash'
import { compactCss } from './cssText'
import { readFileMetaIndex } from './fileMetaIndex'
import { readProjectFile, readProjectText, type ProjectFileKind } from './projectFileShapes'
import { buildFontRules } from './fontRules'
import { buildGameMeta } from './gameMeta'
import { memoryArchiveWriter } from './archive/memoryArchiveWriter'
import { minifyOrKeep } from './minifier'
import { backendReader, decodeText, type ProjectReader } from './projectReader'
import { RUNTIME_TEMPLATES, tokensFor, type RuntimeTemplate } from './runtimeTemplates'
import { missingRuntimeFileMessage, moduleLog } from './runtimeModules'
import { addStandaloneShell, shellPlatformOf } from './standaloneShell'

type Settings = Record<string, unknown>
type ModuleFlags = RuntimeModules

const isWritten = (t: RuntimeTemplate, m: ModuleFlags) =>
  t.module === undefined || (t.module === 'narrative' ? m.narrative : t.module === '3d' ? m.threeD : m.spine)
const isScript = (template: string) => /\.m?js$/.test(template)
const isStyleSheet = (template: string) => template.endsWith('.css')

/** Ends a build; `logged` when the failure already has its own log line. */
class BuildFailure extends Error {
  constructor(
    message: string,
    readonly logged = false,
  ) {
    super(message)
  }
}

/** The kind of project document a file is by its name, whose shape is checked before it enters a game. */
function projectDocumentKind(fileName: string): ProjectFileKind | 'sceneScript' | null {
  const kind = buildKindOf(fileName)
  if (kind === 'chapter' || kind === 'scene' || kind === 'character' || kind === 'scene3d' || kind === 'sceneScript') return kind
  return /\.zvcd$/i.test(fileName) ? 'credits' : null
}

/** The text of a collected document (documents are always read when they are collected). */
const textOf = (asset: CollectedAsset) => decodeText(asset.bytes ?? new Uint8Array())

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e))

export type ArchiveBuildResult<T> = { ok: true; archive: T } | { ok: false; error: string }

export interface BuildManager {
  /** The archive whole in memory. */
  build(options: BuildOptions): Promise<BuildResult>
  /** The same archive, written by `writer` (to a file, through a worker, ...). */
  buildArchive<T extends { size: number }>(options: BuildOptions, writer: ArchiveWriter<T>): Promise<ArchiveBuildResult<T>>
}

export function createBuildManager(services: BuildServices): BuildManager {
  return {
    async build(options) {
      const result = await new BuildRun(services, options).run(memoryArchiveWriter)
      return result.ok ? { ok: true, zipBlob: result.archive.blob } : result
    },
    buildArchive: (options, writer) => new BuildRun(services, options).run(writer),
  }
}

/** One build from start to archive: everything is held in memory and nothing is written to the project. */
class BuildRun {
  private lastProgress = -1
  private readonly collected: CollectedAsset[] = []

  constructor(
    private readonly services: BuildServices,
    private readonly options: BuildOptions,
  ) {}

  async run<T extends { size: number }>(writer: ArchiveWriter<T>): Promise<ArchiveBuildResult<T>> {
    try {
      return { ok: true, archive: await this.steps(writer) }
    } catch (e) {
      const message = errorText(e)
      if (!(e instanceof BuildFailure && e.logged)) this.log('error', `Build failed: ${message}`)
      return { ok: false, error: message }
    }
  }

  private log(level: BuildLogLevel, message: string) {
    this.options.onLog?.({ level, message, time: Date.now() })
  }

  private progress(percent: number) {
    if (percent === this.lastProgress) return
    this.lastProgress = percent
    this.options.onProgress?.(percent)
  }

  private reader(): ProjectReader {
    if (this.options.backend) return backendReader(this.options.backend)
    throw new BuildFailure('No project to build')
  }

  /** A root file the build cannot do without, parsed and shape-checked. */
  private async readRootJson(reader: ProjectReader, file: string, kind: ProjectFileKind): Promise<unknown> {
    const bytes = await reader.readBytes([file])
    if (!bytes) throw new BuildFailure(`${file} not found in project root`)
    return this.checked(file, kind, bytes)
  }

  /** A root file that may be absent (undefined then); when present it must be readable and well-shaped. */
  private async readOptionalJson(reader: ProjectReader, file: string, kind: ProjectFileKind): Promise<unknown> {
    const bytes = await reader.readBytes([file])
    return bytes ? this.checked(file, kind, bytes) : undefined
  }

  private checked(path: string, kind: ProjectFileKind, bytes: Uint8Array): unknown {
    const read = readProjectFile(kind, bytes)
    if (!read.ok) throw new BuildFailure(`${path}: ${read.problem}`)
    return read.value
  }

  /** A chapter, scene, character, script or credits file that is not what its kind must be ends the build. */
  private checkDocument(path: string, fileName: string, bytes: Uint8Array) {
    const kind = projectDocumentKind(fileName)
    if (!kind) return
    const read = kind === 'sceneScript' ? readProjectText(bytes) : readProjectFile(kind, bytes)
    if (read.ok) return
    const message = `${path}: ${read.problem}`
    this.log('error', `${normaliseSegment(fileName)} - build failed: ${message}`)
    throw new BuildFailure(message, true)
  }

  /**
   * The project's icon, copied beside index.html as the page's icon; gives the link for the page's
   * head, or '' without a usable icon (browsers then ask for /favicon.ico and get nothing).
   */
  private async writePageIcon(reader: ProjectReader, settings: Settings, game: ArchiveFolder | ArchivePlan): Promise<string> {
    const icon = typeof settings['project.icon'] === 'string' ? settings['project.icon'].trim() : ''
    if (!icon) return ''
    const segments = icon.split('/').filter((s) => s !== '' && s !== '.')
    const ext = /\.(png|ico|svg|gif|jpe?g|webp)$/i.exec(icon)?.[1].toLowerCase()
    const bytes = ext && !segments.includes('..') ? await reader.readBytes(segments) : null
    if (!ext || !bytes) {
      this.log('warn', `Project icon "${icon}" is not a readable image - the game page has no icon`)
      return ''
    }
    const file = `favicon.${ext === 'jpeg' ? 'jpg' : ext}`
    game.addBytes(file, bytes)
    this.log('info', `${icon} → ${file}`)
    return `<link rel="icon" href="${file}">`
  }

  private async steps<T extends { size: number }>(writer: ArchiveWriter<T>): Promise<T> {
    const { options, services } = this
    // 1
    this.log('step', '── Initialising build ──')
    this.log('info', `Target:  ${options.targetId}`)
    this.progress(5)
    const target = findBuildTarget(options.targetId)
    if (!target) throw new BuildFailure(`Unknown build target "${options.targetId}"`)
    const reader = this.reader()
    this.log('step', '── Reading project data ──')

    // 2
    const index = readFileMetaIndex(await this.readRootJson(reader, 'file-metas.json', 'fileMetas'))
    if (!index) throw new BuildFailure('file-metas.json: the file is not an asset index')
    this.log('info', 'file-metas.json  ✓')

    // 3
    const settings = (await this.readRootJson(reader, 'project.json', 'projectSettings')) as Settings
    this.log('info', 'project.json  ✓')

    // 4
    const dev = options.previewMode === true || settings['build.buildType'] === 'dev'
    const minify = !dev && settings['build.minify'] !== false
    this.log('info', `Mode: ${dev ? 'dev' : 'prod'}${minify ? ' (minify)' : ''}`)

    // 5
    const modules: ModuleFlags = {
      narrative: settings['modules.narrative'] !== false,
      threeD: settings['modules.3d'] === true,
      spine: settings['modules.spine'] === true,
    }
    const variables = (await this.readOptionalJson(reader, 'variables.json', 'variables')) ?? {}
    const styles = ((await this.readOptionalJson(reader, 'styles.json', 'styles')) ?? []) as unknown[]
    this.log('info', `styles.json   - ${styles.length} style(s)`)
    const stylesCss = services.stylesToCss(styles)
    this.progress(25)

    // 6
    this.log('step', '── Collecting assets ──')
    const flagged = index.filter((f) => f.copyToBuild)
    this.log('info', `${flagged.length} file(s) flagged for build`)
    for (const file of flagged) {
      if (!isSafeRelativePath(file.segments) || file.segments[0] !== 'assets' || file.segments.length < 2) {
        this.log('warn', `Skipping "${file.label}" - not a plain path below assets/`)
        continue
      }
      const fileName = file.segments[file.segments.length - 1]
      // Documents are read and checked now; every other file is only looked at, and its bytes go
      // straight from the project into the archive when it is written.
      const isDocument = projectDocumentKind(fileName) !== null
      const bytes = isDocument ? await reader.readBytes(file.segments) : null
      const size = isDocument ? null : await reader.fileSize(file.segments)
      if (!bytes && size === null) {
        this.log('warn', `Could not read ${file.label}, skipping`)
        continue
      }
      if (bytes) this.checkDocument(file.label, fileName, bytes)
      const asset: CollectedAsset = {
        name: normaliseSegment(fileName),
        originalName: fileName,
        kind: buildKindOf(fileName),
        relativePath: normalisePath(file.segments.slice(1).join('/')),
        ...(bytes ? { bytes } : { file: { path: file.segments, size: size! } }),
        source: file.label,
      }
      this.collect(asset)
      this.log('info', `${asset.kind} - ${asset.relativePath}`)
    }

    // 7
    this.progress(40)
    const splashEntries = Array.isArray(settings['build.splashScreens'])
      ? (settings['build.splashScreens'] as unknown[]).filter((e): e is Settings => !!e && typeof e === 'object')
      : []
    const injected = new Set<string>()
    for (const entry of splashEntries) {
      const builtin = entry.builtin
      if (typeof builtin !== 'string' || injected.has(builtin)) continue
      injected.add(builtin)
      const splash = await builtinSplashAssets(services.builtinSplash, builtin)
      if (!splash) {
        this.log('warn', `Built-in splash "${builtin}" not found - skipping`)
        continue
      }
      this.collect(splash.scene)
      for (const asset of splash.assets) this.collect(asset)
      this.log('info', `Injected built-in splash "${builtin}" (build-only)`)
    }

    // 8
    const manifest = buildAssetManifest(this.collected)
    const project = projectTokens(settings, manifest, modules)
    const fonts = buildFontRules(this.collected)
    this.progress(50)

    // 9
    const archive = new ArchivePlan()
    const game = target.id === 'html-basic' ? archive : archive.folder('game')
    this.log('step', '── Copying assets ──')

    // 10
    const sharedScripts = new Map<string, string>()
    for (const a of this.collected)
      if (a.kind === 'sceneScript') sharedScripts.set(`assets/${a.relativePath}`, textOf(a))
    const compiledScenes: string[] = []
    const scenePaths = new Set(
      this.collected.filter((a) => a.kind === 'scene').map((a) => compiledSceneFile(sceneNameOf(a.originalName))),
    )
    const characters: Record<string, unknown> = {}
    for (const asset of this.collected) {
      if (asset.kind === 'scene') {
        const sceneName = sceneNameOf(asset.originalName)
        const path = compiledSceneFile(sceneName)
        let code: string
        try {
          code = this.compileScene(asset, sceneName, sharedScripts, styles, modules)
        } catch (e) {
          this.log('error', `${asset.name} - build failed: ${errorText(e)}`)
          throw new BuildFailure(errorText(e), true)
        }
        game.addBytes(path, minify ? await this.minified(code, false, path) : code)
        compiledScenes.push(sceneName)
        this.log('info', `${asset.name} → ${path}`)
      } else if (asset.kind === 'character') {
        let character: { key: string }
        try {
          character = services.normaliseCharacter(JSON.parse(textOf(asset)))
        } catch (e) {
          this.log('error', `${asset.name} - build failed: ${errorText(e)}`)
          throw new BuildFailure(errorText(e), true)
        }
        characters[character.key] = character
        this.log('info', `${asset.name} → characterManager["${character.key}"]`)
      } else if (asset.kind !== 'sceneScript') {
        if (scenePaths.has(`assets/${asset.relativePath}`)) {
          this.log('warn', `"${asset.source}" would replace the compiled scene assets/${asset.relativePath} - skipping it`)
          continue
        }
        const output = `assets/${asset.relativePath}`
        if (asset.bytes) game.addBytes(output, asset.bytes)
        else if (asset.file) game.addFile(output, asset.file.path, asset.file.size)
        this.log('info', `  + assets/${asset.relativePath}`)
      }
    }

    // 11
    const includeSplashes = options.includeSplashScreens ?? !dev
    const boot = this.bootPlan(includeSplashes ? splashEntries : [], settings, compiledScenes)
    const boots = bootTokens(boot)
    this.progress(65)
    const characterRegistry = JSON.stringify(characters, null, 2)

    // 12
    const pageIcon = await this.writePageIcon(reader, settings, game)
    this.log('step', '── Processing templates ──')
    const allTokens: Record<string, string> = {
      PAGE_ICON: pageIcon,
      ...project,
      ...boots,
      FONTS: fonts,
      CUSTOM_STYLES: stylesCss,
      DEFAULT_VARIABLES: JSON.stringify(variables, null, 2),
      CHARACTER_REGISTRY: characterRegistry,
    }
    const modulesLog = moduleLog((m) => this.log('info', m))
    for (const file of RUNTIME_TEMPLATES) {
      if (!isWritten(file, modules)) {
        modulesLog.skipped(file)
        continue
      }
      const template = await services.loadTemplate(file.template)
      // The page loads every runtime file it lists: a game without one fails as it plays.
      if (template === null) throw new BuildFailure(missingRuntimeFileMessage(file))
      let text = template
      if (!file.vendor) {
        const filled = services.fillTemplate(file.template, template, tokensFor(file, allTokens))
        for (const name of filled.unresolved)
          (services.consoleWarn ?? console.warn)(`[BuildManager] Unresolved token @@${name}@@ in "${file.template}"`)
        text = filled.text
      }
      if (minify && isScript(file.template)) text = await this.minified(text, file.esModule === true, file.output)
      else if (minify && isStyleSheet(file.template)) text = compactCss(text)
      game.addBytes(file.output, text)
      this.log('info', `${file.template} template → ${file.output}`)
      modulesLog.written(file)
    }

    // 13
    const builtAt = (services.now ?? (() => new Date()))()
    game.addBytes('meta.json', JSON.stringify(buildGameMeta(settings, builtAt), null, 2))
    this.log('info', 'meta.json ✓')
    this.progress(80)

    // 14
    if (target.id !== 'html-basic') {
      const size = displaySize(settings)
      const missing = await addStandaloneShell({
        archive,
        platform: shellPlatformOf(target.id),
        title: options.projectName,
        width: size.width,
        height: size.height,
        source: services.shell,
        step: (m) => this.log('step', m),
        info: (m) => this.log('info', m),
      })
      if (missing) {
        this.log('error', missing)
        throw new BuildFailure(missing, true)
      }
    }

    // 15
    this.log('step', '── Compressing ──')
    const written = await writer.write(archive.entries(), {
      readFile: (path) => reader.readBytes(path),
      date: builtAt,
      onProgress: (percent) => this.progress(80 + Math.floor(0.19 * percent)),
    })
    this.log('success', `Build complete - ${(written.size / 1024).toFixed(1)} KB`)
    this.progress(100)
    return written
  }

  /**
   * Adds a file to the game. Two files that normalise to the same place would silently replace one
   * another: for scenes that is a build error (which one would play is a guess), for other files
   * the later one wins, with a warning.
   */
  private collect(asset: CollectedAsset) {
    if (asset.kind === 'scene') {
      const name = sceneNameOf(asset.originalName)
      const other = this.collected.find((a) => a.kind === 'scene' && sceneNameOf(a.originalName) === name)
      if (other) {
        throw new BuildFailure(
          `Scenes "${other.source}" and "${asset.source}" both build to ${compiledSceneFile(name)} - rename one of them`,
        )
      }
    } else if (asset.kind !== 'character') {
      const i = this.collected.findIndex((a) => a.kind !== 'scene' && a.kind !== 'character' && a.relativePath === asset.relativePath)
      if (i >= 0) {
        this.log(
          'warn',
          `"${this.collected[i].source}" and "${asset.source}" both become assets/${asset.relativePath} - keeping "${asset.source}"`,
        )
        this.collected.splice(i, 1)
      }
    }
    this.collected.push(asset)
  }

  private compileScene(
    asset: CollectedAsset,
    sceneName: string,
    sharedScripts: Map<string, string>,
    styles: unknown[],
    modules: ModuleFlags,
  ): string {
    const document = JSON.parse(textOf(asset)) as { root?: unknown }
    if (!document || typeof document.root !== 'object' || document.root === null || Array.isArray(document.root))
      throw new Error('the scene file has no root node')
    const root = document.root as SceneRoot
    const props = (root.props && typeof root.props === 'object' ? root.props : (root.props = {})) as Record<string, unknown>
    if (typeof props.scriptRef === 'string' && props.scriptRef !== '') {
      const script = sharedScripts.get(normalisePath(props.scriptRef))
      if (script === undefined)
        this.log('warn', `${asset.name} - shared script "${props.scriptRef}" not found, using empty script`)
      props.script = script ?? ''
    }
    const { compiler } = this.services
    if (!modules.threeD) {
      const n = compiler.list3dReferences(root).length
      if (n > 0)
        this.log(
          'warn',
          `${asset.name} - references ${n} 3D sub-scene(s) but the 3D module is disabled; they will not render in this build.`,
        )
    }
    if (!modules.spine) {
      const n = compiler.listSpineReferences(root).length
      if (n > 0)
        this.log(
          'warn',
          `${asset.name} - references ${n} Spine character(s) but the Spine module is disabled; they will not render in this build.`,
        )
    }
    const { script, warnings } = compiler.compileScene(root, sceneName, styles, modules.threeD, modules.spine)
    for (const w of warnings) this.log('warn', `${asset.name} - ${w}`)
    return script
  }

  private async minified(code: string, module: boolean, output: string): Promise<string> {
    const result = await minifyOrKeep(this.services.minify, code, module)
    if (result.error) this.log('warn', `${output} - could not be minified, written as it is: ${result.error}`)
    return result.code
  }

  private bootPlan(splashEntries: Settings[], settings: Settings, compiled: string[]): BootSequence {
    const splashNameOf = (entry: Settings): string => {
      if (typeof entry.builtin === 'string') return BUILTIN_SPLASH_SCENES[entry.builtin] ?? entry.builtin
      const path = typeof entry.path === 'string' ? entry.path : ''
      return sceneNameOf(path.slice(path.lastIndexOf('/') + 1))
    }
    const startSource =
      typeof this.options.startSceneOverride === 'string' && this.options.startSceneOverride.trim() !== ''
        ? this.options.startSceneOverride
        : typeof settings['build.startScene'] === 'string'
          ? (settings['build.startScene'] as string)
          : ''
    const startScene = sceneNameOf(startSource)
    if (startScene === '')
      throw new BuildFailure(
        'No start scene configured - set one in Project Settings (Build tab) and save before building.',
      )
    if (!compiled.includes(startScene))
      throw new BuildFailure(`Start scene "${startScene}" not found among compiled scenes.`)
    const splashNames: string[] = []
    const autoAdvance: Record<string, number> = {}
    for (const entry of splashEntries) {
      const name = splashNameOf(entry)
      if (typeof entry.autoAdvanceSeconds === 'number' && entry.autoAdvanceSeconds > 0)
        autoAdvance[name] = entry.autoAdvanceSeconds
      if (!compiled.includes(name)) {
        this.log('warn', `Splash scene "${name}" has no matching compiled scene - dropping it from the boot stack`)
        continue
      }
      splashNames.push(name)
    }
    const bootScenes = compiled.filter((name) => name === startScene || splashNames.includes(name))
    return { splashScenes: splashNames, startScene, autoAdvance, bootScenes }
  }
}
