import { describe, expect, test } from 'vitest'
import { createRuntimeSandbox } from './testing/runtimeSandbox'

// A stage of 1280 × 720 layout pixels shown at half size, an image at (100, 50) in it, and zones
// laid out by hand: the sandbox has no layout, so offsets, the stage's rendered size and the
// elements under a point are given here.
function stage(zones: { id: string; acceptGroups?: string; highlightOnHover?: boolean; x: number; y: number }[]) {
  const s = createRuntimeSandbox()
  s.load('dragDropManager.js')
  s.run(`
    var drops = [];
    var stage = document.createElement("div");
    document.body.appendChild(stage);
    Object.defineProperty(stage, "offsetWidth", { value: 1280 });
    Object.defineProperty(stage, "offsetHeight", { value: 720 });
    stage.getBoundingClientRect = function () { return { left: 0, top: 0, width: 640, height: 360 }; };
    var img = document.createElement("img");
    img.style.position = "absolute";
    img.style.zIndex = "3";
    var badge = document.createElement("span");
    img.appendChild(badge);
    stage.appendChild(img);
    Object.defineProperty(img, "offsetParent", { value: stage });
    Object.defineProperty(img, "offsetLeft", { value: 100 });
    Object.defineProperty(img, "offsetTop", { value: 50 });
    var zoneAreas = [];
    // topmost first: the dragged image and its badge, then the zone under the point, then the stage
    document.elementsFromPoint = function (x, y) {
      var hit = zoneAreas.filter(function (z) { return x >= z.x && x < z.x + 50 && y >= z.y && y < z.y + 50; });
      return [badge, img].concat(hit.map(function (z) { return z.inner; }), [stage, document.body]);
    };
  `)
  for (const z of zones) {
    s.run(`
      (function () {
        var zone = document.createElement("div");
        var inner = document.createElement("p"); // a child of the zone is what the pointer hits
        zone.appendChild(inner);
        stage.appendChild(zone);
        zoneAreas.push({ x: ${z.x}, y: ${z.y}, inner: inner });
        window[${JSON.stringify(z.id)}] = zone;
        DragDropManager.registerDropZone(zone, {
          acceptGroups: ${JSON.stringify(z.acceptGroups ?? '')},
          highlightOnHover: ${z.highlightOnHover === undefined ? 'undefined' : z.highlightOnHover},
          onDrop: function (record) { drops.push([${JSON.stringify(z.id)}, record.dragGroup, record.el === img, record.zoneEl === zone]); },
        });
      })();
    `)
  }
  const pointer = (type: string, x: number, y: number, button = 0, pointerId = 1) =>
    s.run(`img`, 'x').dispatchEvent(new s.window.PointerEvent(type, { clientX: x, clientY: y, button, pointerId, bubbles: true, cancelable: true }))
  return {
    s,
    pointer,
    /** Presses at (10, 10), moves to (x, y) and releases there. */
    drag(x: number, y: number) {
      pointer('pointerdown', 10, 10)
      pointer('pointermove', x, y)
      pointer('pointerup', x, y)
    },
    position: () => [s.run<string>('img.style.left'), s.run<string>('img.style.top')],
    drops: () => s.run<unknown[]>('drops.splice(0)'),
  }
}

describe('drop zones', () => {
  test.each([
    ['key, coin', 'key', true],
    ['key, coin', 'coin', true],
    ['key, coin', '', false],
    ['key, coin', 'Key', false],
    ['', 'key', true],
    [' , ,', '', true],
    ['gem', 'gems', false],
  ])('a zone accepting %j takes the group %j: %s', (acceptGroups, group, accepted) => {
    const t = stage([{ id: 'zone', acceptGroups, x: 300, y: 300 }])
    t.s.run(`DragDropManager.registerDraggable(img, { dragGroup: ${JSON.stringify(group)} })`)
    t.drag(310, 310)
    expect(t.drops()).toEqual(accepted ? [['zone', group, true, true]] : [])
  })

  test('the hover class follows the accepting zone under the pointer, only on zones that highlight, and is gone on release', () => {
    const t = stage([
      { id: 'lit', acceptGroups: 'key', x: 300, y: 300 },
      { id: 'plain', acceptGroups: 'key', highlightOnHover: false, x: 400, y: 300 },
      { id: 'other', acceptGroups: 'coin', x: 500, y: 300 },
    ])
    const hover = () =>
      t.s.run<string[]>('["lit", "plain", "other"].filter(function (id) { return window[id].classList.contains("zv-dragdrop-hover"); })')
    t.s.run('DragDropManager.registerDraggable(img, { dragGroup: "key" })')
    expect(t.s.run('lit.dataset.dropzone')).toBe('true')
    t.pointer('pointerdown', 10, 10)
    t.pointer('pointermove', 310, 310)
    expect(hover()).toEqual(['lit'])
    t.pointer('pointermove', 410, 310)
    expect(hover()).toEqual([])
    t.pointer('pointermove', 510, 310) // a zone that refuses the group is no target
    t.pointer('pointermove', 320, 320)
    expect(hover()).toEqual(['lit'])
    t.pointer('pointerup', 320, 320)
    expect(hover()).toEqual([])
    expect(t.drops()).toEqual([['lit', 'key', true, true]])
  })
})

describe('dragging', () => {
  test('on a half-size stage the image follows the pointer, sits on top while dragged, and stays where it was dropped', () => {
    const t = stage([{ id: 'zone', x: 300, y: 300 }])
    t.s.run('DragDropManager.registerDraggable(img, { dragGroup: "key" })')
    expect(t.s.run('img.style.touchAction')).toBe('none')
    expect(t.s.run('img.draggable')).toBe(false)
    t.pointer('pointerdown', 10, 10)
    expect(t.s.run('img.style.zIndex')).toBe('9999')
    t.pointer('pointermove', 60, 30) // 50 and 20 screen pixels are 100 and 40 stage pixels
    expect(t.position()).toEqual(['200px', '90px'])
    t.pointer('pointermove', 310, 310)
    t.pointer('pointerup', 310, 310)
    expect(t.s.run('img.style.zIndex')).toBe('3')
    expect(t.position()).toEqual(['700px', '650px'])
    expect(t.drops()).toEqual([['zone', 'key', true, true]])
  })

  test('released over no accepting zone it returns to its start, unless told to stay; a cancelled gesture drops nothing', () => {
    const t = stage([{ id: 'zone', acceptGroups: 'coin', x: 300, y: 300 }])
    t.s.run('DragDropManager.registerDraggable(img, { dragGroup: "key" })')
    t.drag(310, 310)
    expect(t.position()).toEqual(['100px', '50px'])

    t.s.run('DragDropManager.registerDraggable(img, { dragGroup: "coin" })')
    t.pointer('pointerdown', 10, 10)
    t.pointer('pointermove', 310, 310)
    t.pointer('pointercancel', 310, 310)
    expect(t.position()).toEqual(['100px', '50px'])
    expect(t.drops()).toEqual([])

    t.s.run('DragDropManager.registerDraggable(img, { dragGroup: "key", dragReturnOnInvalidDrop: false })')
    t.drag(110, 10)
    expect(t.position()).toEqual(['300px', '50px'])
    expect(t.drops()).toEqual([]) // registering again did not add a second set of listeners
  })

  test('only the primary button of the pointer that began the drag moves the image', () => {
    const t = stage([{ id: 'zone', x: 300, y: 300 }])
    t.s.run('DragDropManager.registerDraggable(img, {})')
    t.pointer('pointerdown', 10, 10, 2)
    t.pointer('pointermove', 310, 310, 2)
    t.pointer('pointerup', 310, 310, 2)
    expect(t.position()).toEqual(['', ''])
    expect(t.drops()).toEqual([])

    t.pointer('pointerdown', 10, 10, 0, 1)
    t.pointer('pointermove', 310, 310, 0, 2)
    t.pointer('pointerup', 310, 310, 0, 2)
    expect(t.position()).toEqual(['', ''])
    t.pointer('pointermove', 310, 310, 0, 1)
    t.pointer('pointerup', 310, 310, 0, 1)
    expect(t.drops()).toEqual([['zone', '', true, true]])
  })
})
