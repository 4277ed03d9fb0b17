// The game runtime's globals as end-to-end tests reach them inside page.evaluate.
/* eslint-disable @typescript-eslint/no-explicit-any */
declare const SceneManager: any
declare const Store: any
declare const SaveManager: any
declare const Assets: any
declare const Application: any
declare const Logger: any
declare const Doravizo: any
declare const AudioManager: any
declare const InputManager: any
declare const DragDropManager: any
declare const ParticleEngine: any
