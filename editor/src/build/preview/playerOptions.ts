export interface PreviewRequest {
  /** A scene file base name to start from instead of the project's start scene. */
  startSceneOverride?: string
  includeSplashScreens?: boolean
}

export interface PlayerOptions {
  title: string
  width: number
  height: number
}

export const DEFAULT_DISPLAY_WIDTH = 1024
export const DEFAULT_DISPLAY_HEIGHT = 768
