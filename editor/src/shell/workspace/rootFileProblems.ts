// When the open project's root files could not be used, the workspace says which file and what is
// wrong, and asks what to do: rebuild the index or replace styles/variables (each after a backup copy
// beside the file), or leave the file as it is, in which case its store stays read-only for the
// session. Nothing is rewritten unasked; the stores own the operations.

import { watch } from 'vue'
import { t } from '@/kit/catalogue'
import { errorDialog, openDialog } from '@/kit/widgets/dialog/dialogService'
import { useFileIndexStore } from '@/project/fileIndexStore'
import { useStylesStore } from '@/project/stylesStore'
import { useVariablesStore } from '@/project/variablesStore'
import type { RootFileProblem } from '@/project/rootFileWriter'

interface Choice {
  problem: RootFileProblem
  kind: 'index' | 'styles' | 'variables'
  fix: () => Promise<void>
}

function pendingChoices(): Choice[] {
  const index = useFileIndexStore()
  const styles = useStylesStore()
  const variables = useVariablesStore()
  const choices: Choice[] = []
  if (index.problem) choices.push({ problem: index.problem, kind: 'index', fix: () => index.rebuildAfterProblem() })
  if (styles.problem) choices.push({ problem: styles.problem, kind: 'styles', fix: () => styles.replaceAfterProblem() })
  if (variables.problem) choices.push({ problem: variables.problem, kind: 'variables', fix: () => variables.replaceAfterProblem() })
  return choices
}

async function ask(choice: Choice): Promise<void> {
  let chosen = false
  const { file, problem } = choice.problem
  await openDialog({
    title: t('projectEditor.rootFileProblem.title', { file }),
    message: t(`projectEditor.rootFileProblem.${choice.kind}`, { file, problem, backup: `${file}.bak` }),
    variant: 'warning',
    cancelLabel: t('projectEditor.rootFileProblem.leave'),
    actions: [
      {
        label: t(choice.kind === 'index' ? 'projectEditor.rootFileProblem.rebuild' : 'projectEditor.rootFileProblem.replace'),
        style: 'danger',
        action: () => (chosen = true),
      },
    ],
  })
  if (!chosen) return
  try {
    await choice.fix()
  } catch (err) {
    await errorDialog(t('projectEditor.rootFileProblem.fixFailed', { file }), err instanceof Error ? err.message : String(err))
  }
}

/** Asks about each unusable root file once per opened project. */
export function watchRootFileProblems(): void {
  const asked = new Set<RootFileProblem>()
  let asking = false
  const run = async () => {
    if (asking) return
    asking = true
    try {
      for (;;) {
        const next = pendingChoices().find((c) => !asked.has(c.problem))
        if (!next) break
        asked.add(next.problem)
        await ask(next)
      }
    } finally {
      asking = false
    }
  }
  watch(
    () => pendingChoices().map((c) => c.problem),
    () => void run(),
    { immediate: true },
  )
}
