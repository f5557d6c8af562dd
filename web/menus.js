// The pop-ups above the foreground window, newest on top: open menus
// (with sub-menus, check marks, greyed entries, separators and owner-drawn
// entries drawn from their display lists), message boxes and dialogs. A
// menu entry is chosen with POST /menu, a box is answered with
// POST /answer; a dialog is a window like any other and takes the pen.

import { drawList, makeCanvas } from "./canvas.js";
import { buildNode, label } from "./controls.js";

// The handheld's button ids for the words a box describes.
export const BUTTON_IDS = { ok: 1, cancel: 2, abort: 3, retry: 4, ignore: 5, yes: 6, no: 7 };
const BUTTON_LABELS = {
  ok: "OK", cancel: "Cancel", abort: "Abort", retry: "Retry", ignore: "Ignore", yes: "Yes", no: "No",
};

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

function ownerDrawn(entry, drawn, view) {
  const canvas = makeCanvas(drawn.width, drawn.height, view.scale);
  const show = (list) => view.pending.push(drawList(canvas, list, view.dpiY, () => ""));
  show(drawn.normal);
  entry.addEventListener("pointerenter", () => show(drawn.selected));
  entry.addEventListener("pointerleave", () => show(drawn.normal));
  entry.classList.add("owner");
  entry.append(canvas);
}

function menuEntry(item, view) {
  if (item.separator) {
    const line = element("li");
    line.setAttribute("role", "separator");
    return line;
  }
  const entry = element("li");
  const sub = item.items && item.items.length > 0;
  entry.setAttribute("role", item.checked ? "menuitemcheckbox" : "menuitem");
  if (item.checked) entry.setAttribute("aria-checked", "true");
  entry.setAttribute("aria-disabled", String(item.enabled === false));
  if (item.ownerDrawn) {
    entry.setAttribute("aria-label", label(item.text));
    ownerDrawn(entry, item.ownerDrawn, view);
  } else {
    const [text, shortcut] = label(item.text).split("\t");
    if (item.checked) entry.append(element("span", "check", "\u2713"));
    entry.append(element("span", "text", text));
    if (shortcut) entry.append(element("span", "shortcut", shortcut));
  }
  if (sub) {
    entry.classList.add("sub");
    entry.setAttribute("aria-haspopup", "menu");
    const inner = menuList(item.items, view);
    inner.hidden = true;
    entry.append(inner);
    const open = (shown) => {
      for (const sibling of entry.parentElement.children) {
        if (sibling === entry) continue;
        sibling.classList.remove("open");
        const other = sibling.querySelector(":scope > .menu");
        if (other) other.hidden = true;
      }
      entry.classList.toggle("open", shown);
      inner.hidden = !shown;
    };
    entry.addEventListener("pointerenter", () => open(true));
    entry.addEventListener("click", (event) => {
      if (event.target.closest(".menu") === entry.parentElement) open(true);
    });
  } else if (item.enabled !== false) {
    entry.addEventListener("click", (event) => {
      event.stopPropagation();
      view.ask("/menu", { command: item.id });
    });
  }
  return entry;
}

function menuList(items, view) {
  const list = element("ul", "menu");
  list.setAttribute("role", "menu");
  for (const item of items || []) list.append(menuEntry(item, view));
  return list;
}

function openMenu(node, view) {
  const menu = menuList(node.items, view);
  menu.classList.add("node");
  const [x, y] = node.rect;
  menu.style.left = `${x}px`;
  menu.style.top = `${y}px`;
  menu.style.minWidth = `${node.rect[2]}px`;
  menu.dataset.handle = String(node.handle);
  menu.dataset.ownInput = "true";
  return menu;
}

function messageBox(node, view) {
  const box = element("div", "box node");
  const [x, y, w, h] = node.rect;
  // The box grows when its text needs more room than the device measured.
  Object.assign(box.style, { left: `${x}px`, top: `${y}px`, width: `${w}px`, minHeight: `${h}px` });
  box.setAttribute("role", "dialog");
  box.setAttribute("aria-modal", "true");
  box.dataset.ownInput = "true";
  const caption = element("h2", "", node.caption ?? "");
  caption.id = `caption-${node.handle}`;
  box.setAttribute("aria-labelledby", caption.id);
  const buttons = element("div", "buttons");
  for (const word of node.buttons || []) {
    const answer = element("button", word === node.default ? "default" : "", BUTTON_LABELS[word] || word);
    answer.type = "button";
    answer.addEventListener("click", () => view.ask("/answer", { button: BUTTON_IDS[word] }));
    buttons.append(answer);
  }
  box.append(caption, element("p", "", node.text ?? ""), buttons);
  return box;
}

function dialog(node, view) {
  const made = buildNode(node, [0, 0], view);
  made.classList.add("dialog");
  made.setAttribute("role", "dialog");
  made.setAttribute("aria-label", label(node.text));
  if (node.modal) made.setAttribute("aria-modal", "true");
  return made;
}

// The element of one pop-up of the tree's "popups".
export function buildPopup(node, view) {
  switch (node.kind) {
    case "menu": return openMenu(node, view);
    case "box": return messageBox(node, view);
    case "dialog": return dialog(node, view);
    default: return buildNode(node, [0, 0], view);
  }
}
