import { useI18n } from 'vue-i18n'
import { openContextMenu } from '@/kit/widgets/contextMenu/contextMenuService'
import { useAnimationWindowStore } from '../animationWindowStore'
import { duplicateKeyframe, finishKeyframeDrag, keyTimes, moveKeyframes, scaleKeyframeRange, findKey, type KeyRef } from '../clipOperations'
import { startDrag } from './timelineDrag'

// Pressing, dragging and the menus of keyframes, shared by the dope sheet and the graph editor.

export function useKeyInteraction() {
  const { t } = useI18n()
  const win = useAnimationWindowStore()
  const unitsPerPx = () => 1 / (win.scale * (win.clip?.durationMs || 1))

  /**
   * A press on a keyframe: selection (Shift toggles; a plain press on an unselected key selects only
   * it), its track becomes the selected track, then every selected key follows the pointer.
   * `onValue` lets the graph editor change values with the vertical movement as well.
   */
  function pressKey(ref: KeyRef, e: PointerEvent, onValue?: (refs: KeyRef[], dy: number) => void, onValueEnd?: () => void): void {
    if (e.button !== 0 || !win.clip) return
    e.stopPropagation()
    const selected = win.isKeySelected(ref)
    if (e.shiftKey) win.setKeySelection(selected ? win.selectedKeys.filter((k) => k.keyId !== ref.keyId) : [...win.selectedKeys, ref])
    else if (!selected) win.setKeySelection([ref])
    win.selectTrack(ref.trackId, false)
    const refs = [...win.selectedKeys]
    if (!refs.length) return
    const clip = win.clip
    const start = keyTimes(clip, refs)
    startDrag(e, {
      move: (dx, dy) => {
        moveKeyframes(clip, refs, start, dx * unitsPerPx())
        onValue?.(refs, dy)
      },
      end: (dragged) => {
        if (!dragged) return
        finishKeyframeDrag(clip, refs, 8 * unitsPerPx())
        // A merge can drop selected keys; the selection keeps only those still there.
        win.setKeySelection(win.selectedKeys.filter((r) => !!findKey(clip, r)))
        onValueEnd?.()
      },
    })
  }

  function keyMenu(ref: KeyRef, e: MouseEvent): void {
    if (!win.isKeySelected(ref)) win.setKeySelection([ref])
    openContextMenu({ x: e.clientX, y: e.clientY }, [
      { label: t('animationWindow.keys.copy'), icon: 'copy', action: () => win.copySelection() },
      {
        label: t('animationWindow.keys.duplicate'),
        icon: 'plus',
        action: () => {
          const copy = win.clip && duplicateKeyframe(win.clip, ref, 24 * unitsPerPx())
          if (copy) win.setKeySelection([copy])
        },
      },
      { label: t('animationWindow.keys.delete'), icon: 'trash', danger: true, dividerBefore: true, action: () => win.deleteSelection() },
    ])
  }

  /** The lane menu: add a keyframe (when `add` is given) and paste, both at `time`. */
  function laneMenu(e: MouseEvent, time: number, add: (() => void) | null): void {
    openContextMenu({ x: e.clientX, y: e.clientY }, [
      { label: t('animationWindow.keys.add'), icon: 'plus', disabled: !add, action: () => add?.() },
      { label: t('animationWindow.keys.paste'), icon: 'copy', disabled: win.clipboard.length === 0, action: () => win.paste(time) },
    ])
  }

  /** Dragging a range handle: the selection stretches between its ends. */
  function pressRangeHandle(side: 'left' | 'right', e: PointerEvent, timeAt: (clientX: number) => number): void {
    if (e.button !== 0 || !win.clip) return
    e.stopPropagation()
    const clip = win.clip
    const refs = [...win.selectedKeys]
    const start = keyTimes(clip, refs)
    startDrag(e, {
      move: (_dx, _dy, m) => scaleKeyframeRange(clip, refs, start, side, timeAt(m.clientX)),
      end: (dragged) => {
        if (dragged) finishKeyframeDrag(clip, refs, 0)
      },
    })
  }

  /** Earliest and latest selected time, when at least two selected keys differ in time. */
  function selectionSpan(): { lo: number; hi: number } | null {
    const clip = win.clip
    if (!clip || win.selectedKeys.length < 2) return null
    const times = win.selectedKeys.map((r) => findKey(clip, r)?.time).filter((x): x is number => x !== undefined)
    const lo = Math.min(...times)
    const hi = Math.max(...times)
    return hi > lo ? { lo, hi } : null
  }

  return { pressKey, keyMenu, laneMenu, pressRangeHandle, selectionSpan, unitsPerPx }
}
