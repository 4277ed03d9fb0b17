// Every node type the graph offers: its ports, and what its code generation calls. The English labels
// are the stored `data.label`; the view shows the catalogue's translation of the type instead.

export type DataType = 'boolean' | 'number' | 'string' | 'array' | 'any'

export interface DataPort {
  id: string
  label: string
  dataType: DataType
}

export type Category =
  | 'functions'
  | 'flow'
  | 'variables'
  | 'actions'
  | 'audio'
  | 'scene'
  | 'assets'
  | 'save'
  | 'input'
  | 'application'
  | 'reveal'
  | 'math'
  | 'utility'

export const CATEGORIES: readonly Category[] = ['functions', 'flow', 'variables', 'actions', 'audio', 'scene', 'assets', 'save', 'input', 'application', 'reveal', 'math', 'utility']

/** How a node that calls the runtime turns into code: a statement in a chain, or an expression. */
export interface RuntimeCall {
  call: string
  awaited?: boolean
  /** A constant (Math.PI) rather than a call. */
  constant?: boolean
}

export interface NodeSpec {
  type: string
  label: string
  category: Category
  execIn: boolean
  execOut: string[]
  dataIn: DataPort[]
  dataOut: DataPort[]
  runtime?: RuntimeCall
}

const ENTRY = { execIn: false, execOut: ['out'] }
const STEP = { execIn: true, execOut: ['out'] }
const PURE = { execIn: false, execOut: [] as string[] }

function ports(spec: string): DataPort[] {
  // "key, seconds:number" → ports; a port is a string unless its type is given.
  return spec
    .split(',')
    .map((s) => s.trim())
    .filter(Boolean)
    .map((s) => {
      const [id, type] = s.split(':') as [string, DataType | undefined]
      return { id, label: id, dataType: type ?? 'string' }
    })
}

const result = (type: DataType = 'any'): DataPort[] => [{ id: 'result', label: 'result', dataType: type }]

function step(type: string, label: string, category: Category, inputs: string, call?: string, awaited = false): NodeSpec {
  return { type, label, category, ...STEP, dataIn: ports(inputs), dataOut: [], runtime: call ? { call, awaited } : undefined }
}

function pure(type: string, label: string, category: Category, inputs: string, call: string, out: DataType = 'any'): NodeSpec {
  return { type, label, category, ...PURE, dataIn: ports(inputs), dataOut: result(out), runtime: { call } }
}

function math(type: string, label: string, inputs: string, fn: string, constant = false): NodeSpec {
  const dataIn = ports(inputs).map((p) => ({ ...p, dataType: 'number' as const }))
  return { type, label, category: 'math', ...PURE, dataIn, dataOut: result('number'), runtime: { call: `Math.${fn}`, constant } }
}

const UNARY_MATH: [string, string][] = [
  ['mathAbs', 'Abs'], ['mathCeil', 'Ceil'], ['mathFloor', 'Floor'], ['mathRound', 'Round'], ['mathTrunc', 'Trunc'],
  ['mathSign', 'Sign'], ['mathSqrt', 'Sqrt'], ['mathCbrt', 'Cbrt'], ['mathExp', 'Exp'], ['mathLog', 'Log'],
  ['mathLog2', 'Log2'], ['mathLog10', 'Log10'], ['mathSin', 'Sin'], ['mathCos', 'Cos'], ['mathTan', 'Tan'],
  ['mathAsin', 'Asin'], ['mathAcos', 'Acos'], ['mathAtan', 'Atan'], ['mathSinh', 'Sinh'], ['mathCosh', 'Cosh'], ['mathTanh', 'Tanh'],
]

const lowerFirst = (s: string) => s.charAt(0).toLowerCase() + s.slice(1)

export const NODE_SPECS: readonly NodeSpec[] = [
  // Functions
  { type: 'onEnter', label: 'On Enter', category: 'functions', ...ENTRY, dataIn: [], dataOut: [] },
  { type: 'onStart', label: 'On Start', category: 'functions', ...ENTRY, dataIn: [], dataOut: [] },
  { type: 'onExit', label: 'On Exit', category: 'functions', ...ENTRY, dataIn: [], dataOut: [] },
  { type: 'customFunction', label: 'Custom Function', category: 'functions', ...ENTRY, dataIn: [], dataOut: [] },
  { type: 'callFunction', label: 'Call Function', category: 'functions', ...STEP, dataIn: [], dataOut: [] },
  // Flow
  { type: 'branch', label: 'Branch (If)', category: 'flow', execIn: true, execOut: ['True', 'False'], dataIn: ports('condition:boolean'), dataOut: [] },
  { type: 'sequence', label: 'Sequence', category: 'flow', execIn: true, execOut: ['1', '2'], dataIn: [], dataOut: [] },
  { type: 'wait', label: 'Wait', category: 'flow', ...STEP, dataIn: ports('seconds:number'), dataOut: [] },
  { type: 'loop', label: 'Loop', category: 'flow', execIn: true, execOut: ['Loop Body', 'Completed'], dataIn: ports('count:number'), dataOut: ports('index:number') },
  { type: 'forEach', label: 'For Each Loop', category: 'flow', execIn: true, execOut: ['Loop Body', 'Completed'], dataIn: ports('array:array'), dataOut: ports('element:any, index:number') },
  // Variables
  { type: 'getVar', label: 'Get Variable', category: 'variables', ...PURE, dataIn: [], dataOut: ports('value:any') },
  { type: 'setVar', label: 'Set Variable', category: 'variables', ...STEP, dataIn: ports('value:any'), dataOut: [] },
  // Actions
  step('playMusic', 'Play Music', 'actions', 'key', 'AudioManager.PlayMusic'),
  step('switchScene', 'Switch Scene', 'actions', 'scene', 'SceneManager.SwitchScene', true),
  step('setCharacter', 'Set Character', 'actions', 'key, variant'),
  step('showNextStartScene', 'Show Next Start Scene', 'actions', '', 'SceneManager.ShowNextStartScene'),
  step('attachScene', 'Attach Scene', 'actions', 'name, target', 'SceneManager.AttachScene', true),
  step('detachScene', 'Detach Scene', 'actions', 'name', 'SceneManager.DetachScene'),
  step('loadScene', 'Load Scene', 'actions', 'name', 'SceneManager.LoadScene'),
  pure('getScene', 'Get Scene', 'actions', 'name', 'SceneManager.GetScene'),
  pure('getCurrentScene', 'Get Current Scene', 'actions', '', 'SceneManager.GetCurrentScene'),
  // Audio
  step('audioStopMusic', 'Stop Music', 'audio', 'fade', 'AudioManager.StopMusic'),
  step('audioPlayAmbient', 'Play Ambient', 'audio', 'name, fade', 'AudioManager.PlayAmbient'),
  step('audioStopAmbient', 'Stop Ambient', 'audio', 'fade', 'AudioManager.StopAmbient'),
  step('audioPlaySfx', 'Play SFX', 'audio', 'name', 'AudioManager.PlaySFX', true),
  step('audioPlayVoice', 'Play Voice', 'audio', 'name', 'AudioManager.PlayVoice', true),
  ...(['Master', 'Music', 'Sfx', 'Ambient', 'Voice'] as const).map((bus) =>
    step(`audioSet${bus}Volume`, `Set ${bus === 'Sfx' ? 'SFX' : bus} Volume`, 'audio', 'value', `AudioManager.Set${bus}Volume`),
  ),
  step('audioSaveSettings', 'Save Audio Settings', 'audio', '', 'AudioManager.SaveSettings'),
  ...(['Master', 'Music', 'Sfx', 'Ambient', 'Voice'] as const).map((bus) =>
    pure(`audioGet${bus}Volume`, `Get ${bus === 'Sfx' ? 'SFX' : bus} Volume`, 'audio', '', `AudioManager.Get${bus}Volume`, 'number'),
  ),
  // Scene
  { type: 'sceneNode', label: 'Scene Node', category: 'scene', ...STEP, dataIn: [], dataOut: [] },
  // Assets
  pure('assetsGet', 'Get Asset', 'assets', 'key, kind', 'Assets.Get'),
  pure('assetsGetAll', 'Get All Assets', 'assets', 'kind', 'Assets.GetAll'),
  pure('assetsGetImage', 'Get Image', 'assets', 'name', 'Assets.GetImage'),
  pure('assetsGetAudio', 'Get Audio', 'assets', 'name', 'Assets.GetAudio'),
  pure('assetsGetVideo', 'Get Video', 'assets', 'name', 'Assets.GetVideo'),
  pure('assetsGetModel', 'Get Model', 'assets', 'name', 'Assets.GetModel'),
  pure('assetsGetCharacter', 'Get Character', 'assets', 'key', 'Assets.GetCharacter'),
  pure('assetsGetVariant', 'Get Variant', 'assets', 'key, variant', 'Assets.GetVariant'),
  pure('assetsGetChapter', 'Get Chapter', 'assets', 'key', 'Assets.GetChapter'),
  step('assetsRegister', 'Register Asset', 'assets', 'name, kind, data', 'Assets.Register'),
  step('assetsLoadFile', 'Load File', 'assets', 'key, kind', 'Assets.LoadFile', true),
  step('assetsLoadFileFromUrl', 'Load File From URL', 'assets', 'url', 'Assets.LodeFileFromURL', true),
  // Save
  step('saveGame', 'Save Game', 'save', 'slot', 'SaveManager.Save'),
  step('loadGame', 'Load Game', 'save', 'slot', 'SaveManager.Load'),
  step('setGameSetting', 'Set Game Setting', 'save', 'key, value', 'SaveManager.SetGameSettings'),
  pure('saveExists', 'Save Exists', 'save', 'slot', 'SaveManager.Exists', 'boolean'),
  pure('getSlotInfo', 'Get Slot Info', 'save', 'slot', 'SaveManager.GetSlotInfo'),
  pure('getGameSetting', 'Get Game Setting', 'save', 'key, default', 'SaveManager.GetGameSettings'),
  // Input
  pure('inputIsKeyDown', 'Is Key Down', 'input', 'code', 'InputManager.IsKeyDown', 'boolean'),
  pure('inputIsGamepadButtonDown', 'Is Gamepad Button Down', 'input', 'gamepadIndex, button', 'InputManager.IsGamepadButtonDown', 'boolean'),
  // Application
  step('appQuit', 'Quit', 'application', '', 'Application.Quit'),
  step('appRestart', 'Restart', 'application', '', 'Application.Restart'),
  step('appEnterFullscreen', 'Enter Fullscreen', 'application', '', 'Application.EnterFullscreen'),
  step('appExitFullscreen', 'Exit Fullscreen', 'application', '', 'Application.ExitFullscreen'),
  step('appToggleFullscreen', 'Toggle Fullscreen', 'application', '', 'Application.ToggleFullscreen'),
  step('appOpenUrl', 'Open URL', 'application', 'url', 'Application.OpenURL'),
  pure('appIsFullscreen', 'Is Fullscreen', 'application', '', 'Application.IsFullscreen', 'boolean'),
  pure('appGetPlatform', 'Get Platform', 'application', '', 'Application.GetPlatform', 'string'),
  // Reveal
  step('revealNode', 'Reveal Node', 'reveal', 'nodeId', 'Doravizo.RevealNode'),
  step('startRevealChapterByPath', 'Start Reveal Chapter By Path', 'reveal', 'path', 'Doravizo.StartRevealChapterByPath', true),
  step('startRevealChapterById', 'Start Reveal Chapter By ID', 'reveal', 'id', 'Doravizo.StartRevealChapterByID', true),
  step('pauseReveal', 'Pause Reveal', 'reveal', '', 'Doravizo.Pause'),
  step('unpauseReveal', 'Unpause Reveal', 'reveal', '', 'Doravizo.Unpause'),
  pure('isRevealPaused', 'Is Reveal Paused', 'reveal', '', 'Doravizo.IsPaused', 'boolean'),
  pure('tokenise', 'Tokenise', 'reveal', 'source', 'Doravizo.Tokenise'),
  // Math
  ...UNARY_MATH.map(([type, label]) => math(type, label, 'x', lowerFirst(label))),
  math('mathMin', 'Min', 'a, b', 'min'),
  math('mathMax', 'Max', 'a, b', 'max'),
  math('mathHypot', 'Hypot', 'a, b', 'hypot'),
  math('mathPow', 'Pow', 'base, exp', 'pow'),
  math('mathAtan2', 'Atan2', 'y, x', 'atan2'),
  math('mathRandom', 'Random', '', 'random'),
  math('mathPi', 'PI', '', 'PI', true),
  math('mathE', 'E', '', 'E', true),
  math('mathSqrt2', 'SQRT2', '', 'SQRT2', true),
  // Utility
  step('utilLog', 'Log', 'utility', 'message:any', 'log'),
  step('utilLogWarning', 'Log Warning', 'utility', 'message:any', 'logWarning'),
  step('utilLogError', 'Log Error', 'utility', 'message:any', 'logError'),
]

const BY_TYPE = new Map(NODE_SPECS.map((s) => [s.type, s]))

export function nodeSpec(type: string): NodeSpec | undefined {
  return BY_TYPE.get(type)
}

export const ENTRY_TYPES = new Set(['onEnter', 'onStart', 'onExit', 'customFunction'])
