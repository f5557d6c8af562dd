// The HTML viewer's documents, each in a sandboxed frame (no scripts, no
// same origin) laid over the viewer's place. Frames live in a layer of
// their own so that redrawing the windows never reloads them; a frame
// loads its document again only when what the viewer shows changed (its
// address, title, text, links, zoom, shrink-to-fit or scroll position).

const frames = new Map(); // handle -> iframe

function documentKey(node) {
  return JSON.stringify([node.url, node.title, node.body, node.links, node.zoom, node.shrink,
    node.scroll, node.document]);
}

function makeFrame(handle) {
  const frame = document.createElement("iframe");
  frame.setAttribute("sandbox", "");
  frame.setAttribute("referrerpolicy", "no-referrer");
  frame.dataset.handle = String(handle);
  return frame;
}

// Places a frame over every visible viewer of the nodes, and removes the
// frames of viewers that are gone.
export function showViewers(layer, viewers, visibleOf) {
  const seen = new Set();
  for (const node of viewers) {
    const handle = String(node.handle);
    if (!visibleOf(node)) continue;
    seen.add(handle);
    let frame = frames.get(handle);
    if (!frame) {
      frame = makeFrame(handle);
      frames.set(handle, frame);
      layer.append(frame);
    }
    const [x, y, w, h] = node.rect;
    Object.assign(frame.style, { left: `${x}px`, top: `${y}px`, width: `${w}px`, height: `${h}px` });
    frame.title = node.title || "document";
    const key = documentKey(node);
    if (frame.dataset.key !== key) {
      frame.dataset.key = key;
      frame.src = `/viewer/${handle}?k=${encodeURIComponent(String(hash(key)))}#zento-scroll`;
    }
  }
  for (const [handle, frame] of frames) {
    if (seen.has(handle)) continue;
    frame.remove();
    frames.delete(handle);
  }
}

function hash(text) {
  let value = 0;
  for (let k = 0; k < text.length; k += 1) value = (value * 31 + text.charCodeAt(k)) | 0;
  return value >>> 0;
}
