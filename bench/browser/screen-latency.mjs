// The screen's latencies in Debian's chromium (not run by the tests):
//   change to pixels   a tap posted by the page (pen down and up on the
//                      gallery's check box) until the page has drawn the
//                      changed check mark and the next frame is painted
//   memory             the resident size of zento serve, idle and after
//                      the runs with a page open
//
//   ZENTO_BIN_DIR=build/bin node bench/browser/screen-latency.mjs [RUNS]
// (playwright-core from tests/browser; the test packages must be installed.)

import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";

const require = createRequire(new URL("../../tests/browser/package.json", import.meta.url));
const { chromium } = require("playwright-core");

const bin = process.env.ZENTO_BIN_DIR || path.resolve("build/bin");
const runs = Number(process.argv[2] || 60);
const device = mkdtempSync(path.join(os.tmpdir(), "zento-latency-"));
const env = { ...process.env, ZENTO_DEVICE: device };
const children = [];

function started(program, args) {
  const child = spawn(path.join(bin, program), args, { env, stdio: ["ignore", "pipe", "inherit"] });
  children.push(child);
  return child;
}

function memoryOf(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const field = (name) => Number(new RegExp(`${name}:\\s+(\\d+)`).exec(status)[1]);
  return { rssKiB: field("VmRSS"), peakKiB: field("VmHWM") };
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
}

async function main() {
  started("zento-gallery", []);
  for (let k = 0; k < 100 && spawnSync(path.join(bin, "zento"), ["tree", "GALLERY"], { env }).status !== 0; k += 1)
    await new Promise((resolve) => setTimeout(resolve, 50));
  const server = started("zento", ["serve", "--port", "0", "--print-url"]);
  const address = await new Promise((resolve) => server.stdout.once("data", (data) => resolve(String(data).trim())));
  const idle = memoryOf(server.pid);
  const browser = await chromium.launch({
    executablePath: process.env.ZENTO_CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const page = await browser.newPage({ viewport: { width: 480, height: 720 } });
  await page.goto(address);
  await page.waitForSelector("html[data-drawn]");
  const times = [];
  for (let k = 0; k < runs; k += 1) {
    // Pen down and up at the check box's centre, then the drawn check mark.
    times.push(await page.evaluate(async () => {
      const box = () => document.querySelector('input[type="checkbox"]');
      const before = box().checked;
      const node = box().closest(".node[data-handle]");
      const screen = document.getElementById("screen").getBoundingClientRect();
      const rect = node.getBoundingClientRect();
      const ratio = 240 / screen.width;
      const x = Math.round((rect.left + rect.width / 2 - screen.left) * ratio);
      const y = Math.round((rect.top + rect.height / 2 - screen.top) * ratio);
      const post = (body) => fetch("/input", { method: "POST", body: JSON.stringify(body),
        headers: { "Content-Type": "application/json" } });
      const began = performance.now();
      await post({ pen: "down", x, y });
      await post({ pen: "up", x, y });
      while (box().checked === before) await new Promise((resolve) => setTimeout(resolve, 1));
      await new Promise((resolve) => requestAnimationFrame(() => resolve()));
      return performance.now() - began;
    }));
    await page.waitForTimeout(550); // no double tap
  }
  const busy = memoryOf(server.pid);
  console.log(JSON.stringify({
    runs,
    changeToPixelsMs: { p50: percentile(times, 50), p95: percentile(times, 95), max: Math.max(...times) },
    serverMemory: { idle, afterRuns: busy },
  }, null, 2));
  await browser.close();
}

main().finally(() => {
  for (const child of children) child.kill("SIGTERM");
  setTimeout(() => rmSync(device, { recursive: true, force: true }), 300);
});
