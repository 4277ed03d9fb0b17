// Small project archives for pressing Play in the real editor: project.json, the asset index and
// scene documents, as the hub imports them.
import JSZip from 'jszip'

export interface SceneFixture {
  /** file base name, e.g. "Title" for assets/scenes/Title.zvsc */
  name: string
  script?: string
  subScene?: boolean
  bgColor?: string
}

function sceneDocument(scene: SceneFixture): string {
  const props: Record<string, unknown> = { bgColor: scene.bgColor ?? '#1d2b53' }
  if (scene.script !== undefined) props.script = scene.script
  if (scene.subScene) props.subScene = true
  return JSON.stringify(
    {
      version: 1,
      name: scene.name,
      description: '',
      refImage: { path: '' },
      root: { name: scene.name, id: '__root__', type: 'container', x: 0, y: 0, w: 640, h: 360, props, children: [] },
    },
    null,
    2,
  )
}

/** A ".zarvok" archive of a project with these scenes; `startScene` is a scene base name or "". */
export async function previewProjectArchive(name: string, scenes: SceneFixture[], startScene: string): Promise<Buffer> {
  const zip = new JSZip()
  zip.file(
    'project.json',
    JSON.stringify(
      {
        name,
        'display.width': 640,
        'display.height': 360,
        'build.startScene': startScene,
        'build.splashScreens': [],
        'modules.narrative': false,
      },
      null,
      2,
    ),
  )
  const assets: Record<string, unknown> = {}
  scenes.forEach((scene, i) => {
    const path = `assets/scenes/${scene.name}.zvsc`
    zip.file(path, sceneDocument(scene))
    assets[`scene-${i}`] = { path, type: 'scene', copyToBuild: true, props: scene.subScene ? { subScene: true } : {} }
  })
  zip.file('file-metas.json', JSON.stringify({ version: 1, assets }, null, 2))
  zip.file('styles.json', '[]')
  zip.file('variables.json', '{}')
  return Buffer.from(await zip.generateAsync({ type: 'uint8array' }))
}
