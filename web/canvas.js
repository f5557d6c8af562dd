// Drawing a window's display list on a canvas, exactly as the window
// recorded it in its WM_PAINT: fills, frames, lines, polylines, text in
// Liberation Sans (the face the platform measures every font with) and
// bitmaps served as PNG. Coordinates are the window's client pixels; the
// canvas keeps enough backing pixels for the page's scale.

const FACE = '"Liberation Sans"';
const ASCENT = 0.905; // Liberation Sans, in em
const LINE = 1.149;   // its line height (ascent + descent + gap), in em

export function fontOf(font, dpiY) {
  const pixels = Math.round(((font && font.size) || 8) * dpiY / 72);
  const style = font && font.italic ? "italic " : "";
  const weight = font && font.bold ? "bold " : "";
  return { css: `${style}${weight}${pixels}px ${FACE}`, pixels };
}

// Waits until the page's font files are there, so text is measured and
// drawn in the same face as the platform measured it.
export async function fontsReady() {
  await Promise.all(["", "bold ", "italic ", "italic bold "].map(
    (variant) => document.fonts.load(`${variant}12px ${FACE}`).catch(() => [])));
}

// A canvas sized for a window rectangle at the page's scale.
export function makeCanvas(width, height, scale) {
  const canvas = document.createElement("canvas");
  const ratio = Math.max(1, scale * (window.devicePixelRatio || 1));
  canvas.width = Math.max(1, Math.round(width * ratio));
  canvas.height = Math.max(1, Math.round(height * ratio));
  canvas.style.width = `${width}px`;
  canvas.style.height = `${height}px`;
  canvas.dataset.ratio = String(ratio);
  return canvas;
}

function strokeOffset(width) {
  return width % 2 === 1 ? 0.5 : 0;
}

function fill(context, command) {
  const [x, y, w, h] = command.rect;
  context.fillStyle = command.color;
  context.fillRect(x, y, w, h);
}

// A frame inside its rectangle, as the handheld's FrameRect draws it.
function frame(context, command) {
  const [x, y, w, h] = command.rect;
  const width = command.width || 1;
  context.strokeStyle = command.color;
  context.lineWidth = width;
  context.strokeRect(x + width / 2, y + width / 2, w - width, h - width);
}

function line(context, command) {
  const points = command.points || [];
  if (points.length < 2) return;
  const width = command.width || 1;
  const offset = strokeOffset(width);
  context.strokeStyle = command.color;
  context.lineWidth = width;
  context.lineJoin = "round";
  context.beginPath();
  context.moveTo(points[0][0] + offset, points[0][1] + offset);
  for (const [x, y] of points.slice(1)) context.lineTo(x + offset, y + offset);
  context.stroke();
}

// Lines of text broken at spaces to fit a width (and at line breaks).
export function wrapLines(context, text, width) {
  const lines = [];
  for (const paragraph of text.split(/\r?\n/)) {
    let current = "";
    for (const word of paragraph.split(" ")) {
      const tried = current ? `${current} ${word}` : word;
      if (current && context.measureText(tried).width > width) {
        lines.push(current);
        current = word;
      } else {
        current = tried;
      }
    }
    lines.push(current);
  }
  return lines;
}

function ellipsized(context, text, width) {
  if (context.measureText(text).width <= width) return text;
  let kept = text;
  while (kept && context.measureText(`${kept}...`).width > width) kept = kept.slice(0, -1);
  return `${kept}...`;
}

function text(context, command, dpiY) {
  const [x, y, w, h] = command.rect;
  const font = fontOf(command.font, dpiY);
  context.save();
  if (command.clip !== false) {
    context.beginPath();
    context.rect(x, y, w, h);
    context.clip();
  }
  context.font = font.css;
  let lines = command.wrap ? wrapLines(context, command.text, w) : command.text.split(/\r?\n/);
  if (command.ellipsis) lines = lines.map((each) => ellipsized(context, each, w));
  const lineHeight = font.pixels * LINE;
  const total = lines.length * lineHeight;
  let top = y;
  if (command.valign === "middle") top = y + (h - total) / 2;
  if (command.valign === "bottom") top = y + h - total;
  lines.forEach((each, k) => {
    const width = context.measureText(each).width;
    let left = x;
    if (command.align === "center") left = x + (w - width) / 2;
    if (command.align === "right") left = x + w - width;
    const lineTop = top + k * lineHeight;
    if (command.background) {
      context.fillStyle = command.background;
      context.fillRect(left, lineTop, width, lineHeight);
    }
    context.fillStyle = command.color;
    context.fillText(each, left, lineTop + font.pixels * ASCENT);
  });
  context.restore();
}

function loadImage(address) {
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => resolve(null);
    image.src = address;
  });
}

// Draws the list; bitmapAddress(index) names a bitmap's PNG. Resolves when
// every bitmap is drawn too.
export async function drawList(canvas, list, dpiY, bitmapAddress) {
  const context = canvas.getContext("2d");
  const ratio = Number(canvas.dataset.ratio || 1);
  const bitmaps = new Map();
  for (const command of list.commands || [])
    if (command.op === "bitmap" && !bitmaps.has(command.index))
      bitmaps.set(command.index, loadImage(bitmapAddress(command.index)));
  const loaded = new Map();
  for (const [index, promise] of bitmaps) loaded.set(index, await promise);
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.clearRect(0, 0, canvas.width, canvas.height);
  context.imageSmoothingEnabled = false;
  for (const command of list.commands || []) {
    switch (command.op) {
      case "fill": fill(context, command); break;
      case "frame": frame(context, command); break;
      case "line": case "polyline": line(context, command); break;
      case "text": text(context, command, dpiY); break;
      case "bitmap": {
        const image = loaded.get(command.index);
        const [x, y, w, h] = command.rect;
        if (image) context.drawImage(image, x, y, w, h);
        break;
      }
      default: break;
    }
  }
}
