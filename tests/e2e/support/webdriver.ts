// A minimal W3C WebDriver client over fetch, for WebKitWebDriver (package webkit2gtk-driver).
import { spawn, type ChildProcess } from 'node:child_process'
import net from 'node:net'

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf'

export class WebDriverError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(`${code}: ${message}`)
  }
}

export async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = net.createServer()
    server.once('error', reject)
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as net.AddressInfo
      server.close(() => resolve(port))
    })
  })
}

async function call(base: string, method: string, path: string, body?: unknown): Promise<any> {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  const text = await response.text()
  const parsed = text ? JSON.parse(text) : {}
  const value = parsed.value
  if (!response.ok) {
    throw new WebDriverError(value?.error ?? String(response.status), value?.message ?? text)
  }
  return value
}

/** A WebKitWebDriver process on a free loopback port. `env` is what the browser it starts sees. */
export class WebDriver {
  private constructor(
    readonly base: string,
    private readonly process: ChildProcess,
    readonly log: string[],
  ) {}

  static async start(env: NodeJS.ProcessEnv = process.env, binary = '/usr/bin/WebKitWebDriver'): Promise<WebDriver> {
    const port = await freePort()
    const child = spawn(binary, [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: ['ignore', 'pipe', 'pipe'] })
    const log: string[] = []
    child.stdout!.on('data', (d) => log.push(String(d)))
    child.stderr!.on('data', (d) => log.push(String(d)))
    // Never outlive the test run, whatever ends it.
    const kill = () => child.kill('SIGKILL')
    process.once('exit', kill)
    child.once('exit', () => process.off('exit', kill))
    const driver = new WebDriver(`http://127.0.0.1:${port}`, child, log)
    for (let i = 0; i < 200; i++) {
      try {
        const status = await call(driver.base, 'GET', '/status')
        if (status?.ready) return driver
      } catch {
        // not listening yet
      }
      if (child.exitCode !== null || child.signalCode !== null) break
      await new Promise((r) => setTimeout(r, 50))
    }
    child.kill()
    throw new Error(`WebKitWebDriver did not start:\n${log.join('')}`)
  }

  async newSession(capabilities: unknown): Promise<Session> {
    const value = await call(this.base, 'POST', '/session', { capabilities })
    return new Session(this.base, value.sessionId)
  }

  async stop(): Promise<void> {
    // A process ended by a signal has a signalCode and no exitCode.
    if (this.process.exitCode !== null || this.process.signalCode !== null) return
    const exited = new Promise((r) => this.process.once('exit', r))
    this.process.kill('SIGTERM')
    const forced = setTimeout(() => this.process.kill('SIGKILL'), 5000)
    await exited
    clearTimeout(forced)
  }
}

export class Session {
  constructor(
    private readonly base: string,
    readonly id: string,
  ) {}

  command(method: string, path: string, body?: unknown): Promise<any> {
    return call(this.base, method, `/session/${this.id}${path}`, body)
  }

  navigate(url: string): Promise<void> {
    return this.command('POST', '/url', { url })
  }
  url(): Promise<string> {
    return this.command('GET', '/url')
  }
  title(): Promise<string> {
    return this.command('GET', '/title')
  }
  async find(css: string): Promise<string> {
    const element = await this.command('POST', '/element', { using: 'css selector', value: css })
    return element[ELEMENT_KEY]
  }
  async findXPath(xpath: string): Promise<string> {
    const element = await this.command('POST', '/element', { using: 'xpath', value: xpath })
    return element[ELEMENT_KEY]
  }
  clear(element: string): Promise<void> {
    return this.command('POST', `/element/${element}/clear`, {})
  }
  type(element: string, text: string): Promise<void> {
    return this.command('POST', `/element/${element}/value`, { text })
  }
  text(element: string): Promise<string> {
    return this.command('GET', `/element/${element}/text`)
  }
  click(element: string): Promise<void> {
    return this.command('POST', `/element/${element}/click`, {})
  }
  /** Runs `script` as a function body in the page; `arguments` holds `args`. */
  execute<T = unknown>(script: string, args: unknown[] = []): Promise<T> {
    return this.command('POST', '/execute/sync', { script, args })
  }
  /** Like execute, but the script's last argument is a callback that ends it. */
  executeAsync<T = unknown>(script: string, args: unknown[] = []): Promise<T> {
    return this.command('POST', '/execute/async', { script, args })
  }
  /**
   * Awaits an async function body in the page and returns its result, or throws with the message
   * of what it rejected with.
   */
  async evaluate<T = unknown>(body: string, args: unknown[] = []): Promise<T> {
    const outcome = await this.executeAsync<{ ok: boolean; value?: T; error?: string }>(
      `const done = arguments[arguments.length - 1];
       (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
         .then((value) => done({ ok: true, value }), (e) => done({ ok: false, error: String(e && e.message || e) }))`,
      args,
    )
    if (!outcome.ok) throw new Error(outcome.error)
    return outcome.value as T
  }
  /** Moves into a frame (an element of the current one), or back to the top with null. */
  switchToFrame(element: string | null): Promise<void> {
    return this.command('POST', '/frame', { id: element === null ? null : elementReference(element) })
  }
  setScriptTimeout(ms: number): Promise<void> {
    return this.command('POST', '/timeouts', { script: ms })
  }
  windowHandles(): Promise<string[]> {
    return this.command('GET', '/window/handles')
  }
  windowHandle(): Promise<string> {
    return this.command('GET', '/window')
  }
  switchToWindow(handle: string): Promise<void> {
    return this.command('POST', '/window', { handle })
  }
  /** The page as a PNG (the web view's content, not the window frame). */
  async screenshot(): Promise<Buffer> {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64')
  }
  performActions(actions: unknown[]): Promise<void> {
    return this.command('POST', '/actions', { actions })
  }
  releaseActions(): Promise<void> {
    return this.command('DELETE', '/actions')
  }
  delete(): Promise<void> {
    return this.command('DELETE', '')
  }
}

export const elementReference = (element: string) => ({ [ELEMENT_KEY]: element })
