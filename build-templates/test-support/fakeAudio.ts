import source from '../audioManager.js?raw'
import { evaluateClassicScript } from '../../editor/src/narrative/classicScript'

// A small stand-in for the browser's audio graph: enough to observe connections, gain automation,
// media elements and decoded buffers without a sound device.

export class FakeParam {
  value: number
  automation: [string, number, number?][] = []
  constructor(value: number) {
    this.value = value
  }
  cancelScheduledValues(t: number) {
    this.automation.push(['cancel', t])
  }
  setValueAtTime(v: number, t: number) {
    this.automation.push(['set', v, t])
  }
  linearRampToValueAtTime(v: number, t: number) {
    this.automation.push(['ramp', v, t])
  }
  /** The target of the last ramp, and when it is reached. */
  lastRamp() {
    const ramps = this.automation.filter((a) => a[0] === 'ramp')
    const r = ramps[ramps.length - 1]
    return r ? { to: r[1], at: r[2] } : null
  }
}

export class FakeNode {
  kind: string
  outputs = new Set<FakeNode>()
  constructor(kind: string) {
    this.kind = kind
  }
  connect(node: FakeNode) {
    this.outputs.add(node)
    return node
  }
  disconnect() {
    this.outputs.clear()
  }
}

export class FakeGain extends FakeNode {
  gain = new FakeParam(1)
  constructor() {
    super('gain')
  }
}

export class FakeMediaSource extends FakeNode {
  constructor(public mediaElement: FakeAudio) {
    super('mediaSource')
  }
}

export class FakeBufferSource extends FakeNode {
  buffer: unknown = null
  started = false
  constructor() {
    super('bufferSource')
  }
  start() {
    this.started = true
  }
}

export class FakeAudio {
  static all: FakeAudio[] = []
  static refusePlay = false
  src = ''
  loop = false
  crossOrigin: string | null = null
  paused = true
  loads = 0
  constructor() {
    FakeAudio.all.push(this)
  }
  play() {
    if (FakeAudio.refusePlay) return Promise.reject(new Error('NotAllowedError'))
    this.paused = false
    return Promise.resolve()
  }
  pause() {
    this.paused = true
  }
  load() {
    this.loads++
  }
  removeAttribute(name: string) {
    if (name === 'src') this.src = ''
  }
}

export class FakeContext {
  static last: FakeContext
  currentTime = 0
  destination = new FakeNode('destination')
  gains: FakeGain[] = []
  bufferSources: FakeBufferSource[] = []
  resumeGate: Promise<void> = Promise.resolve()
  decoded: string[] = []
  constructor() {
    FakeContext.last = this
  }
  createGain() {
    const g = new FakeGain()
    this.gains.push(g)
    return g
  }
  createMediaElementSource(el: FakeAudio) {
    return new FakeMediaSource(el)
  }
  createBufferSource() {
    const s = new FakeBufferSource()
    this.bufferSources.push(s)
    return s
  }
  decodeAudioData(data: ArrayBuffer) {
    const text = new TextDecoder().decode(data)
    if (!text.startsWith('AUDIO:')) return Promise.reject(new Error('EncodingError: Unable to decode audio data'))
    this.decoded.push(text)
    return Promise.resolve({ decodedFrom: text })
  }
  resume() {
    return this.resumeGate
  }
}

export interface AudioManagerApi {
  ctx: FakeContext
  [name: string]: any // eslint-disable-line @typescript-eslint/no-explicit-any
}

export function fakeAudioGame(opts: { manifest?: Record<string, unknown>[]; files?: Record<string, string>; storage?: Map<string, string> } = {}) {
  FakeAudio.all = []
  FakeAudio.refusePlay = false
  const manifest = opts.manifest ?? []
  const files = opts.files ?? {}
  const storage = opts.storage ?? new Map<string, string>()
  const extra: Record<string, Record<string, unknown>> = {}
  const fetched: string[] = []
  const logs: { level: string; args: unknown[] }[] = []
  const Assets = {
    Get(key: string, kind?: string) {
      if (kind && extra[kind] && key in extra[kind]) return extra[kind][key]
      return manifest.find((e) => (!kind || e.kind === kind) && (e.key === String(key) || e.name === String(key))) ?? null
    },
    Register(name: string, kind: string, data: unknown) {
      ;(extra[kind] ??= {})[name] = data
    },
  }
  const fetch = async (url: string) => {
    fetched.push(url)
    if (!(url in files)) return { ok: false, status: 404, arrayBuffer: async () => new ArrayBuffer(0) }
    const bytes = new TextEncoder().encode(files[url])
    return { ok: true, status: 200, arrayBuffer: async () => bytes.buffer }
  }
  const localStorage = {
    getItem: (k: string) => (storage.has(k) ? storage.get(k)! : null),
    setItem: (k: string, v: string) => void storage.set(k, String(v)),
  }
  const manager = evaluateClassicScript<AudioManagerApi>(source, 'AudioManager', {
    AudioContext: FakeContext,
    Audio: FakeAudio,
    fetch,
    localStorage,
    Assets,
    log: (...args: unknown[]) => logs.push({ level: 'log', args }),
    logWarning: (...args: unknown[]) => logs.push({ level: 'warn', args }),
    logError: (...args: unknown[]) => logs.push({ level: 'error', args }),
  })
  const ctx = FakeContext.last
  // The buses in creation order: master first, then music, sfx, ambient, voice.
  const [master, music, sfx, ambient, voice] = ctx.gains
  return { manager, ctx, buses: { master, music, sfx, ambient, voice }, fetched, logs, storage, Assets }
}
