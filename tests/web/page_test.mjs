// The page end to end in headless Chromium: the site served by python3 -m http.server on
// 127.0.0.1, the user's keys, clicks and drags as the browser's own input events (puppeteer), and
// what the page shows read back from its elements and its canvases' pixels.
//   node page_test.mjs SITE-FOLDER [LINUX-REFERENCE.png] [SHOTS-FOLDER]
// (or the two from PACKLEAD_LINUX_REFERENCE and PACKLEAD_PAGE_SHOTS, as CTest runs it).
// With LINUX-REFERENCE.png (the Linux build's picture of the Dog Action window after seed 5, a size
// of 1240 x 900 and the keys J S S: tests/web/linux_reference.cpp) the page's pixels are compared
// with it outside the text. With SHOTS-FOLDER, screenshots of the page are saved there.
import { createRequire } from "node:module";
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");

const site = process.argv[2];
const reference = process.argv[3] || process.env.PACKLEAD_LINUX_REFERENCE;
const shots = process.argv[4] || process.env.PACKLEAD_PAGE_SHOTS;
if (!site) {
  console.error("usage: node page_test.mjs SITE-FOLDER [LINUX-REFERENCE.png] [SHOTS-FOLDER]");
  process.exit(2);
}

const mainTitle = "Packlead>* : Action view";
const colours = { pane: 0xf0f0cd, diagram: 0xffffdc, freshDog: 0xc8c8c8, olive: 0x787800, face: 0xdce6ff,
                  pressed: 0xffffff, halo: 0x000000, outlineOff: 0xb4b4b4, outlineOn: 0x000000 };
let failures = 0;
const check = (ok, what) => {
  console.log((ok ? "ok:     " : "FAILED: ") + what);
  if (!ok) failures++;
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A free port, and the web server on it.
const port = await new Promise((resolve) => {
  const probe = net.createServer();
  probe.listen(0, "127.0.0.1", () => {
    const p = probe.address().port;
    probe.close(() => resolve(p));
  });
});
const server = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1", "--directory", site],
                     { stdio: "ignore" });
for (let i = 0; i < 100; ++i) {
  const up = await new Promise((resolve) => {
    const socket = net.connect(port, "127.0.0.1", () => { socket.end(); resolve(true); });
    socket.on("error", () => resolve(false));
  });
  if (up) break;
  await sleep(50);
}
const base = `http://127.0.0.1:${port}/index.html`;

const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
                                         args: ["--no-sandbox", "--disable-gpu", "--window-size=1600,1100"] });
const page = await browser.newPage();
await page.setViewport({ width: 1600, height: 1100 });
const errors = [];
page.on("pageerror", (error) => errors.push(error.message));
page.on("console", (message) => { if (message.type() === "error") errors.push(message.text()); });

// The page's side of the checks.
const helpers = () => {
  window.t = {
    windows: () => [...document.querySelectorAll(".winlet-window")].map((w) => ({
      id: Number(w.dataset.winletId), title: w.querySelector(".winlet-title-text").textContent,
      shown: getComputedStyle(w).display !== "none" })),
    frame: (title) => [...document.querySelectorAll(".winlet-window")]
        .find((w) => w.querySelector(".winlet-title-text").textContent === title && getComputedStyle(w).display !== "none"),
    canvas: (title) => { const f = window.t.frame(title); return f && f.querySelector(".winlet-client > canvas"); },
    rect: (title) => { const c = window.t.canvas(title); const r = c.getBoundingClientRect();
                       return { x: r.left, y: r.top, w: c.width, h: c.height }; },
    pixel: (title, x, y) => { const p = window.t.canvas(title).getContext("2d").getImageData(x, y, 1, 1).data;
                              return (p[0] << 16) | (p[1] << 8) | p[2]; },
    area: (title, x, y, w, h) => { const d = window.t.canvas(title).getContext("2d").getImageData(x, y, w, h).data;
                                   let hash = 0; for (let i = 0; i < d.length; i += 4) hash = (hash * 31 + d[i] * 65536 + d[i + 1] * 256 + d[i + 2]) | 0;
                                   return hash; },
    count: (title, x, y, w, h, colour) => { const d = window.t.canvas(title).getContext("2d").getImageData(x, y, w, h).data;
                                            let n = 0; for (let i = 0; i < d.length; i += 4) if (((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]) === colour) n++;
                                            return n; },
    column: (title, x, y, h) => { const d = window.t.canvas(title).getContext("2d").getImageData(x, y, 1, h).data;
                                  const out = []; for (let i = 0; i < d.length; i += 4) out.push((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]); return out; },
    row: (title, x, y, w) => { const d = window.t.canvas(title).getContext("2d").getImageData(x, y, w, 1).data;
                               const out = []; for (let i = 0; i < d.length; i += 4) out.push((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]); return out; },
  };
};
const t = (name, ...args) => page.evaluate((n, a) => window.t[n](...a), name, args);
async function until(what, condition, ms = 3000) {
  const end = Date.now() + ms;
  for (;;) {
    if (await condition()) return true;
    if (Date.now() > end) return false;
    await sleep(30);
  }
}
async function open(query) {
  await page.goto(base + query);
  await page.evaluate(helpers);
  return until("the main window", async () => (await page.evaluate(() => Module.winletFirstCopy !== undefined)) &&
                                            (await t("windows")).some((w) => w.title === mainTitle), 60000);
}
// Resizes a window by its grip (the main window to the client size of the Linux build's desktop test).
async function resizeMain(w, h, title = mainTitle) {
  const mainTitle = title;
  const r = await t("rect", mainTitle);
  const grip = await page.evaluate((title) => { const g = window.t.frame(title).querySelector(".winlet-grip").getBoundingClientRect();
                                                 return { x: g.left + g.width / 2, y: g.top + g.height / 2 }; }, mainTitle);
  await page.mouse.move(grip.x, grip.y);
  await page.mouse.down();
  await page.mouse.move(grip.x + (w - r.w), grip.y + (h - r.h), { steps: 5 });
  await page.mouse.up();
  return until("the size", async () => { const s = await t("rect", mainTitle); return s.w === w && s.h === h; });
}
const clickAt = async (title, x, y) => { const r = await t("rect", title); await page.mouse.click(r.x + x, r.y + y); };
const shot = async (name) => { if (shots) await page.screenshot({ path: path.join(shots, name) }); };

// --- Start-up ------------------------------------------------------------------------------
check(await open("?seed=5"), "?seed=5 opens a window titled '" + mainTitle + "'");
const firstCopy = await page.evaluate(() => Module.winletFirstCopy);
console.log(`first window picture ${firstCopy.toFixed(0)} ms after navigation`);
check(await resizeMain(1240, 900), "the main window is resized by its corner to 1240 x 900");
await sleep(100);
await shot("page-action-view.png");
const W = 1240, Hc = 900;
const column = await t("column", mainTitle, W - 2, 0, 80);
const H = column.indexOf(colours.pane);
check(H > 8, `the bar height is ${H}`);
const margin = Math.floor(H / 8);
const row = await t("row", mainTitle, 0, margin + 4, 300);
let cell = -1;
for (let x = margin + 21; x < row.length; ++x) if (row[x] !== row[x - 1] && row[x - 1] === 0xdcdcff) { cell = x - margin; break; }
check(cell > 20, `the cell width is ${cell}`);
const face = (i, top = 0) => [margin + i * cell + 4, top + margin + 4];
const outline = (i, top = 0) => [margin + i * cell, top + margin + Math.floor(H / 2) - 4];
const bottom = Hc - H;
const diagram = [0, 3 * H, W - 160, Hc - 6 * H];
const stats = [3 * cell, bottom, 6 * cell, H];
check(await t("pixel", mainTitle, ...face(0)) === colours.pressed, "Stop is latched at start");
check(await t("pixel", mainTitle, ...face(2)) === colours.face, "Run is up at start");
const icon = await page.evaluate((title) => { const c = window.t.frame(title).querySelector(".winlet-icon");
                                              const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
                                              let body = 0; for (let i = 0; i < d.length; i += 4) if (d[i] === 235 && d[i + 1] === 210 && d[i + 2] === 0) body++;
                                              return { w: c.width, h: c.height, body }; }, mainTitle);
check(icon.w === 32 && icon.h === 32 && icon.body > 0, `the title bar shows the 32 x 32 icon (${icon.w} x ${icon.h})`);
check(await page.evaluate((title) => window.t.frame(title).querySelector("button.winlet-close").getAttribute("aria-label") === "Close", mainTitle),
      "the close box is a button labelled Close");

// The title bar moves the window; the window's own idea of where it is follows.
const titleBar = await page.evaluate((title) => { const b = window.t.frame(title).querySelector(".winlet-title-text").getBoundingClientRect();
                                                  return [b.left + 40, b.top + b.height / 2]; }, mainTitle);
const beforeMove = await t("rect", mainTitle);
await page.mouse.move(...titleBar);
await page.mouse.down();
await page.mouse.move(titleBar[0] + 30, titleBar[1] + 20, { steps: 4 });
await page.mouse.up();
const afterMove = await t("rect", mainTitle);
check(afterMove.x === beforeMove.x + 30 && afterMove.y === beforeMove.y + 20, "the title bar moves the window by 30, 20");
await page.mouse.move(titleBar[0] + 30, titleBar[1] + 20);
await page.mouse.down();
await page.mouse.move(...titleBar, { steps: 4 });
await page.mouse.up();

// --- J, S: the diagram and the statistics change; J shows the busy pointer -----------------------
// The jump runs once the page shows the busy pointer. Here it waits a second for the page
// (Module.winletBusyWait), which leaves the time to look at the page before it runs: the pointer's
// style is the busy one over every window, and the page's pixels are as they were. (A screenshot of
// headless Chromium does not show the pointer: its style is what is read.) The page's log of the
// run (Module.winletBusyLog) tells the style just before the jump and just after it.
const busyLog = () => page.evaluate(() => Module.winletBusyLog || []);
const pointerStyles = () => page.evaluate(() => [...document.querySelectorAll(".winlet-window")]
  .map((w) => getComputedStyle(w.querySelector(".winlet-client > canvas")).cursor));
// The jump is asked for when the key is released (its press shows the button pressed, as a click
// would): from then on the page's pixels stay as they are until the jump's result is painted.
await page.evaluate(() => { Module.winletBusyWait = 1000; });
let before = await t("area", mainTitle, ...diagram);
let statsBefore = await t("area", mainTitle, ...stats);
await page.keyboard.press("j");
const stylesWaiting = await pointerStyles();
const wholeAtJ = await t("area", mainTitle, 0, 0, W, Hc);
await sleep(300);
const stillWaiting = (await busyLog()).length === 0;
check(stillWaiting, "300 ms after J, the jump still waits for the page");
check(stylesWaiting.length > 0 && stylesWaiting.every((c) => c === "wait") && (await pointerStyles()).every((c) => c === "wait"),
      "at once after J the pointer's style over every window is the busy one: " + stylesWaiting.join(", "));
check(await t("area", mainTitle, 0, 0, W, Hc) === wholeAtJ, "while the jump waits, the window's pixels stay as they were");
await shot("page-jump-waiting.png");
check(await until("", async () => (await busyLog()).length === 1, 5000), "the jump runs");
const jumpRun = (await busyLog())[0];
console.log(`the jump waited ${jumpRun.waited.toFixed(0)} ms for the page and took ${jumpRun.took.toFixed(0)} ms; pointer ` +
            `before: ${jumpRun.before.join(", ")}; after: ${jumpRun.after.join(", ")}`);
check(jumpRun.waited >= 1000 && jumpRun.before.length > 0 && jumpRun.before.every((c) => c === "wait"),
      "just before the jump ran, after a frame and the wait, the pointer's style was the busy one over every window");
check(jumpRun.after.every((c) => c !== "wait"), "just after the jump the arrow is back");
await page.evaluate(() => { delete Module.winletBusyWait; });
await sleep(200);
check((await pointerStyles()).every((c) => c !== "wait"), "the arrow stays");
check(await t("area", mainTitle, ...diagram) !== before, "J changes the diagram");
check(await t("area", mainTitle, ...stats) !== statsBefore, "J changes the statistics");
const cursors = await page.evaluate(() => Module.winletCursorLog || []);
check(cursors.join(" ") === "busy arrow", "J set the busy pointer and then the arrow again, once: " + cursors.join(" "));
before = await t("area", mainTitle, ...diagram);
await page.keyboard.press("s");
await sleep(100);
check(await t("area", mainTitle, ...diagram) !== before, "S steps: the diagram changes");

// --- Arrows change the delay text ------------------------------------------------------------
const delay = [4 * cell, 0, cell, H];
before = await t("area", mainTitle, ...delay);
await page.keyboard.press("ArrowLeft");
check(await until("", async () => (await t("area", mainTitle, ...delay)) !== before), "Left changes the delay text");
const slower = await t("area", mainTitle, ...delay);
await page.keyboard.press("ArrowRight");
check(await until("", async () => (await t("area", mainTitle, ...delay)) !== slower), "Right changes it again");

// --- The space bar runs and stops ---------------------------------------------------------------
const [runX, runY] = face(2);
await page.keyboard.press("Space");
check(await until("", async () => (await t("pixel", mainTitle, runX, runY)) === colours.pressed), "space latches Run");
const running = await t("area", mainTitle, ...diagram);
check(await until("", async () => (await t("area", mainTitle, ...diagram)) !== running), "the running diagram moves by itself");
await page.keyboard.press("Space");
check(await until("", async () => (await t("pixel", mainTitle, runX, runY)) === colours.face), "space again releases Run");
await sleep(150);
const stopped = await t("area", mainTitle, ...diagram);
await sleep(1100);
check(await t("area", mainTitle, ...diagram) === stopped, "stopped, the diagram stays still");

// --- A hidden page runs no frames, and goes on without a burst when it shows again -------------------
for (let i = 0; i < 12; ++i) await page.keyboard.press("ArrowRight");  // the fastest: 1 ms
await page.keyboard.press("Space");
await sleep(500);
const counters = () => page.evaluate(() => ({ visible: document.visibilityState, frames: Module._winlet_web_frames(),
                                              ticks: Module._winlet_web_ticks() }));
const shownBefore = await counters();
const other = await browser.newPage();
await other.bringToFront();
await sleep(2000);
const hidden = await counters();
await page.bringToFront();
await other.close();
const back = Date.now();
await sleep(1000);
const again = await counters();
const seconds = (Date.now() - back) / 1000;
console.log(`frames and ticks: running ${shownBefore.frames} / ${shownBefore.ticks}, after 2 s hidden ${hidden.frames} / ` +
            `${hidden.ticks}, ${seconds.toFixed(2)} s after showing again ${again.frames} / ${again.ticks}`);
check(hidden.visible === "hidden" && hidden.frames - shownBefore.frames <= 2, "a hidden page runs no animation frames");
check(again.ticks - hidden.ticks > 500 && again.ticks - hidden.ticks <= 1000 * seconds + 150,
      "shown again, the animation goes on at its rate, without the ticks the pause went past");
await page.keyboard.press("Space");
await sleep(100);

// --- B and D latch their buttons ------------------------------------------------------------------
const boss = face(8), births = face(9);
await page.keyboard.press("b");
check(await until("", async () => (await t("pixel", mainTitle, ...boss)) === colours.pressed), "B latches Boss changes");
await page.keyboard.press("b");
check(await until("", async () => (await t("pixel", mainTitle, ...boss)) === colours.face), "B again releases it");
await page.keyboard.press("d");
check(await until("", async () => (await t("pixel", mainTitle, ...births)) === colours.pressed), "D latches Births/deaths");
check(await until("", async () => (await t("pixel", mainTitle, ...outline(8))) === colours.outlineOff), "D disables Boss changes");
await page.keyboard.press("d");
check(await until("", async () => (await t("pixel", mainTitle, ...births)) === colours.face), "D again releases Births/deaths");

// --- K hides and shows the panes ------------------------------------------------------------------
const paneAt = [W - 5, Math.floor(Hc / 2)];
check(await t("pixel", mainTitle, ...paneAt) === colours.pane, "the right pane is there before K");
await page.keyboard.press("k");
check(await until("", async () => (await t("pixel", mainTitle, ...paneAt)) === colours.diagram), "K hides the panes");
await page.keyboard.press("k");
check(await until("", async () => (await t("pixel", mainTitle, ...paneAt)) === colours.pane), "K again shows them");

// --- N: the narrative, read-only, selectable, naming the address that repeats the run --------------
await page.keyboard.press("n");
check(await until("", async () => (await t("windows")).some((w) => w.title.endsWith("Narrative"))), "N opens the narrative");
const narrative = await page.evaluate(() => { const a = document.querySelector("textarea.winlet-edit");
                                              a.focus(); a.select();
                                              return { readOnly: a.readOnly, text: a.value, selected: a.selectionEnd - a.selectionStart }; });
check(narrative.readOnly && narrative.selected === narrative.text.length && narrative.text.length > 100,
      "the narrative is a read-only textarea whose text can be selected");
const seedLine = `This run: seed 5. Open "${base}?seed=5" to see it again.`;
check(narrative.text.trimEnd().endsWith(seedLine), "the narrative ends with: " + seedLine);
await shot("page-narrative.png");
await page.evaluate(() => document.activeElement.blur());
await page.keyboard.press("a");  // the owner's key in the narrative window brings the main window back

// --- R, a count and OK: that many dogs -----------------------------------------------------------------
const [okX, okY] = face(2, bottom);
check(await t("pixel", mainTitle, ...outline(2, bottom)) === colours.outlineOff, "OK is disabled before R");
await clickAt(mainTitle, 600, bottom - 30);  // the main window takes the keys again
await page.keyboard.press("r");
check(await until("", async () => (await t("pixel", mainTitle, ...outline(2, bottom))) === colours.outlineOn), "R enables OK");
const initial = await page.evaluate(() => { const e = document.activeElement;
                                            return e && e.tagName === "INPUT" ? { align: getComputedStyle(e).textAlign } : null; });
check(initial && initial.align === "right", "R puts the keys into the initial population's input, aligned right");
await page.keyboard.type("1x2");
check(await page.evaluate(() => document.activeElement.value) === "12", "the input takes digits only ('1x2' gives 12)");
await clickAt(mainTitle, okX + 8, okY + 6);
check(await until("", async () => (await t("pixel", mainTitle, ...outline(2, bottom))) === colours.outlineOff), "OK ends the reset");
await sleep(100);
let slots = [];
for (let i = 0; i < 13; ++i) slots.push(await t("count", mainTitle, diagram[0] + 25 * i, diagram[1], 25, diagram[3], colours.freshDog));
check(slots.slice(0, 12).every((n) => n === 324) && slots[12] === 0, `R, 12, OK leaves 12 dogs (fresh pixels per slot: ${slots.join(" ")})`);

// --- A click on a dog: Dog info. -------------------------------------------------------------------------------
const slot0 = await t("column", mainTitle, 15, diagram[1], diagram[3]);
const top0 = slot0.indexOf(colours.freshDog);
await clickAt(mainTitle, 15, diagram[1] + top0 + 10);
check(await until("", async () => (await t("windows")).some((w) => w.title.includes("Dog info."))), "a click on a dog opens 'Dog info.'");
check(await until("", async () => (await t("count", mainTitle, 0, diagram[1], 60, diagram[3], colours.halo)) > 0), "the followed dog gets its halo");
await sleep(100);
await shot("page-dog-info.png");
// A click on the main window activates it; the window it owns natively (Dog info.) stays above it.
await clickAt(mainTitle, 600, bottom - 30);
const stacking = await page.evaluate((main) => { const z = (w) => Number(w.style.zIndex);
  const all = [...document.querySelectorAll(".winlet-window")];
  const owner = all.find((w) => w.querySelector(".winlet-title-text").textContent === main);
  return { active: owner.classList.contains("winlet-active"),
           owned: all.filter((w) => w !== owner && w.dataset.owner === owner.dataset.winletId).map((w) => z(w) > z(owner)) }; }, mainTitle);
check(stacking.active && stacking.owned.length === 1 && stacking.owned[0],
      "a click activates the main window, and Dog info., which it owns, stays above it");


// --- H: the history view drags and flings -----------------------------------------------------------------
await clickAt(mainTitle, 600, bottom - 30);
await page.keyboard.press("j");
await sleep(100);
await page.keyboard.press("h");
const historyTitle = "Packlead>* : History view";
check(await until("", async () => (await t("windows")).some((w) => w.title === historyTitle)), "H opens '" + historyTitle + "'");
check(await resizeMain(1100, 600, historyTitle), "the history window is resized by its corner to 1100 x 600");
await sleep(200);
const hr = await t("rect", historyTitle);
const hcol = await t("column", historyTitle, hr.w - 40, 0, 80);
const hb = hcol.findIndex((c) => c !== colours.pane);
const view = [60, hb + 95 + 20, hr.w - 60 - 25, hr.h - 2 * hb - 95 - 40];
const sync = [hr.w - 25 + 4, hb + 70 + 4];
console.log(`history layout: ${hr.w} x ${hr.h}, bar height ${hb}, '<<' at ${sync}: ${(await t("pixel", historyTitle, ...sync)).toString(16)}`);
check(await t("pixel", historyTitle, ...sync) === colours.pressed, "'<<' is latched: the view follows the live feed");
await shot("page-history.png");
const grab = [hr.x + view[0] + Math.floor(view[2] / 3), hr.y + view[1] + Math.floor(view[3] / 2)];
let viewBefore = await t("area", historyTitle, ...view);
await page.mouse.move(...grab);
await page.mouse.down();
for (let i = 1; i <= 20; ++i) { await page.mouse.move(grab[0] + 10 * i, grab[1]); await sleep(20); }
await page.mouse.move(grab[0] + 201, grab[1]);
await sleep(200);
await page.mouse.up();
check(await until("", async () => (await t("pixel", historyTitle, ...sync)) === colours.face), "a drag releases '<<'");
check(await t("area", historyTitle, ...view) !== viewBefore, "the drag scrolls the view");
await sleep(300);
viewBefore = await t("area", historyTitle, ...view);
// A fling toward older encounters, of which there are many: the view goes on after the release.
await page.mouse.move(grab[0], grab[1]);
await page.mouse.down();
for (let i = 1; i <= 4; ++i) await page.mouse.move(grab[0] + 60 * i, grab[1]);
await page.mouse.up();
const atRelease = await t("area", historyTitle, ...view);
const flung = await until("", async () => (await t("area", historyTitle, ...view)) !== atRelease, 1000);
check(atRelease !== viewBefore && flung, "a fling goes on moving after the release");
await page.keyboard.press("y");
check(await until("", async () => (await t("pixel", historyTitle, ...sync)) === colours.pressed), "Y follows the live feed again");

// The windows stay open (Dog info. closes itself when its dog dies, as in a J).
await clickAt(mainTitle, 600, bottom - 30);
const shownTitles = (await t("windows")).filter((w) => w.shown).map((w) => w.title);
check(shownTitles.includes(historyTitle) && shownTitles.some((w) => w.endsWith("Narrative")),
      "the owned windows are still shown: " + shownTitles.join(", "));
if (process.env.PAGE_TEST_VERBOSE) {
  console.log(JSON.stringify(await page.evaluate(() => [...document.querySelectorAll(".winlet-window")].map((w) => [w.querySelector(".winlet-title-text").textContent, w.style.left, w.style.top, w.style.width, w.style.height, w.style.zIndex, w.style.display]))));
  await shot("page-debug.png");
}

// --- The close box asks; No keeps the program, Yes ends it ----------------------------------------------------
const closeBox = async () => page.evaluate((title) => window.t.frame(title).querySelector("button.winlet-close").click(), mainTitle);
await closeBox();
check(await until("", async () => page.evaluate(() => !!document.querySelector(".winlet-question"))), "the close box asks the question");
const question = await page.evaluate(() => document.querySelector(".winlet-question-text").textContent);
check(question === "Closing the application will destroy the information you have generated. Proceed?", "the question's text: " + question);
await shot("page-close-question.png");
await page.evaluate(() => [...document.querySelectorAll(".winlet-question button")].find((b) => b.textContent === "No").click());
await sleep(200);
check((await t("windows")).some((w) => w.title === mainTitle) && !(await page.evaluate(() => !!document.querySelector(".winlet-question"))),
      "No keeps the window");
// (K rather than S: by now the run may have died out, and a step would show nothing new.)
await page.keyboard.press("k");
check(await until("", async () => (await t("pixel", mainTitle, ...paneAt)) === colours.diagram), "the program goes on after No: K hides the panes");
await page.keyboard.press("k");
check(await until("", async () => (await t("pixel", mainTitle, ...paneAt)) === colours.pane), "and K shows them again");
await closeBox();
await until("", async () => page.evaluate(() => !!document.querySelector(".winlet-question")));
await page.evaluate(() => [...document.querySelectorAll(".winlet-question button")].find((b) => b.textContent === "Yes").click());
check(await until("", async () => page.evaluate(() => { const e = document.getElementById("winlet-ended"); return !!e && /ended/.test(e.textContent); })),
      "Yes ends the program and the page says so");
check((await t("windows")).length === 0, "no window is left");
await shot("page-ended.png");

// --- The same seed and keys give the same diagram; the same as Linux outside the text --------------------------
async function diagramAfterKeys() {
  await open("?seed=5");
  await resizeMain(1240, 900);
  for (const key of ["j", "s", "s"]) { await page.keyboard.press(key); await sleep(50); }
  await sleep(200);
  return page.evaluate((title) => { const c = window.t.canvas(title);
                                    return Array.from(c.getContext("2d").getImageData(0, 0, c.width, c.height).data); }, mainTitle);
}
const first = await diagramAfterKeys();
await shot("page-jss.png");
const second = await diagramAfterKeys();
let same = first.length === second.length;
for (let i = 0; same && i < first.length; ++i) same = first[i] === second[i];
check(same, "the same seed and keys give the same pixels twice (seed 5, J S S)");
if (reference) {
  const data = "data:image/png;base64," + fs.readFileSync(reference).toString("base64");
  const linux = await page.evaluate(async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const c = document.createElement("canvas");
    c.width = image.width; c.height = image.height;
    const g = c.getContext("2d");
    g.drawImage(image, 0, 0);
    return { w: image.width, h: image.height, data: Array.from(g.getImageData(0, 0, image.width, image.height).data) };
  }, data);
  check(linux.w === W && linux.h === Hc, `the Linux picture is ${linux.w} x ${linux.h}`);
  // Text is drawn by Pango on Linux and by the canvas here, both with grey edges. The shapes'
  // colours fill whole blocks of pixels somewhere (the squares, the panes, the bars) or are the
  // lines' and outlines' own; a text's greys do not. Every pixel of another colour, in either
  // picture, marks text, and the pixels within 3 px of one are left out. The initial population's
  // box is an element over the canvas here and not drawn on Linux's headless picture: its cell is
  // left out too.
  const rgb = (d, i) => (d[i] << 16) | (d[i + 1] << 8) | d[i + 2];
  const palette = new Set([0x000000, 0x787800, 0xdcdcdc, 0xb4b4b4]);
  for (const d of [first, linux.data])
    for (let y = 1; y + 1 < Hc; y += 1) for (let x = 1; x + 1 < W; x += 1) {
      const c = rgb(d, 4 * (y * W + x));
      if (palette.has(c)) continue;
      let block = true;
      for (let dy = -1; dy <= 1 && block; ++dy) for (let dx = -1; dx <= 1 && block; ++dx)
        block = rgb(d, 4 * ((y + dy) * W + x + dx)) === c;
      if (block) palette.add(c);
    }
  const text = new Uint8Array(W * Hc);
  for (let i = 0; i < W * Hc; ++i) if (!palette.has(rgb(first, 4 * i)) || !palette.has(rgb(linux.data, 4 * i))) text[i] = 1;
  const masked = new Uint8Array(W * Hc);
  for (let y = 0; y < Hc; ++y) for (let x = 0; x < W; ++x) if (text[y * W + x])
    for (let dy = -3; dy <= 3; ++dy) for (let dx = -3; dx <= 3; ++dx) {
      const yy = y + dy, xx = x + dx;
      if (yy >= 0 && yy < Hc && xx >= 0 && xx < W) masked[yy * W + xx] = 1;
    }
  let compared = 0, differ = 0, diagramDiffer = 0;
  const examples = [];
  for (let y = 0; y < Hc; ++y) for (let x = 0; x < W; ++x) {
    const i = y * W + x;
    if (masked[i]) continue;
    if (y >= bottom && x >= cell && x < 2 * cell) continue;  // the initial population's cell
    ++compared;
    if (rgb(first, 4 * i) !== rgb(linux.data, 4 * i)) {
      ++differ;
      const inDiagram = x >= diagram[0] && x < diagram[0] + diagram[2] && y >= diagram[1] && y < diagram[1] + diagram[3];
      if (inDiagram) {
        ++diagramDiffer;
        if (process.env.PAGE_TEST_VERBOSE) console.log(`  diagram (${x}, ${y}) page ${rgb(first, 4 * i).toString(16)} linux ${rgb(linux.data, 4 * i).toString(16)}`);
      }
      if (examples.length < 8) examples.push(`(${x}, ${y}) ${rgb(first, 4 * i).toString(16)} / ${rgb(linux.data, 4 * i).toString(16)}`);
    }
  }
  // Ellipses, rings and wide lines are drawn by the same spans code here and on Linux.
  console.log(`compared with Linux: ${compared} pixels outside the text; ${differ} differ (${diagramDiffer} in the diagram) ${examples.join(", ")}`);
  check(diagramDiffer === 0, "the diagram's squares, lines, discs, rings and colours are Linux's pixels");
  check(differ === 0, "the whole window is Linux's pixels outside the text");
}

// --- Keys pressed while a jump waits come after it; the animation's ticks wait for it too -----------------------
// J S S pressed at once, while the jump waits for the page: the S are held and come after the jump
// (their order is test-winlet-web's), and the window shows what J S S shows (the first picture
// above).
check(await open("?seed=5"), "the page opens again");
await resizeMain(1240, 900);
await page.evaluate(() => { Module.winletBusyWait = 600; });
await page.keyboard.press("j");
const heldBefore = await t("area", mainTitle, 0, 0, W, Hc);
for (const key of ["s", "s"]) await page.keyboard.press(key);
await sleep(200);
check((await busyLog()).length === 0 && (await t("area", mainTitle, 0, 0, W, Hc)) === heldBefore,
      "while the jump waits, the page's pixels stay as they were, the S pressed after J too");
check(await until("", async () => (await busyLog()).length === 1, 5000), "the jump runs");
await sleep(200);
const held = await page.evaluate((title) => { const c = window.t.canvas(title);
                                              return Array.from(c.getContext("2d").getImageData(0, 0, c.width, c.height).data); }, mainTitle);
let heldSame = held.length === first.length;
for (let i = 0; heldSame && i < held.length; ++i) heldSame = held[i] === first[i];
check(heldSame, "J S S pressed while the jump waits gives the pixels of J S S: no S is lost");
// The animation at its fastest (1 ms), then J: no tick while the jump waits; ticks again after it.
for (let i = 0; i < 12; ++i) await page.keyboard.press("ArrowRight");
await page.keyboard.press("Space");
await sleep(300);
const ticksNow = () => page.evaluate(() => Module._winlet_web_ticks());
await page.keyboard.press("j");
const ticksAtJ = await ticksNow();
await sleep(300);
const ticksWaiting = await ticksNow();
const waitedStill = (await busyLog()).length === 1;
check(waitedStill && ticksWaiting === ticksAtJ, `no animation tick while the jump waits (${ticksAtJ}, then ${ticksWaiting})`);
check(await until("", async () => (await busyLog()).length === 2, 5000), "the jump runs");
const ticksAfterJump = await ticksNow();
check(await until("", async () => (await ticksNow()) > ticksAfterJump + 50, 2000), "after the jump the animation goes on");
await page.evaluate(() => { delete Module.winletBusyWait; });

check(errors.length === 0, "no script errors" + (errors.length ? ": " + errors.slice(0, 3).join(" | ") : ""));
await browser.close();
server.kill();
console.log(`page_test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
