// The game's 3D scene player: renders a 3D scene document (.zv3d) into the canvas of a scene3d node.
// The scene graph is built once at mount, with the construction rules the editor uses too; after
// that the frame loop only renders. Compiled scenes create one player per scene3d node and dispose
// it when the scene unmounts, which gives back the WebGL context, the frame loop and the observers,
// so visiting a scene again and again leaks nothing.

import * as THREE from "three";
import { GLTFLoader } from "three/addons/loaders/GLTFLoader.js";
import {
  applyCameraNode,
  applyDefaultCamera,
  applyEnvironment,
  buildChildren,
  createModelSource,
  disposeObject,
  findRenderCamera,
  migrateRoot,
} from "./zv3dScene.js";

const warn = (...args) => (typeof logWarning === "function" ? logWarning(...args) : console.warn(...args));

export class Zv3dPlayer {
  constructor(canvas, options = {}) {
    this.canvas = canvas;
    this.resolveAssetUrl = typeof options.resolveAssetUrl === "function" ? options.resolveAssetUrl : (path) => path;
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias: true, alpha: true });
    this.renderer.setPixelRatio(Math.min(typeof devicePixelRatio === "number" ? devicePixelRatio : 1, 2));
    this.scene = new THREE.Scene();
    this.camera = new THREE.PerspectiveCamera(50, 1, 0.1, 1000);
    applyDefaultCamera(this.camera);
    this.ambient = new THREE.AmbientLight(0x404040, 1);
    this.scene.add(this.ambient);
    const loader = new GLTFLoader();
    this.models = createModelSource({
      resolveUrl: (path) => this.resolveAssetUrl(path),
      loadUrl: (url) => loader.loadAsync(url).then((gltf) => gltf.scene),
    });
    this.frame = 0;
    this.observer = null;
    this.disposed = false;
  }

  /** Builds the scene from a document root and starts rendering; settles when every model has loaded or failed. */
  async mount(root) {
    if (this.disposed) return;
    const doc = migrateRoot(root);
    applyEnvironment(this.scene, this.ambient, doc.props, this.renderer);
    const found = findRenderCamera(doc);
    if (found) applyCameraNode(this.camera, found);
    const loads = buildChildren(doc, this.scene, {
      models: this.models,
      isLive: () => !this.disposed,
      onModelError: (path, error) => warn(`Zv3dPlayer: failed to load model "${path}"`, error),
    });
    // Draw what is there already, so the canvas is not blank while models load.
    this.followCanvasSize();
    this.start();
    await Promise.all(loads);
  }

  /** The renderer's drawing size and the camera's aspect (the canvas's display size is left to the page). */
  resize(width, height) {
    if (this.disposed) return;
    const w = Math.max(1, Math.floor(Number(width) || 0));
    const h = Math.floor(Number(height) || 0);
    this.renderer.setSize(w, Math.max(1, h), false);
    this.camera.aspect = w / (h > 0 ? h : 1);
    this.camera.updateProjectionMatrix();
  }

  /** Sizes to the canvas now and whenever its laid-out size changes. */
  followCanvasSize() {
    const canvas = this.canvas;
    const measure = () => {
      const w = canvas.clientWidth || canvas.width;
      const h = canvas.clientHeight || canvas.height;
      this.resize(w, h);
    };
    measure();
    if (!this.observer && typeof ResizeObserver === "function") {
      this.observer = new ResizeObserver(() => measure());
      this.observer.observe(canvas);
    }
  }

  start() {
    if (this.frame || this.disposed) return;
    // The next frame is asked for only after this one rendered: a scene that cannot be drawn
    // reports its error once instead of on every frame.
    const tick = () => {
      this.frame = 0;
      if (this.disposed) return;
      this.renderer.render(this.scene, this.camera);
      this.frame = requestAnimationFrame(tick);
    };
    this.frame = requestAnimationFrame(tick);
  }

  dispose() {
    if (this.disposed) return;
    this.disposed = true;
    if (this.frame) cancelAnimationFrame(this.frame);
    this.frame = 0;
    if (this.observer) this.observer.disconnect();
    this.observer = null;
    disposeObject(this.scene);
    this.scene.clear();
    this.models.cache.clear();
    this.renderer.dispose();
    // Browsers keep only a handful of WebGL contexts; give this one back now rather than at garbage collection.
    this.renderer.forceContextLoss();
  }
}

if (typeof window !== "undefined") window.Zv3dPlayer = Zv3dPlayer;
