import { defineConfig } from 'vitest/config'
import { fileURLToPath } from 'node:url'
import { versionDefine } from './support/productVersion'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))

// End-to-end suites drive real browsers and the real desktop host; they run one file at a time
// so that two Chromium instances or two hosts never fight for the machine's two cores.
export default defineConfig({
  root: repoRoot,
  define: versionDefine,
  resolve: {
    alias: {
      '@': `${repoRoot}editor/src`,
      '@runtime': `${repoRoot}build-templates`,
    },
  },
  test: {
    include: [process.env.E2E_SUITE === 'desktop' ? 'tests/e2e/desktop/**/*.e2e.ts' : 'tests/e2e/browser/**/*.e2e.ts'],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 120_000,
    environment: 'node',
  },
})
