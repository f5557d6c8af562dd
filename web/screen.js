// The device's screen in the browser. The server (zento serve) sends the
// state of the foreground window by server-sent events; this page draws it
// (the navigation bar with its title, the window and its controls, the
// soft keys of its menu bar, its pop-ups) and sends the person's input back
// as the device's own: the pen where the pointer is, keys to the focused
// window, the hardware buttons beside the screen. Every request that
// changes the device is a POST, one at a time, in order.
//
// The page marks what it has drawn: <html data-drawn="N"> is the number of
// the last state whose drawing (canvases and pictures included) is done.

import { fontsReady } from "./canvas.js";
import { buildNode } from "./controls.js";
import { buildPopup } from "./menus.js";
import { attachRecorder } from "./recorder.js";
import { showViewers } from "./viewer.js";

const screen = document.getElementById("screen");
const device = document.getElementById("device");
const shotMode = new URLSearchParams(location.search).has("shot");
let state = null;
let drawing = Promise.resolve();

// ---- Requests, one at a time and in order -------------------------------

let queue = Promise.resolve();
function post(path, body) {
  const json = !(body instanceof Blob);
  queue = queue.then(() => fetch(path, {
    method: "POST",
    headers: { "Content-Type": json ? "application/json" : body.type },
    body: json ? JSON.stringify(body) : body,
  }).catch(() => null));
  return queue;
}

// ---- Scale: the device's pixels, as large as the browser window allows --

function fitToWindow() {
  if (!state) return 1;
  const width = device.offsetWidth;
  const height = device.offsetHeight;
  const scale = Math.min(window.innerWidth / width, window.innerHeight / height);
  device.style.transform = `scale(${scale})`;
  device.style.left = `${Math.max(0, (window.innerWidth - width * scale) / 2)}px`;
  device.style.top = `${Math.max(0, (window.innerHeight - height * scale) / 2)}px`;
  return scale;
}

function place(element, rect) {
  const [x, y, w, h] = rect;
  Object.assign(element.style, { left: `${x}px`, top: `${y}px`, width: `${w}px`, height: `${h}px` });
}

// ---- Drawing a state ----------------------------------------------------

function visibleIn(tree) {
  const hidden = new Set();
  const walk = (node, shown) => {
    const visible = shown && node.visible !== false;
    if (!visible) hidden.add(node.handle);
    for (const child of node.children || []) walk(child, visible);
  };
  if (tree) {
    walk(tree, true);
    for (const popup of tree.popups || []) walk(popup, true);
  }
  return (node) => !hidden.has(node.handle);
}

function navigationTitle(tree) {
  const dialogs = (tree && tree.popups || []).filter((popup) => popup.kind === "dialog");
  if (dialogs.length) return dialogs[dialogs.length - 1].text;
  return tree ? tree.text : "";
}

async function draw(next) {
  const layout = next.layout;
  const view = {
    sequence: next.sequence,
    lists: next.lists || {},
    dpiY: layout.dpiY,
    scale: 1,
    pending: [],
    viewers: [],
    recorders: [],
    scaleX: (length) => Math.floor((length * layout.dpiX + 48) / 96),
    scaleY: (length) => Math.floor((length * layout.dpiY + 48) / 96),
    ask: (path, body) => post(path, body),
  };
  screen.style.width = `${layout.width}px`;
  screen.style.height = `${layout.height}px`;
  screen.style.fontSize = `${Math.round((8 * layout.dpiY) / 72)}px`;
  view.scale = fitToWindow();
  place(document.getElementById("navigation"), layout.navigationBar);
  document.getElementById("title").textContent = navigationTitle(next.tree);
  document.title = next.tree ? `${next.tree.text} - Device screen` : "Device screen";

  const windowLayer = document.getElementById("window");
  const popupLayer = document.getElementById("popups");
  const windows = next.tree ? [buildNode(next.tree, [0, 0], view)] : [];
  const popups = next.tree ? (next.tree.popups || []).map((popup) => buildPopup(popup, view)) : [];
  windowLayer.replaceChildren(...windows);
  popupLayer.replaceChildren(...popups);
  showViewers(document.getElementById("frames"), view.viewers, visibleIn(next.tree));
  for (const { node, element } of view.recorders) attachRecorder(element, node, post);

  screen.classList.toggle("silent", !next.answering && Boolean(next.window));
  document.getElementById("silent").hidden = next.answering || !next.window;
  await Promise.all(view.pending);
}

function show(next) {
  state = next;
  drawing = drawing.then(async () => {
    if (state !== next) return; // a newer state came while the last was drawn
    await draw(next);
    document.documentElement.dataset.drawn = String(next.sequence);
    if (shotMode) await post("/drawn", { sequence: next.sequence });
  });
}

// ---- Notices from the device: an address to open, a sound to play ------

function showNotice(notice) {
  const box = document.createElement("div");
  box.className = "notice";
  const dismiss = document.createElement("button");
  dismiss.type = "button";
  dismiss.textContent = "Dismiss";
  dismiss.addEventListener("click", () => box.remove());
  if (notice.notice === "open") {
    const link = document.createElement("a");
    link.href = notice.address;
    link.target = "_blank";
    link.rel = "noopener noreferrer";
    link.textContent = notice.address;
    box.append("The device opens ", link);
  } else if (notice.notice === "play") {
    const sound = document.createElement("audio");
    sound.controls = true;
    sound.autoplay = true;
    sound.src = notice.address;
    box.append(sound);
  } else {
    return;
  }
  box.append(dismiss);
  document.getElementById("notices").append(box);
}

// ---- Input: the pen, keys and the hardware buttons ---------------------

function devicePoint(event) {
  const box = screen.getBoundingClientRect();
  const ratio = state ? state.layout.width / box.width : 1;
  return { x: Math.round((event.clientX - box.left) * ratio), y: Math.round((event.clientY - box.top) * ratio) };
}

function ownsInput(target) {
  return target instanceof Element && target.closest("[data-own-input]") !== null;
}

function openMenuShown() {
  return state && state.tree && (state.tree.popups || []).some((popup) => popup.kind === "menu");
}

let penDown = false;
let moveWaiting = null;
screen.addEventListener("pointerdown", (event) => {
  if (ownsInput(event.target)) return;
  if (openMenuShown()) {
    post("/menu", { command: 0 }); // a tap outside the open menu closes it
    event.preventDefault();
    return;
  }
  if (event.target.tagName !== "SELECT") event.preventDefault();
  penDown = true;
  screen.setPointerCapture(event.pointerId);
  post("/input", { pen: "down", ...devicePoint(event) });
});
screen.addEventListener("pointermove", (event) => {
  if (!penDown) return;
  // Moves are sent one at a time; while one is on its way only the newest waits.
  const pending = moveWaiting === null;
  moveWaiting = devicePoint(event);
  if (pending) queue.then(() => {
    const point = moveWaiting;
    moveWaiting = null;
    if (point) post("/input", { pen: "move", ...point });
  });
});
function penUp(event) {
  if (!penDown) return;
  penDown = false;
  post("/input", { pen: "up", ...devicePoint(event) });
}
screen.addEventListener("pointerup", penUp);
screen.addEventListener("pointercancel", penUp);
// Elements show state only: a check box never checks itself here.
screen.addEventListener("click", (event) => {
  if (!ownsInput(event.target)) event.preventDefault();
});

const KEYS = {
  ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, Enter: 0x0d, Escape: 0x1b,
  Tab: 0x09, Backspace: 0x08, Delete: 0x2e, Home: 0x24, End: 0x23, PageUp: 0x21, PageDown: 0x22,
  Shift: 0x10, Control: 0x11, Alt: 0x12,
};
function virtualKey(event) {
  if (event.key in KEYS) return KEYS[event.key];
  const f = /^F([1-9]|1[0-2])$/.exec(event.key);
  if (f) return 0x6f + Number(f[1]);
  if (/^[a-zA-Z0-9]$/.test(event.key) && (event.ctrlKey || event.altKey)) return event.key.toUpperCase().charCodeAt(0);
  return 0;
}
function keyTarget(event) {
  return event.target instanceof Element && event.target.closest("#notices, #hardware, select");
}
// A key that types a character also goes down and up as its virtual key
// (letters, digits, space), as the handheld's keyboard driver sends it:
// a button clicks on Space, an edit takes the character.
function characterKey(key) {
  if (key === " ") return 0x20;
  return /^[a-zA-Z0-9]$/.test(key) ? key.toUpperCase().charCodeAt(0) : 0;
}
function isCharacter(event) {
  return event.key.length === 1 && !event.ctrlKey && !event.altKey;
}
document.addEventListener("keydown", (event) => {
  if (keyTarget(event) || event.metaKey) return;
  if (isCharacter(event)) {
    const code = characterKey(event.key);
    if (code) post("/input", { key: "down", code });
    post("/input", { text: event.key });
  } else {
    const code = virtualKey(event);
    if (!code) return;
    post("/input", { key: "down", code });
  }
  event.preventDefault();
});
document.addEventListener("keyup", (event) => {
  if (keyTarget(event) || event.metaKey) return;
  const code = isCharacter(event) ? characterKey(event.key) : virtualKey(event);
  if (!code) return;
  post("/input", { key: "up", code });
  event.preventDefault();
});

function hardware(id, body) {
  document.getElementById(id).addEventListener("click", () => {
    if (Array.isArray(body)) body.forEach((each) => post("/input", each));
    else post("/input", body);
  });
}
hardware("key-back", { back: true });
hardware("key-up", [{ key: "down", code: 0x26 }, { key: "up", code: 0x26 }]);
hardware("key-down", [{ key: "down", code: 0x28 }, { key: "up", code: 0x28 }]);
hardware("key-action", [{ key: "down", code: 0x0d }, { key: "up", code: 0x0d }]);

window.addEventListener("resize", () => { if (state) show(state); });

// ---- The stream of states ------------------------------------------------

// A picture (zento shot) takes the state once: headless chromium takes its
// picture when the page has nothing left to load, which a stream never is.
async function start() {
  await fontsReady();
  if (shotMode) {
    show(await (await fetch("/state")).json());
    return;
  }
  const events = new EventSource("/events");
  events.addEventListener("state", (event) => show(JSON.parse(event.data)));
  events.addEventListener("notice", (event) => showNotice(JSON.parse(event.data)));
  events.addEventListener("open", () => document.body.classList.remove("offline"));
  events.addEventListener("error", () => document.body.classList.add("offline"));
}
start();
