// Where on the scene reference page (static/scene-reference.html) a completion is explained. The
// page's section ids are fixed here and in the page; referenceAnchors.test.ts keeps them in step.

const BY_PREFIX: [RegExp, string][] = [
  [/^(onEnter|onStart|onExit)\b/, 'lifecycle'],
  [/^(this\.dom|dom|this\.root)\.[A-Za-z0-9_$]+\./, 'node-helpers'],
  [/^this\.dom\.X\./, 'node-helpers'],
  [/^(this\.dom|dom)\b/, 'dom'],
  [/^this\.root\./, 'node-helpers'],
  [/^(this\.(root|vars|getLocalVar|setLocalVar)|vars\.|const \{ dom, vars \})/, 'scene-object'],
  [/^(delay|invoke|nextFrame)\(/, 'helpers'],
  [/^(log|logWarning|logError)\(|^Logger\./, 'logging'],
  [/^Assets\./, 'assets'],
  [/^SceneManager\./, 'scene-manager'],
  [/^Store\./, 'store'],
  [/^SaveManager\./, 'save-manager'],
  [/^AudioManager\./, 'audio-manager'],
  [/^InputManager\./, 'input-manager'],
  [/^DragDropManager\./, 'drag-drop'],
  [/^Application\./, 'application'],
  [/^Doravizo\./, 'doravizo'],
]

/** Every section id the page must have. */
export const REFERENCE_SECTIONS = [...new Set(BY_PREFIX.map(([, id]) => id)), 'particles'] as const

/** The page section for a completion label, or null when the page does not cover it (Math). */
export function referenceAnchor(label: string): string | null {
  for (const [pattern, id] of BY_PREFIX) if (pattern.test(label)) return id
  return null
}
