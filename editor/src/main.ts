import { createApp } from 'vue'
import { createPinia } from 'pinia'
import App from './App.vue'
import { i18n } from './frame/catalogue'
import { persistProjectStore } from './project/projectStore'

const app = createApp(App)
const pinia = createPinia()
app.use(pinia)
app.use(i18n)
persistProjectStore()
app.mount('#app')
