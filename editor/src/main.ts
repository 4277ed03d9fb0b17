import { createApp } from 'vue'
import { createPinia } from 'pinia'
import App from './App.vue'
import './frame/theme/palette.css'
import './frame/theme/base.css'
import { i18n } from './frame/catalogue'
import { startEditor } from './frame/startup'
import { registerProjectSettingsWindow } from './build/projectSettings/projectSettingsWindow'

const app = createApp(App)
const pinia = createPinia()
app.use(pinia)
app.use(i18n)
registerProjectSettingsWindow()
void startEditor(app, pinia, '#app')
