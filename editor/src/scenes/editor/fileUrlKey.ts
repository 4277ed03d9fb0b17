import type { InjectionKey } from 'vue'

/** The scene editor's object URLs of project files, shared with the panels inside it. */
export const SCENE_FILE_URLS: InjectionKey<(path: unknown) => string | null> = Symbol('sceneFileUrls')
