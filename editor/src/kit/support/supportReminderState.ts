import { ref } from 'vue'
import { isInsideGameHostingFrame } from '../config/environment'
import { takeSupportReminderTurn } from './supportReminder'

/** Whether the support reminder is on screen. */
export const supportReminderVisible = ref(false)

/** Shows the reminder now (project settings offer this on demand). */
export function showSupportReminder(): void {
  supportReminderVisible.value = true
}

/** At start-up: outside the game-hosting site's frame, show the reminder when its time has come. */
export function maybeShowSupportReminder(now: number = Date.now()): void {
  if (isInsideGameHostingFrame()) return
  if (takeSupportReminderTurn(now)) showSupportReminder()
}
