#!/usr/bin/env node
// Writes project-templates/<id>/ from the TypeScript definitions in project-templates/source/, then
// packs the template archives again (scripts/make-project-templates.mjs). The definitions use the
// editor's own scene and chapter code, loaded through Vite (it resolves the editor's import aliases
// and the runtime files it imports as text).
import { runnerImport } from 'vite'
import { fileURLToPath } from 'node:url'

const root = fileURLToPath(new URL('..', import.meta.url))
const { module } = await runnerImport(`${root}project-templates/source/generateTemplates.ts`, {
  configFile: false,
  root,
  logLevel: 'warn',
  resolve: { alias: { '@': `${root}editor/src`, '@runtime': `${root}build-templates` } },
})
for (const id of module.generateTemplates()) console.log(`project-templates/${id}/ written`)
await import('./make-project-templates.mjs')
