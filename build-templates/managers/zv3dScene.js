// Construction of a 3D scene (.zv3d) as a three.js scene graph. The game's 3D player and the editor's
// viewport both build their scenes with this module, so a scene looks the same in both. It is an ES
// module that imports "three" by its bare name: the game's import map, the editor's bundler and Node
// all resolve that name to the same library.
//
// A document comes from a file an author (or anyone) wrote: every value is checked and bounded here,
// where it enters, and a broken node becomes an empty group rather than an exception.

import * as THREE from "three";
import { clone as cloneSkinned } from "three/addons/utils/SkeletonUtils.js";
import { ENVIRONMENT_DEFAULTS, NODE_PROP_DEFAULTS } from "./zv3dDefaults.js";

export const ROOT_ID = "__root__";

/** The view a scene without a camera node is seen from. */
export const DEFAULT_CAMERA = Object.freeze({ fov: 50, near: 0.1, far: 1000, position: Object.freeze([6, 5, 8]) });

// Bounds on what a file may ask for: deeper trees, more nodes or finer geometry than this are cut
// off, so a hostile or corrupt file cannot exhaust the stack or the graphics memory.
export const LIMITS = Object.freeze({ depth: 64, nodes: 20000, segments: 256, size: 1e6 });

const SHADOW_MAP_SIZE = 1024;
const DEG = Math.PI / 180;

const isRecord = (v) => v !== null && typeof v === "object" && !Array.isArray(v);

function num(value, fallback, min = -LIMITS.size, max = LIMITS.size) {
  return typeof value === "number" && Number.isFinite(value) ? Math.min(max, Math.max(min, value)) : fallback;
}
const int = (value, fallback, min, max) => Math.round(num(value, fallback, min, max));
const bool = (value, fallback) => (typeof value === "boolean" ? value : fallback);
const text = (value, fallback) => (typeof value === "string" ? value : fallback);

/** A colour from a document value (hex, a CSS colour name, rgb() or hsl()); anything else gives the fallback. */
export function colourOf(value, fallback) {
  const colour = new THREE.Color(fallback);
  if (typeof value !== "string") return colour;
  const v = value.trim();
  if (/^#([0-9a-f]{3}|[0-9a-f]{6})$/i.test(v) || /^(rgb|hsl)a?\([^()]{1,60}\)$/i.test(v)) colour.setStyle(v);
  else if (Object.prototype.hasOwnProperty.call(THREE.Color.NAMES, v.toLowerCase())) colour.setColorName(v.toLowerCase());
  return colour;
}

/** The props of a node of `type` with the defaults of its type under what the node sets. */
export function propsWithDefaults(type, props) {
  return { ...(NODE_PROP_DEFAULTS[type] || {}), ...(isRecord(props) ? props : {}) };
}

/**
 * A document root as the builders read it: the environment defaults under the root's props, and
 * nodes of the older ambient-light form ("light_ambient", anywhere in the tree) taken out, the first
 * one's colour and intensity becoming the root's ambient light. The input is not changed.
 */
export function migrateRoot(root) {
  const source = isRecord(root) ? root : {};
  let ambient = null;
  let count = 0;
  const strip = (children, depth) => {
    if (!Array.isArray(children) || depth > LIMITS.depth) return [];
    const kept = [];
    for (const child of children) {
      if (!isRecord(child) || ++count > LIMITS.nodes) continue;
      if (child.type === "light_ambient") {
        if (!ambient) ambient = isRecord(child.props) ? child.props : {};
        continue;
      }
      kept.push({ ...child, children: strip(child.children, depth + 1) });
    }
    return kept;
  };
  const children = strip(source.children, 1);
  const props = { ...ENVIRONMENT_DEFAULTS, ...(isRecord(source.props) ? source.props : {}) };
  if (ambient) {
    if (ambient.color !== undefined) props.ambientColor = ambient.color;
    if (ambient.intensity !== undefined) props.ambientIntensity = ambient.intensity;
  }
  return { ...source, id: ROOT_ID, type: "group", props, children };
}

/**
 * Applies the root's environment to `scene` and to `ambient` (an ambient light already in the
 * scene). With a renderer, a transparent scene also clears to full transparency.
 */
export function applyEnvironment(scene, ambient, rootProps, renderer) {
  const p = { ...ENVIRONMENT_DEFAULTS, ...(isRecord(rootProps) ? rootProps : {}) };
  const transparent = p.clearFlag === "transparent";
  scene.background = transparent ? null : colourOf(p.backgroundColor, ENVIRONMENT_DEFAULTS.backgroundColor);
  if (renderer) renderer.setClearColor(0x000000, transparent ? 0 : 1);
  ambient.color.copy(colourOf(p.ambientColor, ENVIRONMENT_DEFAULTS.ambientColor));
  ambient.intensity = num(p.ambientIntensity, ENVIRONMENT_DEFAULTS.ambientIntensity, 0);
  if (p.fogEnabled === true) {
    const colour = colourOf(p.fogColor, ENVIRONMENT_DEFAULTS.fogColor);
    scene.fog =
      p.fogType === "exponential"
        ? new THREE.FogExp2(colour, num(p.fogDensity, ENVIRONMENT_DEFAULTS.fogDensity, 0))
        : new THREE.Fog(colour, num(p.fogNear, ENVIRONMENT_DEFAULTS.fogNear, 0), num(p.fogFar, ENVIRONMENT_DEFAULTS.fogFar, 0));
  } else {
    scene.fog = null;
  }
}

/** Puts a node's position, rotation (degrees, X then Y then Z), scale and visibility on `object`. */
export function applyTransform(object, node) {
  object.position.set(num(node.x, 0), num(node.y, 0), num(node.z, 0));
  object.rotation.set(num(node.rotationX, 0) * DEG, num(node.rotationY, 0) * DEG, num(node.rotationZ, 0) * DEG, "XYZ");
  object.scale.set(num(node.scaleX, 1), num(node.scaleY, 1), num(node.scaleZ, 1));
  object.visible = node.visible !== false;
}

export function geometryOf(props) {
  const p = propsWithDefaults("mesh", props);
  const d = NODE_PROP_DEFAULTS.mesh;
  const size = (v, fallback) => num(v, fallback, 0);
  const segs = (v, fallback, min) => int(v, fallback, min, LIMITS.segments);
  switch (p.shape) {
    case "cube":
      return new THREE.BoxGeometry(size(p.width, d.width), size(p.height, d.height), size(p.depth, d.depth));
    case "sphere":
      return new THREE.SphereGeometry(size(p.radius, d.radius), segs(p.widthSegments, d.widthSegments, 3), segs(p.heightSegments, d.heightSegments, 2));
    case "plane":
      return new THREE.PlaneGeometry(size(p.width, d.width), size(p.height, d.height));
    case "cylinder":
      return new THREE.CylinderGeometry(
        size(p.radiusTop, d.radiusTop),
        size(p.radiusBottom, d.radiusBottom),
        size(p.height, d.height),
        segs(p.radialSegments, d.radialSegments, 3),
      );
    default:
      return new THREE.BoxGeometry(1, 1, 1);
  }
}

function primitiveMesh(props) {
  const p = propsWithDefaults("mesh", props);
  const d = NODE_PROP_DEFAULTS.mesh;
  const material = new THREE.MeshStandardMaterial({
    color: colourOf(p.color, d.color),
    roughness: num(p.roughness, d.roughness, 0, 1),
    metalness: num(p.metalness, d.metalness, 0, 1),
    wireframe: bool(p.wireframe, d.wireframe),
  });
  const mesh = new THREE.Mesh(geometryOf(p), material);
  mesh.castShadow = p.castShadow !== false;
  mesh.receiveShadow = p.receiveShadow !== false;
  return mesh;
}

function pointLight(props) {
  const p = propsWithDefaults("light_point", props);
  const d = NODE_PROP_DEFAULTS.light_point;
  const light = new THREE.PointLight(colourOf(p.color, d.color), num(p.intensity, d.intensity, 0), num(p.distance, d.distance, 0), num(p.decay, d.decay, 0));
  light.castShadow = p.castShadow === true;
  light.shadow.mapSize.set(SHADOW_MAP_SIZE, SHADOW_MAP_SIZE);
  return light;
}

function directionalLight(props) {
  const p = propsWithDefaults("light_directional", props);
  const d = NODE_PROP_DEFAULTS.light_directional;
  const light = new THREE.DirectionalLight(colourOf(p.color, d.color), num(p.intensity, d.intensity, 0));
  light.castShadow = p.castShadow === true;
  light.shadow.mapSize.set(SHADOW_MAP_SIZE, SHADOW_MAP_SIZE);
  const cam = light.shadow.camera;
  cam.left = -15;
  cam.right = 15;
  cam.top = 15;
  cam.bottom = -15;
  cam.near = 0.5;
  cam.far = 50;
  cam.updateProjectionMatrix();
  return light;
}

/**
 * What stands in for a model that could not be loaded: a wireframe unit box, so the author sees
 * where the model belongs instead of nothing.
 */
export function modelPlaceholder(path) {
  const mesh = new THREE.Mesh(
    new THREE.BoxGeometry(1, 1, 1),
    new THREE.MeshBasicMaterial({ color: 0xff3ea5, wireframe: true }),
  );
  mesh.name = `missing model ${path}`;
  mesh.userData.zv3dPlaceholder = true;
  return mesh;
}

/**
 * Loads glTF models for one scene: each URL once (several meshes of one model share the load), each
 * use a deep copy (skinned models keep their own skeleton). `resolveUrl(path)` may answer with a
 * promise; no URL means no model. `loadUrl(url)` gives the glTF's scene.
 */
export function createModelSource({ resolveUrl, loadUrl }) {
  const cache = new Map();
  return {
    cache,
    async load(path) {
      const url = await (resolveUrl ? resolveUrl(path) : path);
      if (!url) return null;
      let pending = cache.get(url);
      if (!pending) {
        pending = Promise.resolve().then(() => loadUrl(url));
        cache.set(url, pending);
      }
      return cloneSkinned(await pending);
    },
  };
}

/**
 * The object of one node and, inside it, its children's objects: a group carrying the node's
 * transform, holding what the node's type makes. `context`:
 * - `models`: a model source (createModelSource) or nothing (then models stay empty);
 * - `onModelError(path, error)`: called when a model cannot be loaded (a placeholder is shown);
 * - `isLive()`: false once the owner is gone, so late loads add nothing;
 * - `loads`: an array that collects the pending model loads.
 * Each group's `userData.zv3dNodeId` names its node, for the editor's picking.
 */
export function buildNode(node, context = {}, depth = 1, counter = { n: 0 }) {
  const group = new THREE.Group();
  if (!isRecord(node)) return group;
  group.name = text(node.name, "");
  group.userData.zv3dNodeId = text(node.id, "");
  group.userData.zv3dType = text(node.type, "");
  applyTransform(group, node);
  const props = isRecord(node.props) ? node.props : {};
  switch (node.type) {
    case "mesh":
      if (props.shape === "model") attachModel(group, props, context);
      else group.add(primitiveMesh(props));
      break;
    case "light_point":
      group.add(pointLight(props));
      break;
    case "light_directional":
      group.add(directionalLight(props));
      break;
    default:
      // groups, cameras (placed by the viewer that renders through them) and unknown types
      break;
  }
  if (Array.isArray(node.children) && depth < LIMITS.depth) {
    for (const child of node.children) {
      if (++counter.n > LIMITS.nodes) break;
      group.add(buildNode(child, context, depth + 1, counter));
    }
  }
  return group;
}

function attachModel(group, props, context) {
  const path = text(props.modelPath, "");
  if (!path || !context.models) return;
  const castShadow = props.castShadow !== false;
  const receiveShadow = props.receiveShadow !== false;
  const live = () => (context.isLive ? context.isLive() : true);
  const load = context.models.load(path).then(
    (model) => {
      if (!model || !live()) return;
      model.traverse((o) => {
        if (o.isMesh) {
          o.castShadow = castShadow;
          o.receiveShadow = receiveShadow;
        }
      });
      group.add(model);
    },
    (error) => {
      if (!live()) return;
      if (context.onModelError) context.onModelError(path, error);
      group.add(modelPlaceholder(path));
    },
  );
  if (context.loads) context.loads.push(load);
}

/** Builds every child of the (migrated) root into `parent`; gives the pending model loads. */
export function buildChildren(root, parent, context = {}) {
  const loads = context.loads || [];
  const counter = { n: 0 };
  for (const child of Array.isArray(root.children) ? root.children : []) {
    if (++counter.n > LIMITS.nodes) break;
    parent.add(buildNode(child, { ...context, loads }, 1, counter));
  }
  return loads;
}

/**
 * The camera node a player renders through, with the transforms of the nodes above it: the first
 * camera (depth-first, pre-order) marked `isDefault`, else the first camera, else null.
 */
export function findRenderCamera(root) {
  let first = null;
  let chosen = null;
  const walk = (node, chain, depth) => {
    if (chosen || !isRecord(node) || depth > LIMITS.depth) return;
    const here = [...chain, node];
    if (node.type === "camera" && depth > 0) {
      if (!first) first = here;
      if (isRecord(node.props) && node.props.isDefault === true) {
        chosen = here;
        return;
      }
    }
    if (Array.isArray(node.children)) for (const child of node.children) walk(child, here, depth + 1);
  };
  walk(root, [], 0);
  const found = chosen || first;
  return found ? { node: found[found.length - 1], ancestors: found.slice(1, -1) } : null;
}

/**
 * Sets a perspective camera from a camera node (field of view, near, far) and places it where the
 * node is in the scene: its own transform under those of the nodes above it.
 */
export function applyCameraNode(camera, found) {
  const p = propsWithDefaults("camera", found.node.props);
  const d = NODE_PROP_DEFAULTS.camera;
  camera.fov = num(p.fov, d.fov, 1, 179);
  camera.near = num(p.near, d.near, 0.0001);
  camera.far = Math.max(camera.near * 1.0001, num(p.far, d.far, 0.0001));
  const matrix = new THREE.Matrix4();
  const step = new THREE.Object3D();
  for (const node of [...found.ancestors, found.node]) {
    applyTransform(step, node);
    step.updateMatrix();
    matrix.multiply(step.matrix);
  }
  matrix.decompose(camera.position, camera.quaternion, new THREE.Vector3());
  camera.updateProjectionMatrix();
  camera.updateMatrixWorld(true);
}

/** Sets the view from (6, 5, 8) towards the origin, with a 50° field of view. */
export function applyDefaultCamera(camera) {
  camera.fov = DEFAULT_CAMERA.fov;
  camera.near = DEFAULT_CAMERA.near;
  camera.far = DEFAULT_CAMERA.far;
  camera.position.set(...DEFAULT_CAMERA.position);
  camera.lookAt(0, 0, 0);
  camera.updateProjectionMatrix();
}

/** Releases the geometries, materials and textures of every mesh below `object`. */
export function disposeObject(object) {
  object.traverse((o) => {
    if (o.geometry) o.geometry.dispose();
    const materials = Array.isArray(o.material) ? o.material : o.material ? [o.material] : [];
    for (const m of materials) {
      for (const value of Object.values(m)) if (value && value.isTexture) value.dispose();
      m.dispose();
    }
    if (o.isLight && o.shadow && o.shadow.map) o.shadow.map.dispose();
  });
}
