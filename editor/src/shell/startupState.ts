import { reactive } from 'vue'

/** Whether start-up has finished deciding between the hub and the workspace. */
export const startupState = reactive({ ready: false })
