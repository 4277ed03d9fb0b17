// Frame time of the game's 3D player on a scene of 200 meshes and 4 lights, against an empty
// three.js scene drawn by a bare renderer of the same size, in the same headless Chromium (software
// WebGL unless the machine offers better; the renderer string is printed). A frame is one render
// followed by a one-pixel read, which waits for the drawing to finish, so the figure is the cost of
// drawing rather than the display's refresh interval.
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { launchChromium, repoRoot } from '../../tests/e2e/support/browser'
import { serveFolder } from '../../tests/e2e/support/staticServer'

const FRAMES = 120
const WARM_UP = 15

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zarvok-bench-3d-'))
const copy = (from: string, to: string) => {
  fs.mkdirSync(path.dirname(path.join(dir, to)), { recursive: true })
  fs.copyFileSync(path.join(repoRoot, from), path.join(dir, to))
}
// The game's own layout (see the build's runtime file table).
copy('node_modules/three/build/three.module.js', 'vendor/three/three.module.js')
for (const f of ['loaders/GLTFLoader.js', 'utils/BufferGeometryUtils.js', 'utils/SkeletonUtils.js'])
  copy(`node_modules/three/examples/jsm/${f}`, `vendor/three/examples/jsm/${f}`)
copy('build-templates/managers/zv3dPlayer.js', 'managers/zv3dPlayer.js')
copy('build-templates/managers/zv3dScene.js', 'managers/zv3dScene.js')
copy('build-templates/managers/zv3dDefaults.js', 'managers/zv3dDefaults.js')
fs.writeFileSync(
  path.join(dir, 'index.html'),
  `<!DOCTYPE html><html><body style="margin:0">
<canvas id="full" style="width:640px;height:360px"></canvas><canvas id="empty" style="width:640px;height:360px"></canvas>
<script type="importmap">{"imports":{"three":"./vendor/three/three.module.js","three/addons/":"./vendor/three/examples/jsm/"}}</script>
<script type="module">
import * as THREE from "three";
import { Zv3dPlayer } from "./managers/zv3dPlayer.js";
const node = (id, type, x, y, z, props) => ({ id, name: id, type, visible: true, x, y, z, rotationX: 0, rotationY: 0, rotationZ: 0, scaleX: 1, scaleY: 1, scaleZ: 1, props, children: [] });
const shapes = ["cube", "sphere", "cylinder", "plane"];
const meshes = [];
for (let i = 0; i < 200; i++) meshes.push(node("m" + i, "mesh", (i % 20) - 10, Math.floor(i / 20) - 5, -(i % 7), { shape: shapes[i % 4], color: "#" + ((i * 2654435761) >>> 8 & 0xffffff).toString(16).padStart(6, "0") }));
const lights = [
  node("p1", "light_point", 4, 4, 4, { intensity: 20 }), node("p2", "light_point", -4, 2, 3, { intensity: 20, color: "#ffccaa" }),
  node("d1", "light_directional", 3, 5, 2, {}), node("d2", "light_directional", -3, 5, -2, { intensity: 0.5 }),
];
const camera = node("cam", "camera", 0, 0, 18, { isDefault: true });
const root = { ...node("__root__", "group", 0, 0, 0, {}), children: [...meshes, ...lights, camera] };

async function time(render, gl) {
  const px = new Uint8Array(4);
  const frame = () => { render(); gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px); };
  for (let i = 0; i < ${WARM_UP}; i++) frame();
  const times = [];
  for (let i = 0; i < ${FRAMES}; i++) { const t = performance.now(); frame(); times.push(performance.now() - t); }
  return times.sort((a, b) => a - b);
}

const player = new Zv3dPlayer(document.getElementById("full"));
await player.mount(root);
cancelAnimationFrame(player.frame); // timed frames only
const full = await time(() => player.renderer.render(player.scene, player.camera), player.renderer.getContext());

const bare = new THREE.WebGLRenderer({ canvas: document.getElementById("empty"), antialias: true, alpha: true });
bare.setPixelRatio(player.renderer.getPixelRatio());
bare.setSize(640, 360, false);
const emptyScene = new THREE.Scene();
const emptyCamera = new THREE.PerspectiveCamera(50, 640 / 360, 0.1, 1000);
const empty = await time(() => bare.render(emptyScene, emptyCamera), bare.getContext());

const gl = player.renderer.getContext();
const info = gl.getExtension("WEBGL_debug_renderer_info");
window.__result = {
  renderer: info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER),
  drawCalls: player.renderer.info.render.calls,
  full, empty,
};
</script></body></html>`,
)

const server = await serveFolder(dir)
const browser = await launchChromium()
try {
  const page = await browser.newPage({ viewport: { width: 1300, height: 400 } })
  const errors: string[] = []
  page.on("pageerror", (e) => errors.push(String(e)))
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()) })
  page.on("response", (r) => { if (r.status() >= 400) errors.push(`${r.status()} ${r.url()}`) })
  await page.goto(new URL("index.html", server.url).href, { waitUntil: "commit" })
  await page.waitForFunction(() => (window as unknown as { __result?: unknown }).__result || null, null, { timeout: 300_000, polling: 1000 }).catch((e) => { throw new Error(`${e}\n${errors.join("\n")}`) })
  if (errors.length) throw new Error(errors.join('\n'))
  const r = (await page.evaluate(() => (window as unknown as { __result: unknown }).__result)) as {
    renderer: string
    drawCalls: number
    full: number[]
    empty: number[]
  }
  const stat = (t: number[]) => ({ median: t[Math.floor(t.length / 2)], p95: t[Math.floor(t.length * 0.95)] })
  const full = stat(r.full)
  const empty = stat(r.empty)
  console.log(`renderer: ${r.renderer}`)
  console.log(`3D player, 200 meshes + 4 lights (${r.drawCalls} draw calls), 640×360: median ${full.median.toFixed(2)} ms, p95 ${full.p95.toFixed(2)} ms per frame`)
  console.log(`empty three.js scene, 640×360:                 median ${empty.median.toFixed(2)} ms, p95 ${empty.p95.toFixed(2)} ms per frame`)
  console.log(`ratio (median): ${(full.median / Math.max(empty.median, 0.001)).toFixed(1)}×`)
} finally {
  await browser.close()
  await server.close()
  fs.rmSync(dir, { recursive: true, force: true })
}
