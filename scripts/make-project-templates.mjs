// Writes the project-template archives served with the editor (static/templates/*.zip). Run it after
// changing a template: `node scripts/make-project-templates.mjs`. The output is byte-for-byte the same
// on every run (fixed entry dates), so the committed archives only change when their content does.
import JSZip from 'jszip'
import fs from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const repoRoot = fileURLToPath(new URL('..', import.meta.url))
const outDir = path.join(repoRoot, 'static', 'templates')
const FIXED_DATE = new Date(Date.UTC(2026, 0, 1, 0, 0, 0))

const CONTENT_WARNINGS = [
  'contentWarnings.matureThemes',
  'contentWarnings.sexual.sexualThemes',
  'contentWarnings.sexual.nudity',
  'contentWarnings.sexual.explicitSexualContent',
  'contentWarnings.drugs.alcoholUse',
  'contentWarnings.drugs.drugUse',
  'contentWarnings.violence.strongLanguage',
  'contentWarnings.violence.graphicViolence',
  'contentWarnings.violence.physicalAbuse',
  'contentWarnings.violence.sexualAssaultReferences',
  'contentWarnings.violence.stalking',
  'contentWarnings.horror.generalHorror',
  'contentWarnings.horror.psychologicalHorror',
  'contentWarnings.horror.bodyHorror',
  'contentWarnings.horror.disturbingImagery',
  'contentWarnings.horror.bloodAndGore',
  'contentWarnings.superNatural.supernaturalReferences',
  'contentWarnings.mentalHealth.selfHarmReferences',
  'contentWarnings.mentalHealth.suicideReferences',
]

// Every project setting at its default. No `created`: a new project takes its own creation time.
function blankProjectJson(name) {
  return {
    name,
    id: '',
    'project.icon': '',
    'project.author': '',
    'project.version': '1.0.0',
    'project.zarvokVersion': '0.8.5',
    'project.description': '',
    'project.website': '',
    'project.contactEmail': '',
    'project.credits': '',
    'project.tags': '',
    'project.generativeAIUsed': false,
    ...Object.fromEntries(CONTENT_WARNINGS.map((key) => [key, false])),
    'story.textSpeed': 30,
    'story.autoLinkType': 'link',
    'nodeEditor.ctrlEnterString': '\n[AwaitClick()]`\n',
    'nodeEditor.shiftEnterString': '\n[AwaitClickClear()]`\n',
    'display.width': 1280,
    'display.height': 720,
    'display.backgroundColor': '#000000',
    'build.startScene': '',
    'build.splashScreens': [],
    'build.buildType': 'prod',
    'build.minify': true,
    'build.compressImages': true,
    'build.imageQuality': 85,
    'build.autoIncreasedVersion': true,
    'build.previousBuildNumber': [0, 0, 0],
    'build.buildSuffix': '',
    'modules.narrative': true,
    'modules.3d': false,
    'modules.visualScripting': false,
    'modules.spine': false,
  }
}

const DEFAULT_STYLES = [
  { key: 'base', description: 'The style of all text.', css: [] },
  { key: 'link', description: 'The style of linked text.', css: ['color: #c32849', 'font-weight: bold', 'cursor:pointer;'] },
]

const FIRST_CHAPTER = {
  name: 'First chapter',
  description: '',
  nodes: [
    {
      id: 'start',
      x: 9.28125,
      y: -19.375,
      isStartNode: true,
      content: 'This is the beginning',
      brokenLinks: [],
      connections: [],
    },
  ],
  id: '',
  tags: [],
}

const CHAPTER_PATH = 'assets/chapters/first_chapter.zvcp'
const FILE_METAS = {
  version: 1,
  assets: {
    '6c0f4b7e-2d1a-4f0e-9b53-8a1d2e7c4f90': { path: CHAPTER_PATH, type: 'chapter', copyToBuild: true, props: {} },
  },
}

const STANDARD_FOLDERS = [
  'assets/',
  'assets/scenes/',
  'assets/characters/',
  'assets/images/',
  'assets/chapters/',
  'assets/audio/',
  'assets/audio/sfx/',
  'assets/audio/music/',
  'assets/audio/ambient/',
  'assets/audio/voice/',
]

const json = (value) => JSON.stringify(value, null, 2)

function blankProjectFiles(name) {
  return {
    'project.json': json(blankProjectJson(name)),
    'styles.json': json(DEFAULT_STYLES),
    // The older home of the default styles; kept in the archive, read by nothing.
    'styles.zvsc': json(DEFAULT_STYLES),
    'file-metas.json': json(FILE_METAS),
    [CHAPTER_PATH]: json(FIRST_CHAPTER),
  }
}

// The narrative and full templates hold the blank project's files until their own content exists.
const TEMPLATES = {
  blank: blankProjectFiles('Blank Project'),
  basic_narrative: blankProjectFiles('Basic Narrative'),
  basic_template: blankProjectFiles('Basic Template'),
}

async function writeArchive(id, files) {
  const zip = new JSZip()
  for (const folder of STANDARD_FOLDERS) zip.folder(folder.slice(0, -1))
  for (const [name, text] of Object.entries(files)) zip.file(name, text, { date: FIXED_DATE })
  for (const entry of Object.values(zip.files)) entry.date = FIXED_DATE
  const bytes = await zip.generateAsync({ type: 'nodebuffer', compression: 'DEFLATE', compressionOptions: { level: 6 } })
  fs.mkdirSync(outDir, { recursive: true })
  const file = path.join(outDir, `${id}.zip`)
  fs.writeFileSync(file, bytes)
  console.log(`${path.relative(repoRoot, file)}: ${Object.keys(files).length} files, ${bytes.length} bytes`)
}

for (const [id, files] of Object.entries(TEMPLATES)) await writeArchive(id, files)
