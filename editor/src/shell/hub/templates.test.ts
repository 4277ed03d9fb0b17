import { describe, expect, test } from 'vitest'
import fs from 'node:fs'
import JSZip from 'jszip'
import { PROJECT_TEMPLATES } from './templates'

async function archive(id: string) {
  return JSZip.loadAsync(fs.readFileSync(`static/templates/${id}.zip`))
}

async function json(zip: JSZip, name: string) {
  return JSON.parse(await zip.file(name)!.async('string'))
}

describe('the blank project template archive', () => {
  test('holds a project folder at its root with the default settings, styles, index and chapter', async () => {
    const zip = await archive('blank')
    const files = Object.values(zip.files).filter((f) => !f.dir).map((f) => f.name).sort()
    expect(files).toEqual(['assets/chapters/first_chapter.zvcp', 'file-metas.json', 'project.json', 'styles.json', 'styles.zvsc'])

    const project = await json(zip, 'project.json')
    expect(project).toMatchObject({
      name: 'Blank Project',
      'story.autoLinkType': 'link',
      'story.textSpeed': 30,
      'display.width': 1280,
      'display.height': 720,
      'display.backgroundColor': '#000000',
      'build.buildType': 'prod',
      'build.minify': true,
      'modules.narrative': true,
      'modules.3d': false,
    })
    const warnings = Object.entries(project).filter(([k]) => k.startsWith('contentWarnings.'))
    expect(warnings).toHaveLength(19)
    expect(warnings.every(([, v]) => v === false)).toBe(true)
    // A project made from the template takes its own creation time.
    expect(project).not.toHaveProperty('created')

    expect(await json(zip, 'styles.json')).toEqual([
      { key: 'base', description: 'The style of all text.', css: [] },
      { key: 'link', description: 'The style of linked text.', css: ['color: #c32849', 'font-weight: bold', 'cursor:pointer;'] },
    ])

    const metas = await json(zip, 'file-metas.json')
    expect(metas.version).toBe(1)
    expect(Object.values(metas.assets)).toEqual([
      { path: 'assets/chapters/first_chapter.zvcp', type: 'chapter', copyToBuild: true, props: {} },
    ])

    const chapter = await json(zip, 'assets/chapters/first_chapter.zvcp')
    expect(chapter).toMatchObject({ name: 'First chapter', id: '', description: '', tags: [] })
    expect(chapter.nodes).toEqual([
      { id: 'start', x: 9.28125, y: -19.375, isStartNode: true, content: 'This is the beginning', brokenLinks: [], connections: [] },
    ])
  })

  test('every listed template has an archive with a project.json and assets, and a picture', async () => {
    for (const template of PROJECT_TEMPLATES) {
      const zip = await archive(template.id)
      expect(zip.file('project.json')).not.toBeNull()
      expect(Object.keys(zip.files).some((n) => n.startsWith('assets/'))).toBe(true)
      expect(fs.existsSync(`static/templates/${template.picture}`)).toBe(true)
    }
  })
})
