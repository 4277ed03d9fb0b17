// Sounds of the templates, synthesised here so that they are the project's own: 16-bit mono WAV.

const RATE = 22050

function wav(samples: Float32Array): Uint8Array {
  const bytes = new Uint8Array(44 + samples.length * 2)
  const view = new DataView(bytes.buffer)
  const text = (at: number, s: string) => [...s].forEach((c, k) => view.setUint8(at + k, c.charCodeAt(0)))
  text(0, 'RIFF')
  view.setUint32(4, 36 + samples.length * 2, true)
  text(8, 'WAVE')
  text(12, 'fmt ')
  view.setUint32(16, 16, true)
  view.setUint16(20, 1, true)
  view.setUint16(22, 1, true)
  view.setUint32(24, RATE, true)
  view.setUint32(28, RATE * 2, true)
  view.setUint16(32, 2, true)
  view.setUint16(34, 16, true)
  text(36, 'data')
  view.setUint32(40, samples.length * 2, true)
  samples.forEach((s, k) => view.setInt16(44 + k * 2, Math.round(Math.max(-1, Math.min(1, s)) * 32767), true))
  return bytes
}

/** A soft wooden tick for buttons: two damped partials, about 90 ms. */
export function clickSound(): Uint8Array {
  const length = Math.round(RATE * 0.09)
  const samples = new Float32Array(length)
  for (let k = 0; k < length; k++) {
    const t = k / RATE
    const attack = Math.min(1, t / 0.002)
    const body = Math.sin(2 * Math.PI * 740 * t) * Math.exp(-t / 0.018)
    const knock = Math.sin(2 * Math.PI * 1870 * t) * Math.exp(-t / 0.006)
    samples[k] = 0.5 * attack * (0.8 * body + 0.35 * knock)
  }
  return wav(samples)
}
