import { createApp } from 'vue'
import { createPinia } from 'pinia'
import App from './App.vue'
import './frame/theme/palette.css'
import './frame/theme/base.css'
import { i18n, restoreLanguage } from './frame/catalogue'
import { applyTheme } from './frame/theme/theme'
import { readSetting } from './frame/settings/settingDefaults'
import { installTooltips } from './frame/widgets/tooltip/tooltip'

restoreLanguage()
installTooltips()
applyTheme(readSetting('theme'))

const app = createApp(App)
app.use(createPinia())
app.use(i18n)
app.mount('#app')
