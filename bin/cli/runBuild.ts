// `zarvok build`: the editor's own build pipeline, reading the project through a file-system backend,
// printing the build log and writing the archive. Loaded only when the command is a build.
import path from 'node:path'
import { createBuildManager } from '../../editor/src/build/buildPipeline'
import type { BuildPieces, BuildServices } from '../../editor/src/build/buildServices'
import { logLine } from '../../editor/src/build/buildLogFormat'
import { terserMinifier } from '../../editor/src/build/minifier'
import { loadTemplate } from '../../editor/src/build/templateSource'
import { archiveFileName } from '../../editor/src/build/buildNames'
import type { BuildCommand } from './cliArgs'
import { NodeProjectBackend } from './nodeProjectBackend'
import { streamingZipWriter } from './streamingZipWriter'
import { diskShellSource, diskSplashSource, findHome } from './nodeSources'
import { withIndexInMemory } from './inMemoryIndex'
import { checkBeforeBuild } from './runCheck'
import type { CliIo } from './runCli'

export async function runBuild(args: BuildCommand, pieces: BuildPieces & Partial<BuildServices>, io: CliIo): Promise<number> {
  const opened = new NodeProjectBackend()
  if (!(await opened.openProject(path.resolve(io.cwd, args.folder)))) {
    io.err(`zarvok: "${args.folder}" is not a folder`)
    return 2
  }
  if ((await opened.stat(['project.json']))?.kind !== 'file') {
    io.err(`zarvok: "${args.folder}" is not a Zarvok project (no project.json)`)
    return 2
  }
  if (!(await checkBeforeBuild(opened, args.force, io))) return 1
  // The editor rebuilds a missing asset index when it opens the project; the build does the same,
  // in memory only, so that building never writes into the project.
  let backend: NodeProjectBackend = opened
  if (!(await opened.stat(['file-metas.json']))) {
    io.err('zarvok: warning: file-metas.json is missing; building with an index rebuilt from the assets folder (not saved)')
    backend = await withIndexInMemory(opened)
  }
  // an unreadable project.json names the game after its folder; the build reports what is wrong with it
  const settings = await backend.readFile<Record<string, unknown>>(['project.json']).catch(() => null)
  const projectName =
    typeof settings?.name === 'string' && settings.name.trim() !== '' ? settings.name : (backend.folderName() ?? 'project')
  const home = findHome()
  const manager = createBuildManager({
    loadTemplate,
    builtinSplash: diskSplashSource(home),
    shell: diskShellSource(home),
    minify: terserMinifier,
    ...pieces,
  })
  const out = path.resolve(io.cwd, args.out ?? archiveFileName(projectName))
  const writer = streamingZipWriter({
    destination: out,
    diskPath: (p) => {
      const file = backend.diskPath(p)
      if (file === null) throw new Error(`"${p.join('/')}" is not a path inside the project`)
      return file
    },
  })
  const result = await manager.buildArchive(
    {
      targetId: args.target,
      backend,
      projectName,
      previewMode: args.dev,
      startSceneOverride: args.startScene,
      onLog: (entry) => (entry.level === 'error' || entry.level === 'warn' ? io.err : io.out)(logLine(entry)),
    },
    writer,
  )
  if (!result.ok) return 1
  io.out(`Wrote ${out}`)
  return 0
}
