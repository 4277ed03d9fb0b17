// Why an audio window could not show its sound, in words the author can act on. The reason comes
// from where the load stopped: the file was not there, it could not be read, or its bytes are not a
// sound the page can decode.

import { isBackendError } from '@/project/backends/projectBackend'

/** The file was not found where the window points. */
export class AudioFileMissing extends Error {
  override readonly name = 'AudioFileMissing'
}

/** The file was found but its bytes could not be fetched. */
export class AudioFileUnreadable extends Error {
  override readonly name = 'AudioFileUnreadable'
}

export type AudioFailure =
  | { key: 'audioEditor.reason.missing' }
  | { key: 'audioEditor.reason.unreadable'; detail: string }
  | { key: 'audioEditor.reason.undecodable'; detail: string }
  | { key: 'audioEditor.reason.other'; detail: string }

function detailOf(err: unknown): string {
  if (err instanceof Error) return err.message || err.name
  if (typeof err === 'string') return err
  // WaveSurfer reports media element errors as the element's MediaError.
  if (err && typeof err === 'object' && 'message' in err && typeof (err as { message: unknown }).message === 'string') {
    return (err as { message: string }).message
  }
  return String(err)
}

const DECODE_ERROR_NAMES = new Set(['EncodingError', 'NotSupportedError'])

export function audioFailure(err: unknown): AudioFailure {
  if (err instanceof AudioFileMissing || isBackendError(err, 'notFound')) return { key: 'audioEditor.reason.missing' }
  if (err instanceof AudioFileUnreadable || isBackendError(err)) return { key: 'audioEditor.reason.unreadable', detail: detailOf(err) }
  const name = err && typeof err === 'object' && 'name' in err ? String((err as { name: unknown }).name) : ''
  const mediaCode = err && typeof err === 'object' && 'code' in err ? (err as { code: unknown }).code : undefined
  // MEDIA_ERR_DECODE (3) and MEDIA_ERR_SRC_NOT_SUPPORTED (4) of a media element.
  const detail = detailOf(err)
  if (DECODE_ERROR_NAMES.has(name) || mediaCode === 3 || mediaCode === 4 || /decod|demux/i.test(detail)) {
    return { key: 'audioEditor.reason.undecodable', detail }
  }
  return { key: 'audioEditor.reason.other', detail }
}
