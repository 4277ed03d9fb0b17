// Where the browser backends remember folder handles across visits: the handle of the last project
// opened in private storage, and every device folder the author has opened or created.

export interface FolderRecord {
  /** 8 characters of a random UUID */
  id: string
  name: string
  handle: FileSystemDirectoryHandle
}

export interface HandleStore {
  getProjectHandle(): Promise<FileSystemDirectoryHandle | null>
  setProjectHandle(handle: FileSystemDirectoryHandle): Promise<void>
  clearProjectHandle(): Promise<void>
  /** Every remembered device folder, in key order. */
  listFolders(): Promise<FolderRecord[]>
  getFolder(id: string): Promise<FolderRecord | null>
  putFolder(record: FolderRecord): Promise<void>
  deleteFolder(id: string): Promise<void>
}

const DB_NAME = 'doravizo_fs'
const DB_VERSION = 2
const HANDLES = 'handles'
const RECENT = 'recentHandles'
const PROJECT_HANDLE_KEY = 'projectHandle'

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result)
    req.onerror = () => reject(req.error)
  })
}

export class IndexedDbHandleStore implements HandleStore {
  private db: Promise<IDBDatabase> | null = null

  private open(): Promise<IDBDatabase> {
    if (!this.db) {
      this.db = new Promise<IDBDatabase>((resolve, reject) => {
        const req = indexedDB.open(DB_NAME, DB_VERSION)
        req.onupgradeneeded = () => {
          const db = req.result
          if (!db.objectStoreNames.contains(HANDLES)) db.createObjectStore(HANDLES)
          if (!db.objectStoreNames.contains(RECENT)) db.createObjectStore(RECENT)
        }
        req.onsuccess = () => resolve(req.result)
        req.onerror = () => reject(req.error)
      })
      this.db.catch(() => {
        this.db = null
      })
    }
    return this.db
  }

  private async run<T>(store: string, mode: IDBTransactionMode, body: (s: IDBObjectStore) => IDBRequest<T>): Promise<T> {
    const db = await this.open()
    const tx = db.transaction(store, mode)
    const done = new Promise<void>((resolve, reject) => {
      tx.oncomplete = () => resolve()
      tx.onerror = () => reject(tx.error)
      tx.onabort = () => reject(tx.error)
    })
    done.catch(() => undefined)
    const result = await request(body(tx.objectStore(store)))
    await done
    return result
  }

  async getProjectHandle(): Promise<FileSystemDirectoryHandle | null> {
    try {
      return ((await this.run(HANDLES, 'readonly', (s) => s.get(PROJECT_HANDLE_KEY))) as FileSystemDirectoryHandle) ?? null
    } catch (err) {
      console.warn('Could not read the remembered project handle:', err)
      return null
    }
  }

  async setProjectHandle(handle: FileSystemDirectoryHandle): Promise<void> {
    await this.run(HANDLES, 'readwrite', (s) => s.put(handle, PROJECT_HANDLE_KEY))
  }

  async clearProjectHandle(): Promise<void> {
    await this.run(HANDLES, 'readwrite', (s) => s.delete(PROJECT_HANDLE_KEY))
  }

  async listFolders(): Promise<FolderRecord[]> {
    try {
      const all = (await this.run(RECENT, 'readonly', (s) => s.getAll())) as FolderRecord[]
      return all.filter((r) => r && typeof r.id === 'string' && r.handle)
    } catch (err) {
      console.warn('Could not read the remembered folders:', err)
      return []
    }
  }

  async getFolder(id: string): Promise<FolderRecord | null> {
    try {
      return ((await this.run(RECENT, 'readonly', (s) => s.get(id))) as FolderRecord) ?? null
    } catch {
      return null
    }
  }

  async putFolder(record: FolderRecord): Promise<void> {
    await this.run(RECENT, 'readwrite', (s) => s.put(record, record.id))
  }

  async deleteFolder(id: string): Promise<void> {
    await this.run(RECENT, 'readwrite', (s) => s.delete(id))
  }
}

export class MemoryHandleStore implements HandleStore {
  projectHandle: FileSystemDirectoryHandle | null = null
  readonly folders = new Map<string, FolderRecord>()

  async getProjectHandle() {
    return this.projectHandle
  }
  async setProjectHandle(handle: FileSystemDirectoryHandle) {
    this.projectHandle = handle
  }
  async clearProjectHandle() {
    this.projectHandle = null
  }
  async listFolders() {
    return [...this.folders.values()].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0))
  }
  async getFolder(id: string) {
    return this.folders.get(id) ?? null
  }
  async putFolder(record: FolderRecord) {
    this.folders.set(record.id, { ...record })
  }
  async deleteFolder(id: string) {
    this.folders.delete(id)
  }
}
