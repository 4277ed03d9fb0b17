import { defineStore } from 'pinia'
import { computed, nextTick, reactive, ref, watch } from 'vue'
import { t } from '@/kit/catalogue'
import { confirmDialog, errorDialog, promptDialog } from '@/kit/widgets/dialog/dialogService'
import { useSceneEditStore } from '../editor/sceneEditStore'
import { findNode } from '../sceneTree'
import type { SceneNode } from '../sceneTypes'
import { normaliseClipSet, type Clip, type ClipSet } from './clipModel'
import * as ops from './clipOperations'
import type { ClipboardEntry, KeyRef } from './clipOperations'
import { ClipPreview } from './animationPreview'

// The animation window's state and operations. Clips live in the active animator's
// `animatedProperties` inside the scene being edited, so every edit made here changes the scene tree:
// the scene editor marks itself changed and takes an undo snapshot exactly as for its own edits.

export type PlaybackState = 'stopped' | 'playing' | 'paused'
export type ViewTab = 'dope' | 'curve'

export const INITIAL_SCALE = 0.15
export const ROW_HEIGHT = 29

/** The questions the window asks; tests answer them without the dialog service. */
export interface AnimationQuestions {
  clipName(title: string, initial: string, confirm: string): Promise<string | null>
  confirmDelete(name: string): Promise<boolean>
  durationRefused(): Promise<void>
}

const dialogQuestions: AnimationQuestions = {
  clipName: (title, initial, confirm) =>
    promptDialog({
      title,
      initialValue: initial,
      placeholder: t('animationWindow.clip.namePlaceholder'),
      emptyMessage: t('animationWindow.clip.nameEmpty'),
      confirmLabel: confirm,
    }),
  confirmDelete: (name) => confirmDialog(t('animationWindow.clip.deleteTitle'), t('animationWindow.clip.deleteMessage', { name }), t('animationWindow.clip.deleteConfirm'), true),
  durationRefused: () => errorDialog(t('animationWindow.duration.refusedTitle'), t('animationWindow.duration.refusedMessage')),
}

export const useAnimationWindowStore = defineStore('animationWindow', () => {
  const scene = useSceneEditStore()
  let questions: AnimationQuestions = dialogQuestions

  const animator = computed<SceneNode | null>(() => {
    const id = scene.activeAnimatorId
    const node = id ? findNode(scene.sceneRoot, id) : null
    return node?.type === 'animator' ? node : null
  })
  const clipSet = computed<ClipSet | null>(() => {
    const set = animator.value?.props.animatedProperties as ClipSet | undefined
    return set && Array.isArray(set.clips) ? set : null
  })

  const selectedClipId = ref<string | null>(null)
  const selectedTrackIds = reactive(new Set<string>())
  const selectedKeys = ref<KeyRef[]>([])
  const selectedMarkerId = ref<string | null>(null)
  const tab = ref<ViewTab>('dope')
  const scrollTop = ref(0)
  const playback = ref<PlaybackState>('stopped')
  const clipboard = ref<ClipboardEntry[]>([])
  const scale = ref(INITIAL_SCALE)
  const pan = ref(0)
  const playheadMs = ref(0)
  /** Markers flashing because the playhead just crossed them. */
  const flashing = reactive(new Set<string>())

  const preview = new ClipPreview()
  let previewing = false
  let frame = 0
  let lastFrameAt = 0

  const clip = computed<Clip | null>(() => (clipSet.value ? ops.findClip(clipSet.value, selectedClipId.value) : null))
  const selectedKey = computed<KeyRef | null>(() => (selectedKeys.value.length === 1 ? selectedKeys.value[0] : null))
  const isDefault = computed(() => !!clip.value && clipSet.value?.defaultClipId === clip.value.id)

  function clearSelection(): void {
    selectedTrackIds.clear()
    selectedKeys.value = []
    selectedMarkerId.value = null
  }

  // An animator stored in an older form is brought into the current one when it becomes active; that
  // rewrite is an edit of the scene like any other.
  watch(
    () => scene.activeAnimatorId,
    () => {
      stop()
      clearSelection()
      const node = animator.value
      if (node) {
        const stored = node.props.animatedProperties as Record<string, unknown> | undefined
        const current = !!stored && Array.isArray(stored.clips) && stored.clips.every((c) => Array.isArray((c as Clip)?.events)) && 'defaultClipId' in stored
        if (!current) node.props.animatedProperties = normaliseClipSet(stored) as unknown as Record<string, unknown>
        const set = clipSet.value!
        selectedClipId.value = set.defaultClipId && ops.findClip(set, set.defaultClipId) ? set.defaultClipId : (set.clips[0]?.id ?? null)
      } else selectedClipId.value = null
    },
    { immediate: true },
  )

  // Clip edits change the scene's tree in place, where the scene editor does not look for changes on its
  // own: it is told, which marks the scene changed and takes the edit into its undo history.
  watch(
    () => {
      const set = clipSet.value
      return set ? `${scene.activeAnimatorId}\u0000${JSON.stringify(set)}` : ''
    },
    (now, before) => {
      if (now && before && now.slice(0, now.indexOf('\u0000')) === before.slice(0, before.indexOf('\u0000'))) scene.noteChange()
    },
    { flush: 'sync' },
  )

  // Undo can take the selected clip away; the window then shows its empty state rather than a ghost.
  watch(clip, (c) => {
    if (!c && selectedClipId.value && clipSet.value) selectedClipId.value = clipSet.value.clips[0]?.id ?? null
  })

  function selectClip(id: string | null): void {
    if (id === selectedClipId.value) return
    stop()
    clearSelection()
    selectedClipId.value = id
  }

  // ---- clips ---------------------------------------------------------------------------------------

  async function addClip(): Promise<void> {
    const set = clipSet.value
    if (!set) return
    const name = await questions.clipName(t('animationWindow.clip.newTitle'), ops.uniqueClipName(set, 'Animation'), t('animationWindow.clip.create'))
    if (!name?.trim() || clipSet.value !== set) return
    const added = ops.addClip(set, name)
    selectClip(added.id)
  }

  async function renameClip(): Promise<void> {
    const set = clipSet.value
    const c = clip.value
    if (!set || !c) return
    const name = await questions.clipName(t('animationWindow.clip.renameTitle'), c.name, t('animationWindow.clip.rename'))
    if (name?.trim()) ops.renameClip(set, c.id, name)
  }

  function duplicateClip(): void {
    const set = clipSet.value
    if (!set || !clip.value) return
    const copy = ops.duplicateClip(set, clip.value.id)
    if (copy) selectClip(copy.id)
  }

  async function deleteClip(): Promise<void> {
    const set = clipSet.value
    const c = clip.value
    if (!set || !c) return
    if (!(await questions.confirmDelete(c.name))) return
    const next = ops.deleteClip(set, c.id)
    selectClip(next)
  }

  function toggleDefault(): void {
    if (clipSet.value && clip.value) ops.toggleDefaultClip(clipSet.value, clip.value.id)
  }

  function toggleLoop(): void {
    if (clip.value) ops.toggleLoop(clip.value)
  }

  /** Commits the duration field; false (after telling the author) when the value is refused. */
  async function commitDuration(ms: number): Promise<boolean> {
    const c = clip.value
    if (!c) return false
    const result = ops.setClipDuration(c, Math.round(ms))
    if (!result.ok) {
      await questions.durationRefused()
      return false
    }
    playheadMs.value = Math.min(playheadMs.value, c.durationMs)
    return true
  }

  // ---- tracks ------------------------------------------------------------------------------------

  function addTrack(property: string, target: string | null): void {
    const c = clip.value
    if (!c) return
    const track = ops.addTrack(c, property, target)
    if (track) selectTrack(track.id, false)
  }

  function selectTrack(id: string, toggle: boolean): void {
    if (!toggle) {
      selectedTrackIds.clear()
      selectedTrackIds.add(id)
    } else if (selectedTrackIds.has(id)) selectedTrackIds.delete(id)
    else selectedTrackIds.add(id)
  }

  function removeTrack(id: string): void {
    if (!clip.value) return
    ops.removeTrack(clip.value, id)
    selectedTrackIds.delete(id)
    selectedKeys.value = selectedKeys.value.filter((k) => k.trackId !== id)
  }

  // ---- keyframes and markers ---------------------------------------------------------------------

  const timeOf = (ms: number) => (clip.value && clip.value.durationMs > 0 ? ops.clamp01(ms / clip.value.durationMs) : 0)

  function addKeyframeAt(trackId: string, time: number, value?: number): void {
    const c = clip.value
    if (!c) return
    const key = ops.addKeyframe(c, trackId, time, value)
    if (key) {
      selectedKeys.value = [{ trackId, keyId: key.id }]
      selectedMarkerId.value = null
    }
  }

  function isKeySelected(ref: KeyRef): boolean {
    return selectedKeys.value.some((k) => k.keyId === ref.keyId && k.trackId === ref.trackId)
  }

  function setKeySelection(refs: KeyRef[]): void {
    selectedKeys.value = refs
    if (refs.length) selectedMarkerId.value = null
  }

  function deleteSelection(): void {
    const c = clip.value
    if (!c) return
    if (selectedMarkerId.value) {
      ops.deleteMarker(c, selectedMarkerId.value)
      selectedMarkerId.value = null
    } else if (selectedKeys.value.length) {
      ops.deleteKeyframes(c, selectedKeys.value)
      selectedKeys.value = []
    }
  }

  function copySelection(): void {
    if (clip.value && selectedKeys.value.length) clipboard.value = ops.copyKeyframes(clip.value, selectedKeys.value)
  }

  function paste(time: number): void {
    if (clip.value && clipboard.value.length) setKeySelection(ops.pasteKeyframes(clip.value, clipboard.value, time))
  }

  function addMarkerAt(time: number): void {
    if (!clip.value) return
    const marker = ops.addMarker(clip.value, time)
    selectedMarkerId.value = marker.id
    selectedKeys.value = []
  }

  // ---- timeline, playhead and preview ----------------------------------------------------------

  function setScale(s: number): void {
    scale.value = ops.clampScale(s)
  }

  function showFrame(): void {
    const node = animator.value
    const c = clip.value
    if (!node || !c) return
    try {
      preview.show(node, c, timeOf(playheadMs.value))
      previewing = true
    } catch (err) {
      // A track naming a property this version does not know cannot be shown; the rest of the
      // window keeps working.
      console.warn('animation preview:', err)
    }
  }

  function movePlayhead(ms: number): void {
    const c = clip.value
    if (!c) return
    const next = Math.min(c.durationMs, Math.max(0, Number.isFinite(ms) ? ms : 0))
    for (const id of ops.crossedMarkers(c, playheadMs.value, next)) flash(id)
    playheadMs.value = next
  }

  const flashTimers = new Map<string, ReturnType<typeof setTimeout>>()
  function flash(id: string): void {
    flashing.add(id)
    clearTimeout(flashTimers.get(id))
    flashTimers.set(
      id,
      setTimeout(() => {
        flashing.delete(id)
        flashTimers.delete(id)
      }, 300),
    )
  }

  /** Seeking: the canvas shows the frame under the playhead. */
  function seek(ms: number): void {
    if (playback.value === 'playing') pause()
    movePlayhead(ms)
    showFrame()
  }

  function tick(now: number): void {
    const c = clip.value
    if (playback.value !== 'playing' || !c) return
    const dt = now - lastFrameAt
    lastFrameAt = now
    let next = playheadMs.value + dt
    if (next >= c.durationMs) {
      if (c.iterationCount === 'infinite') {
        movePlayhead(c.durationMs)
        playheadMs.value = 0
        next = next - c.durationMs
      } else {
        movePlayhead(c.durationMs)
        showFrame()
        playback.value = 'stopped'
        return
      }
    }
    movePlayhead(next)
    showFrame()
    frame = requestAnimationFrame(tick)
  }

  function play(): void {
    const c = clip.value
    if (!c || playback.value === 'playing') return
    if (playheadMs.value >= c.durationMs - 0.5) playheadMs.value = 0
    playback.value = 'playing'
    showFrame()
    lastFrameAt = performance.now()
    frame = requestAnimationFrame(tick)
  }

  function pause(): void {
    if (playback.value !== 'playing') return
    cancelAnimationFrame(frame)
    playback.value = 'paused'
  }

  function stop(): void {
    cancelAnimationFrame(frame)
    playback.value = 'stopped'
    playheadMs.value = 0
    preview.clear()
    previewing = false
  }

  // Edits made while a frame is shown (dragging a keyframe, changing a value) show at once.
  watch(
    clip,
    () => {
      if (previewing && playback.value !== 'playing') void nextTick(showFrame)
    },
    { deep: true },
  )

  return {
    animator,
    clipSet,
    clip,
    selectedClipId,
    selectedTrackIds,
    selectedKeys,
    selectedKey,
    selectedMarkerId,
    isDefault,
    tab,
    scrollTop,
    playback,
    clipboard,
    scale,
    pan,
    playheadMs,
    flashing,
    selectClip,
    addClip,
    renameClip,
    duplicateClip,
    deleteClip,
    toggleDefault,
    toggleLoop,
    commitDuration,
    addTrack,
    selectTrack,
    removeTrack,
    addKeyframeAt,
    isKeySelected,
    setKeySelection,
    deleteSelection,
    copySelection,
    paste,
    addMarkerAt,
    setScale,
    seek,
    play,
    pause,
    stop,
    timeOf,
    /** Replaces the dialogs (tests); null restores them. */
    connectQuestions: (given: AnimationQuestions | null) => (questions = given ?? dialogQuestions),
  }
})
