// An in-memory Cache Storage with the calls the preview uses.

export class FakeCache {
  readonly entries = new Map<string, Response>()
  async put(request: RequestInfo | URL, response: Response): Promise<void> {
    this.entries.set(String(request instanceof Request ? request.url : request), response)
  }
  async keys(): Promise<Request[]> {
    return [...this.entries.keys()].map((url) => new Request(url))
  }
  async delete(request: RequestInfo | URL): Promise<boolean> {
    return this.entries.delete(String(request instanceof Request ? request.url : request))
  }
  async match(request: RequestInfo | URL): Promise<Response | undefined> {
    return this.entries.get(String(request instanceof Request ? request.url : request))?.clone()
  }
}

export class FakeCacheStorage {
  readonly caches = new Map<string, FakeCache>()
  async open(name: string): Promise<FakeCache> {
    if (!this.caches.has(name)) this.caches.set(name, new FakeCache())
    return this.caches.get(name)!
  }
  asCacheStorage(): CacheStorage {
    return this as unknown as CacheStorage
  }
}

/** A service-worker container whose `ready` resolves at once, or never. */
export function fakeServiceWorker(active = true): ServiceWorkerContainer {
  return { ready: active ? Promise.resolve({}) : new Promise(() => {}) } as unknown as ServiceWorkerContainer
}

/** Enough of a window for the pop-up code: records where it was sent and whether it was closed. */
export class FakePopup {
  closed = false
  innerWidth = 800
  innerHeight = 500
  resizedBy: [number, number] | null = null
  focused = false
  readonly location = { href: 'about:blank' }
  readonly document = { title: '', body: { style: { cssText: '' }, textContent: '', replaceChildren() {} } }
  close() {
    this.closed = true
  }
  resizeBy(dx: number, dy: number) {
    this.resizedBy = [dx, dy]
  }
  focus() {
    this.focused = true
  }
  asWindow(): Window {
    return this as unknown as Window
  }
}
