// The waveform player of the audio editor: decodes a file's bytes, draws them as rounded bars and
// plays them. WaveSurfer is loaded the first time an audio window opens.

import type WaveSurfer from 'wavesurfer.js'

export interface WaveformColours {
  wave: string
  progress: string
  cursor: string
}

export interface WaveformEvents {
  ready(duration: number): void
  time(seconds: number): void
  playing(on: boolean): void
  failed(error: unknown): void
}

export interface Waveform {
  load(blob: Blob): void
  playPause(): void
  toStart(): void
  setVolume(volume: number): void
  setHeight(height: number): void
  setColours(colours: WaveformColours): void
  destroy(): void
}

/** The unplayed bars: grey at 60 % opacity, readable on both themes. */
export const UNPLAYED_COLOUR = 'rgba(128, 128, 128, 0.6)'

/** The played part and the cursor in the theme's primary colour, read from the page's palette. */
export function themeColours(root: Element = document.documentElement): WaveformColours {
  const primary = getComputedStyle(root).getPropertyValue('--primary-a10').trim() || '#c22849'
  return { wave: UNPLAYED_COLOUR, progress: primary, cursor: primary }
}

export async function createWaveform(container: HTMLElement, height: number, volume: number, events: WaveformEvents): Promise<Waveform> {
  const { default: WaveSurferClass } = await import('wavesurfer.js')
  const colours = themeColours()
  const ws: WaveSurfer = WaveSurferClass.create({
    container,
    height,
    barWidth: 2,
    barGap: 1,
    barRadius: 2,
    normalize: true,
    waveColor: colours.wave,
    progressColor: colours.progress,
    cursorColor: colours.cursor,
    cursorWidth: 2,
    interact: true,
    dragToSeek: true,
    hideScrollbar: true,
  })
  ws.setVolume(volume)
  let failed = false
  const fail = (err: unknown) => {
    if (failed) return
    failed = true
    events.failed(err)
  }
  ws.on('ready', (duration) => events.ready(duration))
  ws.on('timeupdate', (seconds) => events.time(seconds))
  ws.on('play', () => events.playing(true))
  ws.on('pause', () => events.playing(false))
  ws.on('finish', () => events.playing(false))
  ws.on('error', fail)

  return {
    load(blob) {
      failed = false
      ws.loadBlob(blob).catch((err: unknown) => {
        // A newer load replaced this one: not a failure.
        if (err instanceof DOMException && err.name === 'AbortError') return
        fail(err)
      })
    },
    playPause: () => void ws.playPause().catch(fail),
    toStart: () => ws.setTime(0),
    setVolume: (v) => ws.setVolume(v),
    setHeight: (h) => {
      if (ws.options.height !== h) ws.setOptions({ height: h })
    },
    setColours: (c) => ws.setOptions({ waveColor: c.wave, progressColor: c.progress, cursorColor: c.cursor }),
    destroy: () => ws.destroy(),
  }
}
