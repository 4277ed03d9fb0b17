// Who and what the About tab thanks: the product's own contributors first, then the open-source
// projects the editor is built on. Project names are names, not words, so only roles are translated.

export interface Credit {
  name: string
  /** A key under `preferences.about.roles`. */
  role: string
}

export const LIBRARY_CREDITS: readonly Credit[] = [
  { name: 'Vue', role: 'ui' },
  { name: 'Pinia', role: 'state' },
  { name: 'Vue I18n', role: 'i18n' },
  { name: 'CodeMirror', role: 'code' },
  { name: 'wavesurfer.js', role: 'audio' },
  { name: 'JSZip', role: 'zip' },
  { name: 'Terser', role: 'minify' },
  { name: 'three.js', role: 'three' },
  { name: 'Spine Runtimes', role: 'spine' },
]
