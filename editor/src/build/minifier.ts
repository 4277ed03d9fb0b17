// Script minification for production games. Terser is large, so it is loaded on the first use.

export type Minifier = (code: string, options: { module: boolean }) => Promise<string>

export const terserMinifier: Minifier = async (code, { module }) => {
  const { minify } = await import('terser')
  const result = await minify(code, { module, compress: true, mangle: true })
  if (typeof result.code !== 'string') throw new Error('minifier returned no code')
  return result.code
}

/** The minified text, or the text as it was when the minifier fails on it. */
export async function minifyOrKeep(
  minifier: Minifier,
  code: string,
  module: boolean,
): Promise<{ code: string; error?: string }> {
  try {
    return { code: await minifier(code, { module }) }
  } catch (e) {
    return { code, error: e instanceof Error ? e.message : String(e) }
  }
}
