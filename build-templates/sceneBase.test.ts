import { describe, expect, test } from 'vitest'
import { createRuntimeSandbox } from './testing/runtimeSandbox'

function runtime() {
  const s = createRuntimeSandbox()
  s.load('store.js', 'sceneBase.js')
  return s
}

// A mounted scene with one animator (clips intro and loop) and one plain named node.
function mountedAnimator(s: ReturnType<typeof runtime>, clips: Record<string, unknown>) {
  s.run(`
    var fired = [];
    var scene = Object.assign(Object.create(window.scenes.sceneBase), {});
    var root = document.createElement("div");
    root.className = "demo-container";
    var anim = document.createElement("div");
    anim.className = "scene-anm-1";
    anim.dataset.animator = "true";
    anim.dataset.animatorClips = JSON.stringify({ intro: "ancl-a", loop: "ancl-b" });
    anim.dataset.animatorDefaultClip = "ancl-a";
    anim.__zvanimEvents = ${JSON.stringify(clips)};
    Object.keys(anim.__zvanimEvents).forEach(function (id) {
      anim.__zvanimEvents[id].markers.forEach(function (m) {
        m.fire = function () { fired.push(id + "@" + m.time); };
      });
    });
    var box = document.createElement("div");
    box.className = "scene-box-1 zv-hidden";
    root.appendChild(anim);
    root.appendChild(box);
    document.body.appendChild(root);
    scene.dom = { root: root, anm_1: anim, box_1: box };
    scene._setupDomHelpers();
  `)
}

describe('animator marker timer', () => {
  test('a marker at half of a 1000 ms clip with 3 iterations fires exactly three times', () => {
    const s = runtime()
    mountedAnimator(s, { 'ancl-a': { durationMs: 1000, iterationCount: 3, markers: [{ time: 0.5 }] } })
    s.run('anim.play()')
    const times: number[] = []
    for (let t = 0; t < 5000; t += 100) {
      const before = s.run<number>('fired.length')
      s.frame(100)
      if (s.run<number>('fired.length') > before) times.push(t + 100)
    }
    expect(times).toEqual([500, 1500, 2500])
  })

  test('a marker at the end fires at the end of every cycle, also when a frame spans several cycles', () => {
    const s = runtime()
    mountedAnimator(s, { 'ancl-b': { durationMs: 100, iterationCount: 'infinite', markers: [{ time: 1 }, { time: 0 }] } })
    s.run('anim.play("loop")')
    s.frame(100) // exactly one cycle
    expect(s.run<string[]>('fired')).toEqual(['ancl-b@1'])
    s.frame(350) // through the ends of cycles 2, 3 and 4
    // a marker at time 0 never fires: each cycle's range is open at its start
    expect(s.run<string[]>('fired')).toEqual(['ancl-b@1', 'ancl-b@1', 'ancl-b@1', 'ancl-b@1'])
  })

  test('pause holds the timer and resume continues from where it stopped', () => {
    const s = runtime()
    mountedAnimator(s, { 'ancl-a': { durationMs: 1000, iterationCount: 1, markers: [{ time: 0.5 }] } })
    s.run('anim.play("intro")')
    s.frame(400)
    s.run('anim.pause()')
    expect(s.run('anim.style.getPropertyValue("--zvanim-play-state")')).toBe('paused')
    s.frame(2000)
    expect(s.run('fired')).toEqual([])
    s.run('anim.resume()')
    s.frame(50)
    expect(s.run('fired')).toEqual([])
    s.frame(100)
    expect(s.run('fired')).toEqual(['ancl-a@0.5'])
    // a finished clip does not fire again on pause and resume
    s.frame(1000)
    s.run('anim.pause(); anim.resume();')
    s.frame(1000)
    expect(s.run('fired')).toEqual(['ancl-a@0.5'])
  })

  test('clip keys: names, then ids, then the default clip; one playing class at a time', () => {
    const s = runtime()
    mountedAnimator(s, { 'ancl-a': { durationMs: 1000, iterationCount: 1, markers: [{ time: 0.5 }] } })
    const playing = () => s.run<string>('anim.className').split(' ').filter((c) => c.includes('--playing-'))
    s.run('anim.play()')
    expect(playing()).toEqual(['scene-anm-1--playing-ancl-a'])
    s.run('anim.play("loop")')
    expect(playing()).toEqual(['scene-anm-1--playing-ancl-b'])
    s.run('anim.play("ancl-x")')
    expect(playing()).toEqual(['scene-anm-1--playing-ancl-x'])
    s.run('anim.stop()')
    expect(playing()).toEqual([])
    s.frame(2000)
    expect(s.run('fired')).toEqual([])
    s.run('anim.restart("intro")')
    expect(playing()).toEqual(['scene-anm-1--playing-ancl-a'])
    s.run('box.setState("open")')
    expect(s.run('box.getState()')).toBe('open')
  })

  test('setState removes the playing class, and an empty state clears the state with an error', async () => {
    const s = runtime()
    mountedAnimator(s, {})
    s.run('anim.play()')
    await s.run<Promise<void>>('anim.setState("big")')
    expect(s.run('anim.className')).toBe('scene-anm-1 scene-anm-1--big')
    await s.run<Promise<void>>('anim.setState("")')
    expect(s.run('anim.getState()')).toBeNull()
    expect(s.consoleText('error').join()).toContain('Invalid state:  on scene-anm-1')
  })
})

describe('element helpers', () => {
  test('visibility helpers, and the root gets no state helpers', () => {
    const s = runtime()
    mountedAnimator(s, {})
    expect(s.run('box.isHidden()')).toBe(true)
    s.run('box.show()')
    expect(s.run('box.isHidden()')).toBe(false)
    s.run('box.toggleVisibility()')
    expect(s.run('box.className')).toBe('scene-box-1 zv-hidden')
    expect(s.run('typeof root.hide')).toBe('function')
    expect(s.run('typeof root.setState')).toBe('undefined')
    expect(s.run('typeof box.play')).toBe('undefined')
  })

  test('disableEvents keeps clicks on the element and its descendants from every handler', () => {
    const s = runtime()
    mountedAnimator(s, {})
    s.run(`
      var clicks = 0;
      var child = document.createElement("span");
      box.appendChild(child);
      box.addEventListener("click", function () { clicks++; });
      child.addEventListener("click", function () { clicks++; });
      box.disableEvents();
      box.click(); child.click();
    `)
    expect(s.run('clicks')).toBe(0)
    expect(s.run('box.getAttribute("data-hover-disabled")')).toBe('true')
    expect(s.run('box.style.pointerEvents')).toBe('none')
    s.run('box.enableEvents(); child.click();')
    expect(s.run('clicks')).toBe(2)
    expect(s.run('box.hasAttribute("data-hover-disabled")')).toBe(false)
  })
})

describe('scene prototype', () => {
  test('local variables: defaults, undefined values, and no sharing through the prototype', () => {
    const s = runtime()
    s.run(`
      var a = Object.create(window.scenes.sceneBase);
      var b = Object.create(window.scenes.sceneBase);
      var c = Object.assign(Object.create(window.scenes.sceneBase), { vars: { hp: 3, none: undefined } });
      a.setLocalVar("x", 1);
    `)
    expect(s.run('a.getLocalVar("x")')).toBe(1)
    expect(s.run('b.getLocalVar("x")')).toBeNull()
    expect(s.run('b.getLocalVar("x", 7)')).toBe(7)
    expect(s.run('c.getLocalVar("hp", 0)')).toBe(3)
    expect(s.run('c.getLocalVar("none", 5)')).toBeUndefined()
    expect(s.run('c.getLocalVar("toString", 5)')).toBe(5)
  })

  test('startAttachedScenes: own onEnter, then the sub-scenes in order, then own onStart', () => {
    const s = runtime()
    s.run(`
      var order = [];
      function scene(name, subs) {
        return Object.assign(Object.create(window.scenes.sceneBase), {
          attachedScenes: subs,
          onEnter: function () { order.push(name + ".enter"); },
          onStart: function () { order.push(name + ".start"); },
        });
      }
      var quiet = Object.assign(Object.create(window.scenes.sceneBase), { attachedScenes: [] });
      scene("parent", [scene("a", [scene("a1", [])]), quiet, scene("b", [])]).startAttachedScenes();
    `)
    expect(s.run('order')).toEqual([
      'parent.enter',
      'a.enter',
      'a1.enter',
      'a1.start',
      'a.start',
      'b.enter',
      'b.start',
      'parent.start',
    ])
  })
})
