// Development page showing the shared widgets side by side in both themes (npm run dev, then open
// /dev/gallery.html). Not part of the editor build.
import { createApp } from 'vue'
import { createPinia } from 'pinia'
import '@/kit/theme/palette.css'
import '@/kit/theme/base.css'
import { i18n } from '@/kit/catalogue'
import { installTooltips } from '@/kit/widgets/tooltip/tooltip'
import WidgetGallery from './WidgetGallery.vue'

installTooltips()
createApp(WidgetGallery).use(createPinia()).use(i18n).mount('#app')
