// The device's windows as HTML: every node of the tree (the JSON of
// `zento tree`) becomes an element placed by its rectangle, standard
// controls as the real elements a person and a test expect (buttons, check
// boxes, inputs, selects, list rows, tree items), custom-painted windows
// as canvases drawn from their display lists. Every text from the device
// goes in with textContent, never as markup.
//
// Input does not go through these elements: the pen handler of screen.js
// sends the pointer to the device at its place, and the device's controls
// decide what it does. Elements only show state; where a kind needs a
// request instead (a combo box's choice, a list row without geometry),
// its element asks for it through view.ask.

import { drawList, makeCanvas } from "./canvas.js";

// Text as the handheld shows it: "&File" underlines F; "&&" is "&".
export function label(text) {
  return String(text ?? "").replace(/&(&?)/g, (_, twice) => (twice ? "&" : ""));
}

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

function place(made, rect, origin) {
  const [x, y, w, h] = rect || [0, 0, 0, 0];
  made.style.left = `${x - origin[0]}px`;
  made.style.top = `${y - origin[1]}px`;
  made.style.width = `${w}px`;
  made.style.height = `${h}px`;
}

function fill(made) {
  made.style.position = "absolute";
  made.style.inset = "0";
  made.style.width = "100%";
  made.style.height = "100%";
  made.style.boxSizing = "border-box";
}

function button(node) {
  const kind = node.kind || "push";
  if (kind === "checkbox" || kind === "radio") {
    const wrapper = element("label", "check");
    const box = element("input");
    box.type = kind;
    box.checked = node.checked === true;
    box.tabIndex = -1;
    wrapper.append(box, element("span", "", label(node.text)));
    return wrapper;
  }
  const push = element("button", `push${kind === "default" ? " default" : ""}`, label(node.text));
  push.type = "button";
  push.tabIndex = -1;
  if (node.pressed) push.classList.add("pressed");
  return push;
}

function staticText(node) {
  const text = element("div", "static", label(node.text));
  text.style.textAlign = node.align || "left";
  return text;
}

function edit(node) {
  const multiline = node.multiline === true;
  const field = element(multiline ? "textarea" : "input", "edit");
  if (!multiline) field.type = node.password ? "password" : "text";
  field.value = node.text ?? "";
  field.readOnly = true; // the device edits: keys go to it (screen.js)
  if (node.readonly || node.readOnly) field.classList.add("readonly");
  field.tabIndex = -1;
  field.setAttribute("aria-readonly", String(Boolean(node.readonly || node.readOnly)));
  field.setAttribute("aria-label", node.label || "edit");
  const selection = node.selection;
  if (Array.isArray(selection) && node.focus)
    queueMicrotask(() => field.setSelectionRange(selection[0], selection[1]));
  return field;
}

function itemText(item) {
  return typeof item === "string" ? item : item && item.text;
}

function combo(node, view) {
  const select = element("select", "combo");
  select.dataset.ownInput = "true";
  (node.items || []).forEach((item, k) => {
    const option = element("option", "", label(itemText(item)));
    option.value = String(k);
    select.append(option);
  });
  select.selectedIndex = Number.isInteger(node.selected) ? node.selected : -1;
  select.addEventListener("change", () =>
    view.ask("/control", { window: node.handle, action: "select", row: select.selectedIndex, activate: true }));
  return select;
}

function scrollbar(node) {
  const bar = element("div", "scrollbar");
  const [, , w, h] = node.rect;
  const vertical = node.vertical ?? h >= w;
  const min = node.min ?? 0, max = node.max ?? 100, page = node.page ?? 0, pos = node.pos ?? min;
  bar.setAttribute("role", "scrollbar");
  bar.setAttribute("aria-orientation", vertical ? "vertical" : "horizontal");
  bar.setAttribute("aria-valuemin", String(min));
  bar.setAttribute("aria-valuemax", String(max));
  bar.setAttribute("aria-valuenow", String(pos));
  const span = Math.max(1, max - min + 1);
  const track = vertical ? h : w;
  const thumbLength = Math.max(6, page > 0 ? (track * page) / span : track / 10);
  const travel = Math.max(0, track - thumbLength);
  const room = Math.max(1, span - Math.max(page, 1));
  const at = Math.min(travel, (travel * (pos - min)) / room);
  const thumb = element("div", "thumb");
  thumb.style[vertical ? "top" : "left"] = `${at}px`;
  thumb.style[vertical ? "height" : "width"] = `${thumbLength}px`;
  thumb.style[vertical ? "width" : "height"] = "100%";
  bar.append(thumb);
  return bar;
}

function listImage(view, node, index, size) {
  const image = element("img");
  image.alt = "";
  image.width = size;
  image.height = size;
  image.src = `/image/${node.handle}/${index}?s=${view.sequence}`;
  return image;
}

function checkMark(checked) {
  const mark = element("span", "mark", checked ? "\u2713" : "");
  mark.setAttribute("aria-hidden", "true");
  return mark;
}

// A list view in report style: a header of columns and the rows from the
// first visible one. With "rowHeight" described the rows sit where the
// control has them and a tap is the pen's; without it a tap asks the
// control to select (and activate) the row.
function listView(node, view) {
  const box = element("div", "listview");
  const table = element("table");
  table.setAttribute("role", "grid");
  const rowHeight = node.rowHeight || view.scaleY(16);
  const columns = (node.columns || []).map((column) =>
    typeof column === "string" ? { text: column } : column);
  if (columns.length && node.header !== false) {
    const head = element("tr");
    for (const column of columns) {
      const cell = element("th", "", label(column.text));
      cell.setAttribute("role", "columnheader");
      if (column.width) cell.style.width = `${column.width}px`;
      head.append(cell);
    }
    head.style.height = `${node.headerHeight || rowHeight}px`;
    table.append(head);
  }
  const rows = node.rows || [];
  const first = node.top || 0;
  rows.slice(first).forEach((row, offset) => {
    const index = first + offset;
    const line = element("tr");
    line.setAttribute("role", "row");
    line.setAttribute("aria-selected", String(row.selected === true));
    line.style.height = `${rowHeight}px`;
    const texts = Array.isArray(row.text) ? row.text : [row.text];
    texts.forEach((text, k) => {
      const cell = element("td");
      cell.setAttribute("role", "gridcell");
      if (k === 0) {
        if (row.checked === true || row.checked === false) cell.append(checkMark(row.checked));
        if (Number.isInteger(row.image) && row.image >= 0)
          cell.append(listImage(view, node, row.image, view.scaleY(16)));
      }
      cell.append(element("span", "", label(text)));
      line.append(cell);
    });
    if (!node.rowHeight) {
      line.dataset.ownInput = "true";
      line.addEventListener("click", () =>
        view.ask("/control", { window: node.handle, action: "select", row: index, activate: true }));
    }
    table.append(line);
  });
  box.append(table);
  return box;
}

// A tree view: the items as nested tree items, children shown when their
// item is expanded. Items with a "rect" are tapped with the pen; others
// are selected by their place among the items shown (row n, from 0).
function treeView(node, view) {
  const box = element("div", "treeview");
  const tree = element("ul");
  tree.setAttribute("role", "tree");
  let row = 0;
  const addItems = (items, into, level) => {
    for (const item of items || []) {
      const entry = element("li");
      entry.setAttribute("role", "treeitem");
      entry.setAttribute("aria-level", String(level));
      entry.setAttribute("aria-selected", String(item.selected === true));
      const children = item.items || [];
      const hasChildren = children.length > 0 || item.children === true;
      if (hasChildren) entry.setAttribute("aria-expanded", String(item.expanded === true));
      const line = element("span", "label");
      line.style.minHeight = `${view.scaleY(16)}px`;
      line.append(element("span", "twisty", hasChildren ? (item.expanded ? "\u2212" : "+") : ""));
      if (Number.isInteger(item.image) && item.image >= 0)
        line.append(listImage(view, node, item.image, view.scaleY(16)));
      line.append(element("span", "text", label(item.text)));
      entry.append(line);
      if (!item.rect) {
        const shown = row;
        line.dataset.ownInput = "true";
        line.addEventListener("click", () =>
          view.ask("/control", { window: node.handle, action: "select", row: shown, activate: true }));
      }
      row += 1;
      if (hasChildren && item.expanded) {
        const group = element("ul");
        group.setAttribute("role", "group");
        addItems(children, group, level + 1);
        entry.append(group);
      }
      into.append(entry);
    }
  };
  addItems(node.items, tree, 1);
  box.append(tree);
  return box;
}

// A toolbar's buttons, placed where the control has them ("rect") or one
// after another; separators leave a gap.
function toolbar(node, view) {
  const bar = element("div", "toolbar");
  bar.setAttribute("role", "toolbar");
  let x = view.scaleX(2);
  const size = view.scaleX(23);
  (node.buttons || []).forEach((each, k) => {
    if (each.hidden) return;
    if (each.separator || each.id === 0) {
      x += view.scaleX(8);
      return;
    }
    const tool = element("button", "tool");
    tool.type = "button";
    tool.tabIndex = -1;
    tool.setAttribute("aria-label", label(each.text || `button ${each.id}`));
    tool.setAttribute("aria-pressed", String(each.checked === true));
    tool.setAttribute("aria-disabled", String(each.enabled === false));
    const index = Number.isInteger(each.image) ? each.image : k;
    tool.append(listImage(view, node, index, view.scaleY(16)));
    if (Array.isArray(each.rect)) place(tool, each.rect, node.rect);
    else place(tool, [node.rect[0] + x, node.rect[1], size, node.rect[3]], node.rect);
    x += size;
    bar.append(tool);
  });
  return bar;
}

function menuBar(node) {
  const bar = element("div", "menubar");
  for (const key of node.buttons || []) {
    const soft = element("button", "softkey", label(key.text));
    soft.type = "button";
    soft.tabIndex = -1;
    soft.setAttribute("aria-disabled", String(key.enabled === false));
    if (key.menu) soft.setAttribute("aria-haspopup", "menu");
    place(soft, key.rect, node.rect);
    bar.append(soft);
  }
  return bar;
}

function viewer(node) {
  const box = element("div", "viewer");
  box.setAttribute("aria-label", node.title || "document");
  return box;
}

const KINDS = {
  STATIC: staticText,
  BUTTON: button,
  EDIT: edit,
  COMBOBOX: combo,
  SCROLLBAR: scrollbar,
  SYSLISTVIEW32: listView,
  SYSTREEVIEW32: treeView,
  TOOLBARWINDOW32: toolbar,
  MENUBAR: menuBar,
  DISPLAYCLASS: viewer,
};

export function isViewer(node) {
  return String(node.class).toUpperCase() === "DISPLAYCLASS";
}

export function isRecorder(node) {
  return "recording" in node || /VOICE|RECORD/i.test(String(node.class));
}

// The element of one node and its children. origin is the parent's
// top-left corner on the screen.
export function buildNode(node, origin, view) {
  const made = element("div", "node");
  place(made, node.rect, origin);
  made.dataset.handle = String(node.handle);
  made.dataset.class = String(node.class);
  if (node.visible === false) made.hidden = true;
  if (node.enabled === false) made.classList.add("disabled");
  if (node.focus) made.classList.add("focused");
  if (node.painted) {
    const list = view.lists[String(node.handle)];
    if (list) {
      const canvas = makeCanvas(node.rect[2], node.rect[3], view.scale);
      canvas.className = "painted";
      canvas.setAttribute("role", "img");
      canvas.setAttribute("aria-label", label(node.text) || String(node.class));
      made.append(canvas);
      view.pending.push(drawList(canvas, list, view.dpiY,
        (index) => `/bitmap/${node.handle}/${index}?s=${view.sequence}`));
    }
  }
  const kind = KINDS[String(node.class).toUpperCase()];
  if (kind) {
    const inner = kind(node, view);
    fill(inner);
    made.append(inner);
  }
  if (isViewer(node)) view.viewers.push(node);
  if (isRecorder(node)) view.recorders.push({ node, element: made });
  for (const child of node.children || []) made.append(buildNode(child, node.rect, view));
  return made;
}
