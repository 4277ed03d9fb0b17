import { describe, expect, test } from 'vitest'
import { createRuntimeSandbox } from './testing/runtimeSandbox'

function boot(width: number, height: number, tokens: Record<string, string> = {}) {
  const s = createRuntimeSandbox({
    width,
    height,
    tokens: { DISPLAY_WIDTH: '1000', DISPLAY_HEIGHT: '500', ...tokens },
    html: '<div id="game"><div id="app"><div id="scene-container"></div></div><div id="fade-overlay"></div></div>',
  })
  s.run('var started = 0; var SceneManager = { ShowNextStartScene: function () { started++; } };')
  s.load('main.js')
  return s
}

describe('stage scaling', () => {
  // stage 1000 x 500 (2:1)
  test.each([
    // window w, h -> scale, left, top
    [2000, 500, 1, 500, 0], // twice as wide as the stage's ratio: full height, equal bars left and right
    [1000, 1000, 1, 0, 250], // taller: full width, bars above and below
    [500, 250, 0.5, 0, 0], // exact ratio, scaled down
    [3000, 1500, 3, 0, 0], // scaled up
    [1200, 500, 1, 100, 0],
  ])('window %i x %i', (w, h, scale, left, top) => {
    const s = boot(w, h)
    const style = s.document.getElementById('game')!.style
    expect(style.transform).toBe(`scale(${scale})`)
    expect(style.left).toBe(`${left}px`)
    expect(style.top).toBe(`${top}px`)
    expect(style.transformOrigin).toBe('top left')
  })

  test('the stage follows window resizes', () => {
    const s = boot(1000, 500)
    s.window.happyDOM.setWindowSize({ width: 1000, height: 1000 })
    s.window.dispatchEvent(new s.window.Event('resize'))
    expect(s.document.getElementById('game')!.style.top).toBe('250px')
  })
})

describe('boot', () => {
  test('versions come from the project, and the start sequence begins once', () => {
    const s = boot(1000, 500, { APP_VERSION: '2.0.1 "beta"', ZARVOK_VERSION: '' })
    expect(s.run('appVersion')).toBe('2.0.1 "beta"')
    expect(s.run('zarvokVersion')).toBe('unknown')
    expect(s.run('started')).toBe(1)
  })

  test('utilities: invoke runs later, delay settles after its time', async () => {
    const s = boot(1000, 500)
    s.run('var ran = false; invoke(function () { ran = true; });')
    expect(s.run('ran')).toBe(false)
    await s.run<Promise<void>>('delay(5)')
    expect(s.run('ran')).toBe(true)
  })
})
