// The screen in Debian's chromium, driven by playwright-core: the gallery
// runs on a fresh device, `zento serve` serves it, and the page is used as
// a person would (buttons, check boxes, soft keys and menus, message boxes,
// the canvas) and as an intruder would (no token, a foreign Host header, a
// hostile window title).
//
//   node --test tests/browser/screen.test.mjs
// with ZENTO_BIN_DIR naming the build's bin folder (ctest sets it).
// Tests of controls that are not in the gallery yet skip themselves.

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import http from "node:http";
import os from "node:os";
import path from "node:path";

const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");

const bin = process.env.ZENTO_BIN_DIR || path.resolve("build/bin");
const browserPath = process.env.ZENTO_CHROMIUM || "/usr/bin/chromium";
const HOSTILE_TITLE = "<img src=x onerror=alert(1)>";

const device = mkdtempSync(path.join(os.tmpdir(), "zento-browser-"));
const env = { ...process.env, ZENTO_DEVICE: device };
delete env.ZENTO_ANSWERS;
const children = [];
let browser;
let page;
let address;
let screenServer;
const dialogs = [];

function zento(...args) {
  return spawnSync(path.join(bin, "zento"), args, { env, encoding: "utf8", timeout: 20000 });
}

function started(program, args) {
  const child = spawn(path.join(bin, program), args, { env, stdio: ["ignore", "pipe", "inherit"] });
  children.push(child);
  return child;
}

async function until(condition, what, limit = 10000) {
  const deadline = Date.now() + limit;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

function firstLine(child) {
  return new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      const end = text.indexOf("\n");
      if (end >= 0) resolve(text.slice(0, end).trim());
    });
    child.on("exit", (code) => reject(new Error(`zento serve ended with ${code}`)));
  });
}

function status() {
  return page.locator('#window .node[data-class="STATIC"]').first();
}

function tree() {
  const shown = zento("tree", "GALLERY");
  return shown.status === 0 ? JSON.parse(shown.stdout) : null;
}

function findNode(node, predicate) {
  if (!node) return null;
  if (predicate(node)) return node;
  for (const child of [...(node.children || []), ...(node.popups || [])]) {
    const found = findNode(child, predicate);
    if (found) return found;
  }
  return null;
}

before(async () => {
  started("zento-gallery", ["--title", HOSTILE_TITLE]);
  await until(() => tree(), "the gallery");
  screenServer = started("zento", ["serve", "--port", "0", "--print-url"]);
  address = await firstLine(screenServer);
  browser = await chromium.launch({
    executablePath: browserPath,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  page = await browser.newPage({ viewport: { width: 480, height: 720 } });
  page.on("dialog", (dialog) => { dialogs.push(dialog.message()); dialog.dismiss(); });
  await page.goto(address);
  await page.waitForSelector("html[data-drawn]");
});

after(async () => {
  if (browser) await browser.close();
  for (const child of children) child.kill("SIGTERM");
  await new Promise((resolve) => setTimeout(resolve, 300));
  rmSync(device, { recursive: true, force: true });
});

// Shows a page of the gallery through its "Page" soft key.
async function showPage(name) {
  await page.getByRole("button", { name: "Page" }).click();
  await page.getByRole("menuitemcheckbox", { name }).or(page.getByRole("menuitem", { name })).click();
  await until(async () => (await status().textContent()) === "page: " + name, "page " + name);
}

describe("the screen shows the gallery and takes its input", () => {
  test("the address loses its token and the page keeps working on the cookie", async () => {
    assert.equal(new URL(page.url()).searchParams.has("token"), false);
    const cookies = await page.context().cookies();
    const cookie = cookies.find((each) => each.name.startsWith("zento_screen_"));
    assert.ok(cookie, "the token cookie is set");
    assert.equal(cookie.httpOnly, true);
    assert.equal(cookie.sameSite, "Strict");
  });

  test("a tap on a button and a check box reaches the gallery", async () => {
    await page.getByRole("button", { name: "Push me" }).click();
    await until(async () => (await status().textContent()) === "pushed", "pushed");
    const check = page.getByRole("checkbox", { name: "Check me" });
    assert.equal(await check.isChecked(), false);
    await check.click();
    await until(async () => (await status().textContent()) === "clicked 12", "clicked 12");
    await until(() => check.isChecked(), "the check mark");
  });

  test("a soft key opens its menu and a sub-menu entry is chosen", async () => {
    await page.getByRole("button", { name: "Options" }).click();
    const menu = page.getByRole("menu").first();
    await menu.waitFor();
    const greyed = page.getByRole("menuitem", { name: "Greyed" });
    assert.equal(await greyed.getAttribute("aria-disabled"), "true");
    assert.equal(await page.getByRole("separator").count(), 1);
    await page.getByRole("menuitem", { name: "Text Size" }).hover();
    const medium = page.getByRole("menuitemcheckbox", { name: "Medium" });
    assert.equal(await medium.getAttribute("aria-checked"), "true", "the check mark is shown");
    await page.getByRole("menuitem", { name: "Largest" }).click();
    await until(async () => (await status().textContent()) === "size: Largest", "size: Largest");
    await until(async () => (await page.getByRole("menu").count()) === 0, "the menu to close");
  });

  test("an owner-drawn menu entry is drawn from its display lists and chosen", async () => {
    await page.getByRole("button", { name: "Options" }).click();
    const drawn = page.getByRole("menuitem", { name: "Drawn" });
    await drawn.waitFor();
    const colourAt = () => drawn.evaluate((entry) => {
      const canvas = entry.querySelector("canvas");
      const ratio = Number(canvas.dataset.ratio);
      const [r, g, b] = canvas.getContext("2d").getImageData(2 * ratio, 2 * ratio, 1, 1).data;
      return `#${[r, g, b].map((c) => c.toString(16).padStart(2, "0")).join("")}`;
    });
    await until(async () => (await colourAt()) === "#ffffcc", "the entry drawn as normal");
    await drawn.hover();
    await until(async () => (await colourAt()) === "#000080", "the entry drawn as selected");
    await drawn.click();
    await until(async () => (await status().textContent()) === "drawn", "drawn");
  });

  test("a tap outside an open menu closes it", async () => {
    await page.getByRole("button", { name: "Page" }).click();
    await page.getByRole("menu").first().waitFor();
    await page.locator("#navigation").click();
    await until(async () => (await page.getByRole("menu").count()) === 0, "the menu to close");
  });

  test("a message box is answered on the screen", async () => {
    await page.getByRole("button", { name: "Options" }).click();
    await page.getByRole("menuitem", { name: "Message Box" }).click();
    const box = page.getByRole("dialog", { name: "Gallery" });
    await box.waitFor();
    assert.equal(await box.getByText("Do you like the gallery?").count(), 1);
    await box.getByRole("button", { name: "No" }).click();
    await until(async () => (await status().textContent()) === "box: no", "box: no");
    await until(async () => (await page.getByRole("dialog").count()) === 0, "the box to go");
  });

  test("a dialog's controls take the pen and its OK ends it", async () => {
    await page.getByRole("button", { name: "Options" }).click();
    await page.getByRole("menuitem", { name: "Dialog" }).click();
    const dialog = page.getByRole("dialog", { name: "Gallery Dialog" });
    await dialog.waitFor();
    const remember = dialog.getByRole("checkbox", { name: "Remember" });
    await remember.click();
    await until(() => remember.isChecked(), "the dialog's check box");
    await dialog.getByRole("button", { name: "OK" }).click();
    await until(async () => (await status().textContent()) === "dialog: ok", "dialog: ok");
  });

  test("the canvas is drawn from its display list", async () => {
    const state = await page.evaluate(async () => (await fetch("/state")).json());
    const canvasNode = findNode(state.tree, (node) => node.class === "GALLERYCANVAS");
    assert.ok(canvasNode, "the gallery has its canvas");
    const list = state.lists[String(canvasNode.handle)];
    assert.ok(list, "the canvas painted");
    const [, , width, height] = canvasNode.rect;
    const colours = await page.evaluate(({ handle, points }) => {
      const canvas = document.querySelector(`[data-handle="${handle}"] canvas`);
      const ratio = Number(canvas.dataset.ratio);
      const context = canvas.getContext("2d");
      return points.map(([x, y]) => {
        const [r, g, b] = context.getImageData(Math.floor(x * ratio), Math.floor(y * ratio), 1, 1).data;
        return `#${[r, g, b].map((c) => c.toString(16).padStart(2, "0")).join("")}`;
      });
    }, { handle: canvasNode.handle, points: [[width - 4, 3], [width - 6, height - 3], [0, height / 2]] });
    const fills = list.commands.filter((command) => command.op === "fill");
    const frame = list.commands.find((command) => command.op === "frame");
    assert.deepEqual(colours, [fills[1].color, fills[0].color, frame.color]);
  });

  test("the hardware Back button reaches a window that overrides it", async () => {
    await page.getByRole("button", { name: "Back" }).click();
    await until(async () => (await status().textContent()) === "back", "back");
  });

  test("the page reconnects when the screen starts again", async () => {
    const port = new URL(address).port;
    const ended = new Promise((resolve) => screenServer.on("exit", resolve));
    screenServer.kill("SIGTERM");
    await ended;
    screenServer = started("zento", ["serve", "--port", port, "--print-url"]);
    await firstLine(screenServer);
    await until(() => page.evaluate(() => !document.body.classList.contains("offline")), "the stream again");
    await page.getByRole("button", { name: "Push me" }).click();
    await until(async () => (await status().textContent()) === "pushed", "pushed after the restart");
  });

  test("typing goes into the focused edit", async () => {
    await showPage("Input");
    assert.ok(findNode(tree(), (node) => node.class === "EDIT" && node.visible), "the edit is shown");
    const edit = page.locator('[data-class="EDIT"] .edit').first();
    await edit.click();
    await page.keyboard.type("Dose 5");
    await until(async () => (await edit.inputValue()).includes("Dose 5"), "the typed text");
  });

  test("a list row is chosen by a tap", async () => {
    await showPage("Lists");
    const list = findNode(tree(), (node) => node.class === "SysListView32" && (node.rows || []).length > 1);
    assert.ok(list, "the list is shown");
    const row = page.getByRole("row", { name: list.rows[1].text[0] });
    await row.click();
    await until(async () => (await row.getAttribute("aria-selected")) === "true", "the row selected");
  });

  test("a link of the HTML viewer tells its target exactly as written", async () => {
    await showPage("Viewer");
    const viewer = findNode(tree(), (node) => node.class === "DISPLAYCLASS" && (node.links || []).length);
    assert.ok(viewer, "the viewer is shown");
    const frame = page.frameLocator(`#frames iframe[data-handle="${viewer.handle}"]`);
    // A click event on the link itself: the frame's zoom and the screen's
    // scaling leave the pointer's hit test to chromium, not to this test.
    await frame.locator("a").first().dispatchEvent("click");
    await until(async () => (await status().textContent()).includes(viewer.links[0]), "the hotspot");
    const image = frame.locator("img").first();
    if (await image.count()) await until(() => image.evaluate((img) => img.naturalWidth > 0), "the image");
  });
});

describe("the screen refuses what is not its own", () => {
  test("a hostile window title is shown as text and runs nothing", async () => {
    assert.equal(await page.locator("#title").textContent(), HOSTILE_TITLE);
    assert.equal(await page.locator("#navigation img").count(), 0);
    assert.deepEqual(dialogs, []);
  });

  test("a browser without the token is refused", async () => {
    const stranger = await browser.newContext();
    const other = await stranger.newPage();
    const answer = await other.goto(new URL("/", address).href);
    assert.equal(answer.status(), 401);
    const wrong = await other.goto(new URL("/?token=" + "0".repeat(64), address).href);
    assert.equal(wrong.status(), 403);
    await stranger.close();
  });

  test("a foreign Host header is refused", async () => {
    const url = new URL(address);
    const answered = await new Promise((resolve, reject) => {
      http.get({ host: "127.0.0.1", port: url.port, path: `/${url.search}`,
        headers: { Host: "evil.example" } }, (response) => resolve(response.statusCode)).on("error", reject);
    });
    assert.equal(answered, 403);
  });

  test("another site's page cannot post input", async () => {
    const answer = await page.evaluate(async () => (await fetch("/input", {
      method: "POST", body: JSON.stringify({ back: true }), headers: { "Content-Type": "application/json" },
    })).status);
    assert.equal(answer, 204, "the page itself may");
    const url = new URL(address);
    const foreign = await new Promise((resolve, reject) => {
      const request = http.request({ host: "127.0.0.1", port: url.port, path: "/input", method: "POST",
        headers: { Origin: "http://evil.example", "Content-Type": "application/json" } },
      (response) => resolve(response.statusCode));
      request.on("error", reject);
      request.end(JSON.stringify({ back: true }));
    });
    assert.equal(foreign, 403);
  });
});
