// A minimal stand-in for the game runtime, enough to load compiled scene scripts in a DOM test
// environment and mount them the way the scene manager does. Every runtime call is recorded.

type AnyRecord = Record<string, unknown>

export interface RuntimeCall {
  api: string
  args: unknown[]
}

export interface StubRuntime {
  calls: RuntimeCall[]
  scenes: Record<string, AnyRecord>
  /** Runs a compiled scene script as the page would (a classic script in global scope). */
  run(script: string): void
  /** Scene scripts that LoadScene may "fetch" by name. */
  sources: Record<string, string>
  /** render(), append to the container, await onMounted, then startAttachedScenes(). */
  mount(name: string): Promise<HTMLElement>
  container: HTMLElement
}

export function installStubRuntime(): StubRuntime {
  const calls: RuntimeCall[] = []
  const registry: Record<string, AnyRecord> = {}
  const sources: Record<string, string> = {}
  const w = window as unknown as AnyRecord
  const record = (api: string) => (...args: unknown[]) => {
    calls.push({ api, args })
  }

  const sceneBase = {
    _setupDomHelpers(this: { dom: Record<string, HTMLElement | null> }) {
      for (const el of Object.values(this.dom ?? {})) {
        if (!el) continue
        const base = [...el.classList].find((c) => c.startsWith('scene-'))
        // The real controls belong to the runtime; here play() only records who was started.
        if (base && el.dataset.animator === 'true') (el as unknown as AnyRecord).play = (...args: unknown[]) => calls.push({ api: 'play', args: [base, ...args] })
      }
    },
    startAttachedScenes(this: AnyRecord) {
      ;(this.onEnter as (() => void) | undefined)?.call(this)
      for (const s of (this.attachedScenes as AnyRecord[]) ?? []) (s.startAttachedScenes as () => void).call(s)
      ;(this.onStart as (() => void) | undefined)?.call(this)
    },
  }
  w.scenes = { sceneBase }

  const run = (script: string) => {
    new Function(script)()
  }

  w.SceneManager = {
    Register(name: string, scene: AnyRecord) {
      registry[name] = scene
      calls.push({ api: 'SceneManager.Register', args: [name] })
    },
    async LoadScene(name: string) {
      calls.push({ api: 'SceneManager.LoadScene', args: [name] })
      if (registry[name]) return
      if (sources[name] === undefined) throw new Error(`Failed to load scene script: assets/scenes/${name}.js`)
      run(sources[name])
    },
    SwitchScene: record('SceneManager.SwitchScene'),
  }
  w.DragDropManager = { registerDraggable: record('DragDropManager.registerDraggable'), registerDropZone: record('DragDropManager.registerDropZone') }
  w.AudioManager = { PlayMusic: record('AudioManager.PlayMusic'), PlayAmbient: record('AudioManager.PlayAmbient') }
  w.Assets = {
    Get: (key: string, kind: string) => ({ path: `assets/${kind}/${key}` }),
    LoadFile: async (key: string, kind: string) => {
      calls.push({ api: 'Assets.LoadFile', args: [key, kind] })
      return { root: { key } }
    },
  }
  w.ParticleEngine = class {
    constructor(ctx: unknown, config: unknown) {
      calls.push({ api: 'new ParticleEngine', args: [config] })
    }
    stop() {
      calls.push({ api: 'ParticleEngine.stop', args: [] })
    }
  }
  w.Zv3dPlayer = class {
    constructor(canvas: unknown, options: unknown) {
      calls.push({ api: 'new Zv3dPlayer', args: [options] })
    }
    mount(root: unknown) {
      calls.push({ api: 'Zv3dPlayer.mount', args: [root] })
    }
    dispose() {
      calls.push({ api: 'Zv3dPlayer.dispose', args: [] })
    }
  }
  w.mountSpinePlayer = (el: unknown, options: unknown) => {
    calls.push({ api: 'mountSpinePlayer', args: [options] })
    return Promise.resolve({ dispose: () => calls.push({ api: 'SpinePlayer.dispose', args: [] }) })
  }

  document.body.innerHTML = '<div id="scene-container"></div>'
  const container = document.getElementById('scene-container') as HTMLElement

  return {
    calls,
    scenes: registry,
    sources,
    run,
    container,
    async mount(name: string) {
      const scene = registry[name] as AnyRecord & { render(): HTMLElement; onMounted(el: HTMLElement): Promise<void>; startAttachedScenes(): void }
      const el = scene.render()
      container.appendChild(el)
      await scene.onMounted(el)
      scene.startAttachedScenes()
      return el
    },
  }
}
