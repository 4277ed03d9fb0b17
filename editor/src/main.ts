import { startupMark } from '@/shell/startupMarks'
import { createApp } from 'vue'
import { createPinia } from 'pinia'
import App from '@/App.vue'
import '@/kit/theme/palette.css'
import '@/kit/theme/base.css'
import { i18n } from '@/kit/catalogue'
import { startEditor } from '@/shell/startup'
import { registerBuildWindow } from '@/build/registerBuildWindow'
import { registerProblemsWindow } from '@/diagnostics/registerProblemsWindow'
import { registerNarrativeWindows } from '@/narrative/narrativeWindows'
import { registerSceneWindows } from '@/scenes/sceneWindows'
import { registerFileManager } from '@/project/fileManager/registerFileManager'
import { registerProjectSettingsWindow } from '@/build/projectSettings/projectSettingsWindow'
import { registerViewerWindows } from '@/shell/viewers/registerViewerWindows'

startupMark('modules-evaluated')
registerNarrativeWindows()
registerSceneWindows()
registerFileManager()
registerProjectSettingsWindow()
registerViewerWindows()

const app = createApp(App)
const pinia = createPinia()
app.use(pinia)
app.use(i18n)
registerBuildWindow()
registerProblemsWindow()
void startEditor(app, pinia, '#app')
