// Serves the editor's production build to a browser on 127.0.0.1 (make serve).
import { preview } from 'vite'

const portArg = process.argv.indexOf('--port')
const port = Number(portArg > 0 ? process.argv[portArg + 1] : process.env.PORT ?? 4173)

// A page the author has open elsewhere can point a name of its own at 127.0.0.1 (DNS rebinding) and
// reach this server as its own origin; its requests carry that name in Host. Only this machine's
// loopback names with this server's port are answered.
function isLoopbackHost(host, ownPort) {
  if (typeof host !== 'string') return false
  const suffix = `:${ownPort}`
  if (!host.endsWith(suffix)) return false
  const name = host.slice(0, -suffix.length)
  return name === '127.0.0.1' || name === '[::1]' || name.toLowerCase() === 'localhost'
}

const loopbackOnly = {
  name: 'zarvok-loopback-only',
  // In front of the whole request handler, before the server listens: nothing of the preview
  // server's own (its host check included) sees such a request.
  configurePreviewServer(server) {
    const http = server.httpServer
    const handlers = http.listeners('request')
    http.removeAllListeners('request')
    http.on('request', (req, res) => {
      const hosts = req.headersDistinct?.host ?? []
      if (hosts.length === 1 && isLoopbackHost(hosts[0], port)) {
        for (const handle of handlers) handle.call(http, req, res)
        return
      }
      res.writeHead(421, { 'Content-Type': 'text/plain; charset=utf-8', Connection: 'close' })
      res.end('This server answers only requests for its own loopback address.\n')
    })
  },
}

const server = await preview({
  configFile: new URL('../editor/vite.config.ts', import.meta.url).pathname,
  preview: { host: '127.0.0.1', port, strictPort: true, open: false },
  plugins: [loopbackOnly],
  logLevel: 'warn',
})
console.log(`Project Zarvok editor: http://127.0.0.1:${server.config.preview.port}/`)
