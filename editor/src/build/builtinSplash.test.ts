import { describe, expect, test } from 'vitest'
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import { unpackSplashArchive } from './builtinSplash'

const archive = () => new Uint8Array(fs.readFileSync('static/splash-screens/zarvok.zip'))

describe('the built-in "zarvok" splash archive', () => {
  test('is packed from the current splash-screens/ sources', () => {
    expect(() => execFileSync('node', ['scripts/pack-splash-screens.mjs', '--check'], { stdio: 'pipe' })).not.toThrow()
  })

  test('holds one scene named for its built-in scene name, and every picture the scene shows', async () => {
    const splash = (await unpackSplashArchive(archive(), 'zarvok'))!
    expect(splash.scene).toMatchObject({ name: 'zarvok_splash.zvsc', relativePath: 'scenes/zarvok_splash.zvsc', kind: 'scene' })
    const document = JSON.parse(new TextDecoder().decode(splash.scene.bytes))
    const sources: string[] = []
    const walk = (node: { props?: { src?: string }; children?: unknown[] }) => {
      if (node.props?.src) sources.push(node.props.src)
      for (const c of node.children ?? []) walk(c as typeof node)
    }
    walk(document.root)
    expect(sources.length).toBeGreaterThan(0)
    const gamePaths = splash.assets.map((a) => `assets/${a.relativePath}`)
    for (const src of sources) expect(gamePaths).toContain(src)
    expect(splash.assets.map((a) => a.kind)).toEqual(['image'])
  })
})
