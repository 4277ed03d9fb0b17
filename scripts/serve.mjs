// Serves the editor's production build to a browser on 127.0.0.1 (make serve).
import { preview } from 'vite'

const portArg = process.argv.indexOf('--port')
const port = Number(portArg > 0 ? process.argv[portArg + 1] : process.env.PORT ?? 4173)

const server = await preview({
  configFile: new URL('../editor/vite.config.ts', import.meta.url).pathname,
  preview: { host: '127.0.0.1', port, strictPort: true, open: false },
  logLevel: 'warn',
})
console.log(`Project Zarvok editor: http://127.0.0.1:${server.config.preview.port}/`)
