// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { nextTick } from 'vue'
import { projectWith } from '@/narrative/testSupport/chapterProject'
import { useProjectStore } from '@/project/projectStore'
import { useFileIndexStore } from '@/project/fileIndexStore'
import { newSceneText } from '@/project/newFiles'
import { useSceneEditStore } from '../editor/sceneEditStore'
import { useAnimationWindowStore, type AnimationQuestions } from './animationWindowStore'
import type { ClipSet } from './clipModel'
import { findNode } from '../sceneTree'

const SCENE = ['assets', 'scenes', 'Title.zvsc']

async function session(answers: Partial<AnimationQuestions> = {}) {
  const mem = await projectWith({ [SCENE.join('/')]: newSceneText('Title.zvsc', 1280, 720) })
  setActivePinia(createPinia())
  useProjectStore().activeBackend = mem.backend
  await useFileIndexStore().rebuildFileMetas()
  const scene = useSceneEditStore()
  await scene.load(SCENE)
  vi.useFakeTimers()
  const asked: string[] = []
  const win = useAnimationWindowStore()
  win.connectQuestions({
    clipName: async (title, initial) => (asked.push(`${title}|${initial}`), initial),
    confirmDelete: async (name) => (asked.push(`delete ${name}`), true),
    durationRefused: async () => void asked.push('refused'),
    ...answers,
  })
  const animator = scene.addNode('__root__', 'animator')!
  await nextTick()
  vi.advanceTimersByTime(600)
  // Undo replaces the whole tree, so the animator is looked up afresh every time.
  const set = () => findNode(scene.sceneRoot, animator.id)!.props.animatedProperties as unknown as ClipSet
  return { scene, win, animator, asked, set }
}

beforeEach(() => localStorage.clear())
afterEach(() => vi.useRealTimers())

describe('the animation window on the scene being edited', () => {
  test('clip operations ask with the proposed unique name, select what they make, and delete clears the default', async () => {
    const { win, asked, set } = await session()
    await win.addClip()
    await win.addClip()
    expect(set().clips.map((c) => c.name)).toEqual(['Animation', 'Animation 2'])
    expect(asked).toEqual(['New Animation|Animation', 'New Animation|Animation 2'])
    expect(win.clip?.name).toBe('Animation 2')
    win.toggleDefault()
    win.duplicateClip()
    // The copy's name is made unique from its source's own name.
    expect(win.clip?.name).toBe('Animation 2 2')
    expect(set().clips.map((c) => c.name)).toEqual(['Animation', 'Animation 2', 'Animation 2 2'])
    win.selectClip(set().defaultClipId)
    await win.deleteClip()
    expect(asked.at(-1)).toBe('delete Animation 2')
    expect(set().defaultClipId).toBeNull()
    expect(win.clip?.name).toBe('Animation')
  })

  test('a cancelled prompt or refused delete changes nothing; a duration of zero is refused with a message', async () => {
    const { win, asked, set } = await session({ clipName: async () => null, confirmDelete: async () => false })
    await win.addClip()
    expect(set().clips).toEqual([])
    set().clips.push({ id: 'ancl-1', name: 'Walk', properties: [], events: [], durationMs: 1000, iterationCount: 1, fillMode: 'forwards' })
    win.selectClip('ancl-1')
    await win.deleteClip()
    expect(set().clips).toHaveLength(1)
    expect(await win.commitDuration(0)).toBe(false)
    expect(asked).toEqual(['refused'])
    expect(set().clips[0].durationMs).toBe(1000)
    expect(await win.commitDuration(1500)).toBe(true)
    expect(set().clips[0].durationMs).toBe(1500)
  })

  test('window edits mark the scene changed and are undone by the scene editor', async () => {
    const { scene, win, set } = await session()
    await win.addClip()
    vi.advanceTimersByTime(600)
    win.addTrack('x', null)
    const track = set().clips[0].properties[0]
    vi.advanceTimersByTime(600)
    win.addKeyframeAt(track.id, 0.5, 40)
    vi.advanceTimersByTime(600)
    expect(scene.isDirty).toBe(true)
    expect(set().clips[0].properties[0].keyframes.map((k) => k.value)).toEqual([0, 40, 0])
    expect(scene.undo()).toBe(true)
    expect(set().clips[0].properties[0].keyframes.map((k) => k.value)).toEqual([0, 0])
    expect(scene.undo()).toBe(true)
    expect(set().clips[0].properties).toEqual([])
    expect(scene.redo()).toBe(true)
    expect(set().clips[0].properties).toHaveLength(1)
  })

  test('edits of an animator shown in the window while another node is selected still reach undo', async () => {
    const { scene, win, animator, set } = await session()
    const other = scene.addNode('__root__', 'text')!
    scene.selectedId = other.id
    scene.activeAnimatorId = animator.id
    await nextTick()
    vi.advanceTimersByTime(600)
    await scene.save()
    expect(scene.isDirty).toBe(false)
    await win.addClip()
    expect(scene.isDirty).toBe(true)
    vi.advanceTimersByTime(600)
    expect(set().clips).toHaveLength(1)
    expect(scene.undo()).toBe(true)
    expect(set().clips).toEqual([])
    expect(scene.isDirty).toBe(false)
  })

  test('copy and paste at the playhead, and Delete takes a selected marker before keyframes', async () => {
    const { win, set } = await session()
    await win.addClip()
    win.addTrack('opacity', null)
    const track = set().clips[0].properties[0]
    win.setKeySelection([{ trackId: track.id, keyId: track.keyframes[0].id }])
    win.copySelection()
    win.paste(0.25)
    expect(track.keyframes.map((k) => k.time)).toEqual([0, 0.25, 1])
    expect(win.selectedKey?.keyId).toBe(track.keyframes[1].id)
    win.addMarkerAt(0.5)
    win.setKeySelection([{ trackId: track.id, keyId: track.keyframes[1].id }])
    win.selectedMarkerId = set().clips[0].events[0].id
    win.deleteSelection()
    expect(set().clips[0].events).toEqual([])
    expect(track.keyframes).toHaveLength(3)
    win.deleteSelection()
    expect(track.keyframes.map((k) => k.time)).toEqual([0, 1])
  })

  test('an animator stored in the older single-animation form is brought into the clip form when activated', async () => {
    const { scene, win } = await session()
    const old = scene.addNode('__root__', 'animator')!
    scene.select('__root__')
    old.props.animatedProperties = { properties: [], durationMs: 700, autoplay: true }
    scene.select(old.id)
    await nextTick()
    const set = old.props.animatedProperties as unknown as ClipSet
    expect(set.clips).toHaveLength(1)
    expect(set.defaultClipId).toBe(set.clips[0].id)
    expect(win.clip?.durationMs).toBe(700)
  })
})
