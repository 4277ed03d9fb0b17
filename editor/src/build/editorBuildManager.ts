// The editor's BuildManager: the build pipeline with its pieces, reading runtime templates from the
// editor bundle and fetching the splash archives and player shells from the editor's origin.
import { buildPieces } from './buildPieces'
import { createBuildManager, type BuildManager as BuildManagerApi } from './buildPipeline'
import { fetchBuiltinSplash, fetchShell } from './editorSources'
import { terserMinifier } from './minifier'
import { loadTemplate } from './templateSource'

export const BuildManager: BuildManagerApi = createBuildManager({
  ...buildPieces,
  loadTemplate,
  builtinSplash: fetchBuiltinSplash,
  shell: fetchShell,
  minify: terserMinifier,
})
