import { describe, expect, test, vi } from 'vitest'
import type { WindowEntry } from '@/kit/windows/windowList'
import { answerHostCloseRequests, mayLeave, MAY_CLOSE_HANDLER } from './leaving'

const win = (id: string, order: number, editorType: WindowEntry['editorType'] = 'text'): WindowEntry => ({
  id,
  path: ['assets', id],
  extension: 'txt',
  editorType,
  singleton: false,
  order,
  openPosition: 0,
})

describe('leaving the workspace', () => {
  test('asks each asking window front to back and stops at the first refusal', async () => {
    const answers: Record<string, boolean> = { front: true, middle: false, back: true }
    const asked: string[] = []
    const raised: string[] = []
    const ok = await mayLeave({
      windows: () => [win('back', 1), win('picture', 5, 'image'), win('front', 3), win('middle', 2)],
      asks: (w) => w.editorType !== 'image',
      raise: (id) => raised.push(id),
      mayClose: async (id) => (asked.push(id), answers[id]),
    })
    expect(ok).toBe(false)
    expect(asked).toEqual(['front', 'middle'])
    expect(raised).toEqual(['front', 'middle'])
  })

  test('the desktop host is told to close only after every editor agreed, and a second request while asking is not asked twice', async () => {
    const posted = vi.fn()
    const target: Parameters<typeof answerHostCloseRequests>[1] = { webkit: { messageHandlers: { [MAY_CLOSE_HANDLER]: { postMessage: posted } } } }
    let agree!: (v: boolean) => void
    const ask = vi.fn(() => new Promise<boolean>((resolve) => (agree = resolve)))
    const withdraw = answerHostCloseRequests(ask, target)
    expect(target.zarvokRequestClose!()).toBe('wait')
    expect(target.zarvokRequestClose!()).toBe('wait')
    expect(ask).toHaveBeenCalledTimes(1)
    agree(false)
    await new Promise((r) => setTimeout(r, 0))
    expect(posted).not.toHaveBeenCalled()
    target.zarvokRequestClose!()
    agree(true)
    await new Promise((r) => setTimeout(r, 0))
    expect(posted).toHaveBeenCalledTimes(1)
    withdraw()
    expect(target.zarvokRequestClose).toBeUndefined()
  })
})
