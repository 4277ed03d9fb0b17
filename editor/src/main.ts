import { createApp } from 'vue'
import { createPinia } from 'pinia'
import App from './App.vue'
import './frame/theme/palette.css'
import './frame/theme/base.css'
import { i18n } from './frame/catalogue'
import { startEditor } from './frame/startup'
import { registerBuildWindow } from './build/registerBuildWindow'
import { registerNarrativeWindows } from './narrative/narrativeWindows'

registerNarrativeWindows()

const app = createApp(App)
const pinia = createPinia()
app.use(pinia)
app.use(i18n)
registerBuildWindow()
void startEditor(app, pinia, '#app')
