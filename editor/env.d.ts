/// <reference types="vite/client" />
declare module '*.vue' {
  import type { DefineComponent } from 'vue'
  const component: DefineComponent<object, object, unknown>
  export default component
}

declare const __ZARVOK_VERSION__: string
declare const __ZARVOK_BUILD_DATE__: string
