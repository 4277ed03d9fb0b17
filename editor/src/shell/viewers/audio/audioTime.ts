// Times and sizes of the audio editor.

/** Minutes, two-digit seconds and three-digit milliseconds: 65.25 s gives "1:05.250". */
export function formatAudioTime(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds < 0) return '0:00.000'
  const total = Math.round(seconds * 1000)
  const minutes = Math.floor(total / 60000)
  const secs = Math.floor((total % 60000) / 1000)
  const millis = total % 1000
  return `${minutes}:${String(secs).padStart(2, '0')}.${String(millis).padStart(3, '0')}`
}

/** The waveform's height inside an area of `areaHeight` pixels (0 before the area is laid out). */
export function waveformHeight(areaHeight: number): number {
  if (!(areaHeight > 0)) return 120
  return Math.max(40, Math.floor(areaHeight - 24))
}

/** The time under a pointer at `x` pixels across a waveform `width` pixels wide. */
export function timeAt(x: number, width: number, duration: number): number {
  if (!(width > 0) || !(duration > 0)) return 0
  return Math.min(duration, Math.max(0, (x / width) * duration))
}
