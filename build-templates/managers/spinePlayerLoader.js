// Mounts Spine skeleton animations into the elements of spine nodes with the Spine vendor's web
// player, and publishes what compiled scenes call: `mountSpinePlayer` and `SpinePlayer`.

import { SpinePlayer } from "@esotericsoftware/spine-player";
import { parseAtlasPageNames } from "./spineAtlas.js";

const warn = (...args) => (typeof logWarning === "function" ? logWarning(...args) : console.warn(...args));

// An atlas names its texture files as they were exported; the game holds them under normalised
// names. The map sends each page the player will ask for to the file the game really has.
async function textureMap(atlasUrl, resolveTextureUrl) {
  const map = {};
  if (!atlasUrl || typeof resolveTextureUrl !== "function") return map;
  try {
    const response = await fetch(atlasUrl);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    const dir = atlasUrl.slice(0, atlasUrl.lastIndexOf("/") + 1);
    for (const page of parseAtlasPageNames(await response.text())) {
      const url = await resolveTextureUrl(page);
      if (url) map[dir + page] = url;
      else warn(`Spine: texture page "${page}" not found`);
    }
  } catch (error) {
    warn(`Spine: failed to read atlas "${atlasUrl}"`, error);
  }
  return map;
}

/** Creates the vendor's player in `container`; gives it once created (it loads and renders on its own). */
export async function mountSpinePlayer(container, options = {}) {
  const { skeletonUrl, atlasUrl, resolveTextureUrl, ...settings } = options;
  const rawDataURIs = await textureMap(atlasUrl, resolveTextureUrl);
  const player = new SpinePlayer(container, {
    skeleton: skeletonUrl,
    atlas: atlasUrl,
    rawDataURIs,
    showControls: false,
    showLoading: false,
    alpha: true,
    backgroundColor: "#00000000",
    ...settings,
    success: (p) => {
      if (settings.animation && settings.loop === false) p.animationState.setAnimation(0, settings.animation, false);
    },
  });
  // The vendor's dispose leaves the WebGL context to garbage collection; browsers keep only a few,
  // so a scene visited again and again would lose its oldest ones. Give it back at once.
  const vendorDispose = player.dispose.bind(player);
  let disposed = false;
  player.dispose = () => {
    if (disposed) return;
    disposed = true;
    const gl = player.context && player.context.gl;
    vendorDispose();
    const lose = gl && gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
  };
  return player;
}

if (typeof window !== "undefined") {
  window.SpinePlayer = SpinePlayer;
  window.mountSpinePlayer = mountSpinePlayer;
}
