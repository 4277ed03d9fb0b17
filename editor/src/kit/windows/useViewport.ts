import { onBeforeUnmount, onMounted, reactive } from 'vue'
import { isNarrowLayout } from './windowGeometry'

/** The viewport's size, and whether the narrow layout applies, kept up to date while mounted. */
export function useViewport() {
  const state = reactive({ width: window.innerWidth, height: window.innerHeight, narrow: isNarrowLayout(window.innerWidth) })
  const update = () => {
    state.width = window.innerWidth
    state.height = window.innerHeight
    state.narrow = isNarrowLayout(state.width)
  }
  onMounted(() => window.addEventListener('resize', update))
  onBeforeUnmount(() => window.removeEventListener('resize', update))
  return state
}
