import { ref } from 'vue'

/**
 * Set when the author ticked "Initialize Git" while creating the project that is opening now; the
 * version-control set-up reads and clears it once the project is open.
 */
export const versionControlRequested = ref(false)
