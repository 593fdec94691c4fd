// The page's animation rate: opens the site in headless Chromium, sets the Dog Action window's
// delay, runs the animation for a while and prints the encounters it showed per second, the
// animation frames per second and the milliseconds of script each frame took, as
// packlead-animation-rate does for the desktop program.
//   node rate.mjs SITE-FOLDER [SECONDS] [DELAY_MS] [history]
// (10 s at 1 ms by default; the delay 1 ms or a power of two; with "history" the history window open). puppeteer-core comes from
// NODE_PATH (tools/build-web.sh installs it into build-web/node_modules). Every shown encounter is
// one timer tick: below 12 ms each tick runs 12 - delay encounters and shows the last.
import { createRequire } from "node:module";
import { spawn } from "node:child_process";
import net from "node:net";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");

const [site, secondsText = "10", delayText = "1", ...rest] = process.argv.slice(2);
if (!site) {
  console.error("usage: node rate.mjs SITE-FOLDER [SECONDS] [DELAY_MS] [history]");
  process.exit(2);
}
const seconds = Number(secondsText), delay = Number(delayText), history = rest.includes("history");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const port = await new Promise((resolve) => {
  const probe = net.createServer();
  probe.listen(0, "127.0.0.1", () => { const p = probe.address().port; probe.close(() => resolve(p)); });
});
const server = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1", "--directory", site],
                     { stdio: "ignore" });
await sleep(500);
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
                                         args: ["--no-sandbox", "--window-size=1600,1100"] });
const page = await browser.newPage();
await page.setViewport({ width: 1600, height: 1100 });
await page.goto(`http://127.0.0.1:${port}/index.html?seed=218`);
await page.waitForFunction(() => window.Module && Module.winletFirstCopy !== undefined, { timeout: 20000 });
if (history) {
  await page.keyboard.press("h");
  await sleep(300);
  // The keys go to the main window again.
  await page.evaluate(() => { const main = [...document.querySelectorAll(".winlet-window")][0];
                              const c = main.querySelector(".winlet-client > canvas").getBoundingClientRect();
                              window.mainPoint = [c.left + 600, c.top + c.height - 40]; });
  const [x, y] = await page.evaluate(() => window.mainPoint);
  await page.mouse.click(x, y);
}
// The delay: Right (faster) halves it down to 1 ms from the start's 500 ms, Left (slower) doubles
// it; so the delays from 1 ms on are the powers of two.
if (!Number.isInteger(Math.log2(delay))) {
  console.error("rate.mjs: the delay is 1 ms or a power of two (2, 4, 8, ... ms)");
  process.exit(2);
}
for (let i = 0; i < 12; ++i) await page.keyboard.press("ArrowRight");
for (let i = 0; i < Math.log2(delay); ++i) await page.keyboard.press("ArrowLeft");
await page.keyboard.press("Space");
await sleep(500);
const read = () => page.evaluate(() => ({ ticks: Module._winlet_web_ticks(), frames: Module.winletFrameStats.frames,
                                          script: Module.winletFrameStats.script, now: performance.now() }));
const before = await read();
await sleep(seconds * 1000);
const after = await read();
const wall = (after.now - before.now) / 1000;
const frames = after.frames - before.frames;
const shown = after.ticks - before.ticks;
console.log(`${history ? "with the history window, " : ""}delay ${delay} ms, ${wall.toFixed(1)} s: ${shown} encounters shown ` +
            `(${(shown / wall).toFixed(0)} per second), ${frames} frames (${(frames / wall).toFixed(1)} per second), ` +
            `${((after.script - before.script) / Math.max(frames, 1)).toFixed(2)} ms of script per frame`);
await browser.close();
server.kill();
