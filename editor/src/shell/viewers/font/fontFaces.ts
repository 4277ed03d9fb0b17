// Making a font file's family usable in the editor page. A family the page knows already (the
// project's fonts are installed when it opens) is only checked; otherwise the bytes become a font
// face of the page under that family, and it stays there for the rest of the session.

import { isFontRegistered } from '../../fonts/projectFontFaces'
import { cssFontFamily } from '../shared/fileNames'

function facesOf(family: string): FontFace[] {
  const faces: FontFace[] = []
  document.fonts.forEach((face) => {
    if (face.family.replace(/^["']|["']$/g, '') === family) faces.push(face)
  })
  return faces
}

/** True when text can be shown in `family`; false when its face cannot be read as a font. */
export async function ensureFontFamily(family: string, bytes: Uint8Array): Promise<boolean> {
  if (isFontRegistered(family)) {
    try {
      await document.fonts.load(`16px ${cssFontFamily(family, 'serif')}`)
    } catch {
      // a failed face shows up in its status below
    }
    const faces = facesOf(family)
    return faces.length === 0 || faces.some((face) => face.status !== 'error')
  }
  try {
    const face = new FontFace(family, bytes.slice().buffer)
    await face.load()
    document.fonts.add(face)
    return true
  } catch (err) {
    console.warn(`font "${family}" could not be loaded:`, err)
    return false
  }
}
