// What the script editor offers to complete: the game runtime's published API as an author calls it
// from a scene script, written from the runtime's own files (build-templates/) so that every label
// names something the game really has. A `snippet` is inserted instead of the label; "${}" marks
// where the cursor lands (CodeMirror snippet fields).

export type EntryKind = 'function' | 'variable'

export interface CatalogueEntry {
  label: string
  kind: EntryKind
  detail: string
  snippet?: string
}

const fn = (label: string, detail: string, snippet?: string): CatalogueEntry => (snippet ? { label, kind: 'function', detail, snippet } : { label, kind: 'function', detail })
const v = (label: string, detail: string): CatalogueEntry => ({ label, kind: 'variable', detail })

/** Members offered after a node reference (`this.dom.<key>.`, `dom.<key>.`, `this.root.`). */
export const NODE_MEMBERS: readonly CatalogueEntry[] = [
  v('style.display', '= "block" | "none" | …'),
  v('style.opacity', '= 0–1'),
  v('style.backgroundImage', '= "url(…)"'),
  v('style.backgroundColor', '= "#…"'),
  v('style.color', '= "#…"'),
  v('style.fontSize', '= "16px"'),
  v('style.transform', '= "translate(…)"'),
  v('style.visibility', '= "visible" | "hidden"'),
  v('style.width', '= "100px"'),
  v('style.height', '= "100px"'),
  fn('classList.add("")', 'add a CSS class', 'classList.add("${}")'),
  fn('classList.remove("")', 'remove a CSS class', 'classList.remove("${}")'),
  fn('classList.toggle("")', 'toggle a CSS class', 'classList.toggle("${}")'),
  fn('classList.contains("")', 'check for a CSS class', 'classList.contains("${}")'),
  v('innerHTML', 'element HTML content'),
  v('textContent', 'element text content'),
  v('firstChild', 'first child node, or null'),
  fn('replaceChildren();', 'remove all children'),
  fn('appendChild()', '(element) - add a child node', 'appendChild(${})'),
  fn('remove();', 'remove this element from its parent'),
  fn('cloneNode(true)', 'duplicate this element (and its children)'),
  fn('querySelector("")', 'find the first matching descendant', 'querySelector("${}")'),
  v('src', 'image / video source URL'),
  v('value', 'form field value (input / slider)'),
  v('disabled', '= true | false'),
  fn('focus();', 'move keyboard focus to this element'),
  fn('blur();', 'remove keyboard focus from this element'),
  fn('setAttribute("", "")', 'set an attribute', 'setAttribute("${name}", "${value}")'),
  fn('removeAttribute("")', 'remove an attribute', 'removeAttribute("${}")'),
  fn('addEventListener("", fn);', 'attach an event listener', 'addEventListener("${event}", ${fn});'),
  fn('addEventListener("", (e) => {\n\n});', 'attach an event listener', 'addEventListener("${event}", (e) => {\n\t${}\n});'),
  fn('removeEventListener("", fn);', 'detach an event listener', 'removeEventListener("${event}", ${fn});'),
  fn('getBoundingClientRect();', 'get element bounds'),
  fn(
    'setState("")',
    '(state, repeat = true) → Promise - apply a named CSS state (blank to clear); repeat: false skips re-applying if already in that state; await it to wait for the state\'s CSS animation to finish',
    'setState("${}")',
  ),
  fn('getState();', 'current CSS state name, or null'),
  fn('disableEvents();', 'block all mouse events + hover on this node'),
  fn('enableEvents();', 'restore mouse events + hover on this node'),
  fn('hide();', 'add the zv-hidden class (display: none)'),
  fn('show();', 'remove the zv-hidden class'),
  fn('isHidden();', '→ boolean - true if the zv-hidden class is set'),
  fn('toggleVisibility();', 'toggle the zv-hidden class'),
]

const lifecycle = (name: string, detail: string) => fn(name, detail, `${name}() {\n\t\${}\n},`)
const math = (name: string, detail: string) => fn(`Math.${name}()`, detail, `Math.${name}(\${})`)
const call = (label: string, detail: string) => fn(label, detail, label.endsWith('()') ? `${label.slice(0, -1)}\${})` : undefined)

/** Everything offered for a plain word, in the order it is listed. */
export const SCRIPT_CATALOGUE: readonly CatalogueEntry[] = [
  lifecycle('onEnter', 'called once when the scene is first loaded'),
  lifecycle('onStart', 'called when the scene becomes active'),
  lifecycle('onExit', 'called when the scene is unloaded'),

  math('abs', '(x) → absolute value'),
  math('ceil', '(x) → smallest integer ≥ x'),
  math('floor', '(x) → largest integer ≤ x'),
  math('round', '(x) → nearest integer'),
  math('trunc', '(x) → integer part'),
  math('sign', '(x) → -1, 0 or 1'),
  math('min', '(a, b, …) → smallest'),
  math('max', '(a, b, …) → largest'),
  math('pow', '(base, exponent) → power'),
  math('sqrt', '(x) → square root'),
  math('cbrt', '(x) → cube root'),
  math('hypot', '(a, b, …) → length of the vector'),
  math('exp', '(x) → e^x'),
  math('log', '(x) → natural logarithm'),
  math('log2', '(x) → base-2 logarithm'),
  math('log10', '(x) → base-10 logarithm'),
  math('sin', '(radians) → sine'),
  math('cos', '(radians) → cosine'),
  math('tan', '(radians) → tangent'),
  math('asin', '(x) → radians'),
  math('acos', '(x) → radians'),
  math('atan', '(x) → radians'),
  math('atan2', '(y, x) → radians'),
  math('sinh', '(x) → hyperbolic sine'),
  math('cosh', '(x) → hyperbolic cosine'),
  math('tanh', '(x) → hyperbolic tangent'),
  fn('Math.random()', '→ number in [0, 1)'),
  v('Math.PI', '≈ 3.14159'),
  v('Math.E', '≈ 2.71828'),
  v('Math.SQRT2', '≈ 1.41421'),

  call('delay()', '(ms) → Promise - await delay(1000)'),
  call('invoke()', '(fn, ms) - run fn after ms milliseconds, returns timeout id'),
  call('nextFrame()', '(fn) - run fn on the next animation frame'),
  call('log()', '(...values) - write to the game log'),
  call('logWarning()', '(...values) - write a warning to the game log'),
  call('logError()', '(...values) - write an error to the game log'),
  call('Logger.Register()', '(fn) - listen to all log events'),
  call('Logger.Unregister()', '(fn) - stop listening to log events'),

  v('this.root', 'scene root DOM element'),
  v('this.dom', 'node references'),
  v('this.vars', 'scene variables'),
  v('const { dom, vars } = this;', 'shorthand - then use dom.X / vars.X'),
  call('this.getLocalVar()', '(id, defaultValue)'),
  call('this.setLocalVar()', '(id, value)'),

  fn(
    'this.dom.X.setState()',
    '(stateName?, repeat = true) → Promise - apply or clear a CSS state; repeat: false skips if already set; await it to wait for the state\'s CSS animation to finish',
  ),
  fn('this.dom.X.getState()', '→ current CSS state name, or null'),
  fn('this.dom.X.disableEvents()', 'block all mouse events + hover on the node'),
  fn('this.dom.X.enableEvents()', 'restore mouse events + hover on the node'),
  fn('this.dom.X.hide()', 'add the zv-hidden class (display: none)'),
  fn('this.dom.X.show()', 'remove the zv-hidden class'),
  fn('this.dom.X.isHidden()', '→ boolean - true if the zv-hidden class is set'),
  fn('this.dom.X.toggleVisibility()', 'toggle the zv-hidden class'),
  fn('this.dom.X.play()', 'animator node - (clipName?) play a named clip, or its default with no argument'),
  fn('this.dom.X.pause()', 'animator node - freeze the active clip in place'),
  fn('this.dom.X.resume()', 'animator node - undo pause(), continue from where it froze'),
  fn('this.dom.X.stop()', 'animator node - stop and reset to its non-animated state'),
  fn('this.dom.X.restart()', 'animator node - (clipName?) replay a clip from the start, or whichever is active'),

  fn('Store.Get', '(key, defaultValue) → the stored value, or defaultValue when unset'),
  fn('Store.Set', '(key, value) - store a value and notify its listeners'),
  fn('Store.Register', '(key, handler) - handler(value) runs whenever key is set'),
  fn('Store.Unregister', '(key, handler) - stop listening to key'),

  fn('SceneManager.SwitchScene', '(name, fadeDuration, fadeHold)'),
  fn('SceneManager.GetScene', '(name) → registered scene object, or undefined'),
  fn('SceneManager.GetCurrentScene', '→ the scene shown now'),
  fn('SceneManager.ShowNextStartScene', '() - next splash scene, then the start scene'),
  fn('SceneManager.AttachScene', '(name, domTargetOrSelector) - async, lazy-loads the scene if needed'),
  fn('SceneManager.DetachScene', '(name) - unmount an attached scene'),
  fn('SceneManager.LoadScene', '(name) - async, no-op if already loaded'),

  fn('AudioManager.GetMasterVolume', '→ 0–1'),
  fn('AudioManager.GetMusicVolume', '→ 0–1'),
  fn('AudioManager.GetSfxVolume', '→ 0–1'),
  fn('AudioManager.GetAmbientVolume', '→ 0–1'),
  fn('AudioManager.GetVoiceVolume', '→ 0–1'),
  fn('AudioManager.PlayMusic', '(name, fade)'),
  fn('AudioManager.StopMusic', '(fade)'),
  fn('AudioManager.PlayAmbient', '(name, fade)'),
  fn('AudioManager.StopAmbient', '(fade)'),
  fn('AudioManager.PlaySFX', '(name) - play a sound effect once'),
  fn('AudioManager.PlayVoice', '(name) - play a voice line, stopping the previous one'),
  fn('AudioManager.SetMasterVolume', '(0–1)'),
  fn('AudioManager.SetMusicVolume', '(0–1)'),
  fn('AudioManager.SetSfxVolume', '(0–1)'),
  fn('AudioManager.SetAmbientVolume', '(0–1)'),
  fn('AudioManager.SetVoiceVolume', '(0–1)'),
  fn('AudioManager.SaveSettings();', 'keep the volumes in the game settings'),

  call('Assets.Get()', '(key, kind?) → manifest entry'),
  call('Assets.GetAll()', '(kind) → every manifest entry of that kind'),
  call('Assets.GetImage()', '(name) → image entry'),
  call('Assets.GetVideo()', '(name) → video entry'),
  call('Assets.GetCharacter()', '(key) → character record'),
  call('Assets.GetVariant()', '(key, variantName) → character variant'),
  call('Assets.GetChapter()', '(key) → chapter entry'),
  call('Assets.Register()', '(name, kind, data) - add a manifest entry'),
  call('Assets.LoadFile()', '(key, kind) → Promise<JSON> - cached fetch'),
  call('Assets.LodeFileFromURL()', '(url) → Promise<JSON> - uncached fetch'),

  fn('SaveManager.Save', '(slot) - write the Store to a save slot'),
  fn('SaveManager.Load', '(slot) → boolean - restore the Store and switch to the saved scene'),
  fn('SaveManager.Exists', '(slot) → boolean'),
  fn('SaveManager.GetSlotInfo', '(slot) → { date, scene } or null'),
  fn('SaveManager.GetGameSettings', '(key, defaultValue)'),
  fn('SaveManager.SetGameSettings', '(key, value, doSave)'),

  call('AudioManager.Register()', '(eventName, handler) - listen to audio events'),
  call('AudioManager.Unregister()', '(eventName, handler)'),
  ...['MusicChanged', 'MusicStopped', 'AmbientChanged', 'AmbientStopped', 'SFXPlayed'].map((e) =>
    fn(`AudioManager.Register("${e}"`, `audio event - handler(event)`, `AudioManager.Register("${e}", (e) => {\n\t\${}\n});`),
  ),

  fn('Doravizo.Register', '(eventName, handler) - handler: (event) => void | Promise<void>'),
  ...['NodeStart', 'NodeEnd', 'SectionStart', 'SectionEnd', 'WaitingForClick', 'OnTextCharPlace', 'OptionsReady', 'SetCharacter', 'SetVariant'].map((e) =>
    fn(`Doravizo.Register("${e}"`, 'story event - handler(event)', `Doravizo.Register("${e}", (e) => {\n\t\${}\n});`),
  ),
  fn('Doravizo.Unregister', '(eventName, handler)'),
  fn('Doravizo.unregisterAll', '() - drop every story event handler'),
  fn('Doravizo.Init', '(target, options) - set up the text box the story reveals into'),
  fn('Doravizo.RevealNode', '(node) → Promise - reveal one node'),
  fn('Doravizo.StartRevealChapter', '(chapter) → Promise - reveal from its start node'),
  fn('Doravizo.StartRevealChapterByPath', '(path) → Promise'),
  fn('Doravizo.StartRevealChapterByID', '(id) → Promise'),
  fn('Doravizo.Pause()', 'hold the reveal'),
  fn('Doravizo.Unpause()', 'continue the reveal'),
  fn('Doravizo.IsPaused()', '→ boolean'),
  fn('Doravizo.Tokenise', '(text) → tokens of the markup'),

  fn('InputManager.Register', '(eventName, handler) or (eventName, filter, handler) - filter is a key code / gamepad button, checked by InputManager before your handler runs'),
  ...['KeyDown', 'KeyUp', 'GamepadConnected', 'GamepadDisconnected', 'GamepadButtonDown', 'GamepadButtonUp'].map((e) =>
    fn(`InputManager.Register("${e}"`, 'input event - handler(event)', `InputManager.Register("${e}", (e) => {\n\t\${}\n});`),
  ),
  fn('InputManager.Unregister', '(eventName, filter?, handler)'),
  fn('InputManager.UnregisterAll', '(eventName, filter?)'),
  fn('InputManager.IsKeyDown', '(code) → boolean'),
  fn('InputManager.IsGamepadButtonDown', '(gamepadIndex, button) → boolean'),
  v('InputManager.GamepadButton', 'button names → indices (A, B, X, Y, …)'),

  fn('Application.Quit()', 'close the game (player shell only)'),
  fn('Application.Restart()', 'reload the game from its start'),
  fn('Application.EnterFullscreen()', '→ Promise'),
  fn('Application.ExitFullscreen()', '→ Promise'),
  fn('Application.ToggleFullscreen()', '→ Promise'),
  fn('Application.IsFullscreen()', '→ boolean'),
  call('Application.OpenURL()', '(url) - open in the system browser'),
  fn('Application.GetPlatform()', '→ "desktop" inside the player shell, otherwise "web"'),
]
