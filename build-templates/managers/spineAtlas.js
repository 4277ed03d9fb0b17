// Reading a Spine texture atlas: only what a game needs to find the texture files an atlas names.
// Shared by the game's Spine loader and the editor's scene canvas.

/**
 * The texture page file names of an atlas: the first non-blank line of the text, and the first
 * non-blank line after each blank line; every other line is a page field, a region or a region field.
 */
export function parseAtlasPageNames(atlasText) {
  const names = [];
  if (typeof atlasText !== "string") return names;
  let expectPage = true;
  for (const raw of atlasText.split(/\r\n|\r|\n/)) {
    const line = raw.trim();
    if (line === "") {
      expectPage = true;
      continue;
    }
    if (expectPage) names.push(line);
    expectPage = false;
  }
  return names;
}
