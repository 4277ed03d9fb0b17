/**
 * Runs the source of a game runtime script (a classic script that declares one global with `var`)
 * and returns that global. The names in `env` are bound for the script as if they were page globals
 * (Store, Assets, log, ...); names not given resolve to this page's globals, or to nothing.
 */
export function evaluateClassicScript<T>(source: string, globalName: string, env: Record<string, unknown> = {}): T {
  const names = Object.keys(env)
  const factory = new Function(...names, `${source}\n;return ${globalName};`) as (...args: unknown[]) => T
  return factory(...names.map((n) => env[n]))
}
