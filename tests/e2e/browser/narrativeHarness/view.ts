import { shallowReactive, type Component } from 'vue'

export const view = shallowReactive<{ component: Component | null; props: Record<string, unknown>; key: number; width: number; height: number }>({
  component: null,
  props: {},
  key: 0,
  width: 500,
  height: 400,
})
