// The default values of a 3D scene document (.zv3d): the root's environment and each node type's
// props. Kept apart from zv3dScene.js because that module imports three.js, while the editor needs
// these values up front, long before its 3D views load three.js on demand. The game loads it beside
// zv3dScene.js; both the game and the editor read defaults only from here.

export const ENVIRONMENT_DEFAULTS = Object.freeze({
  clearFlag: "solid",
  backgroundColor: "#1a1a1a",
  ambientColor: "#404040",
  ambientIntensity: 1,
  fogEnabled: false,
  fogType: "linear",
  fogColor: "#1a1a1a",
  fogNear: 1,
  fogFar: 50,
  fogDensity: 0.05,
});

export const NODE_PROP_DEFAULTS = Object.freeze({
  group: Object.freeze({}),
  mesh: Object.freeze({
    shape: "cube",
    color: "#7c6ff7",
    roughness: 0.7,
    metalness: 0,
    wireframe: false,
    castShadow: true,
    receiveShadow: true,
    width: 1,
    height: 1,
    depth: 1,
    radius: 0.5,
    widthSegments: 32,
    heightSegments: 16,
    radiusTop: 0.5,
    radiusBottom: 0.5,
    radialSegments: 32,
    modelPath: "",
  }),
  light_point: Object.freeze({ color: "#ffffff", intensity: 1, distance: 0, decay: 2, castShadow: false }),
  light_directional: Object.freeze({ color: "#ffffff", intensity: 1, castShadow: false }),
  camera: Object.freeze({ fov: 50, near: 0.1, far: 1000, isDefault: false }),
});
