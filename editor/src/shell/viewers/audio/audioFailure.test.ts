import { describe, expect, test } from 'vitest'
import { BackendError } from '@/project/backends/projectBackend'
import { audioFailure, AudioFileMissing, AudioFileUnreadable } from './audioFailure'

describe('the reason an audio window shows', () => {
  test.each<[string, unknown, ReturnType<typeof audioFailure>]>([
    ['a file that is not there', new AudioFileMissing('gone'), { key: 'audioEditor.reason.missing' }],
    ['a backend that says not found', new BackendError('notFound', 'assets/a.wav', 'no such file'), { key: 'audioEditor.reason.missing' }],
    ['a refused read', new BackendError('permission', 'assets/a.wav', 'access denied'), { key: 'audioEditor.reason.unreadable', detail: 'access denied' }],
    ['a failed fetch', new AudioFileUnreadable('HTTP 500'), { key: 'audioEditor.reason.unreadable', detail: 'HTTP 500' }],
    ['bytes the page cannot decode', new DOMException('Unable to decode audio data', 'EncodingError'), { key: 'audioEditor.reason.undecodable', detail: 'Unable to decode audio data' }],
    ['a media element decode error', { code: 3, message: 'PIPELINE_ERROR_DECODE' }, { key: 'audioEditor.reason.undecodable', detail: 'PIPELINE_ERROR_DECODE' }],
    ['a player that cannot open the data', new Error('PipelineStatus::DEMUXER_ERROR_COULD_NOT_OPEN: FFmpegDemuxer: open context failed'), { key: 'audioEditor.reason.undecodable', detail: 'PipelineStatus::DEMUXER_ERROR_COULD_NOT_OPEN: FFmpegDemuxer: open context failed' }],
    ['anything else', new TypeError('boom'), { key: 'audioEditor.reason.other', detail: 'boom' }],
  ])('%s', (_what, err, expected) => {
    expect(audioFailure(err)).toEqual(expected)
  })
})
