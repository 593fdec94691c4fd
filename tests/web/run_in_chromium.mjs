// Runs an Emscripten program built for the web (a GoogleTest program of the browser build) in
// headless Chromium, as node runs one built for node: its standard output and error come out here,
// and its exit code is this script's.
//   node run_in_chromium.mjs PROGRAM.js [ARGUMENT...]
// The program's folder is served on 127.0.0.1 (a free port) with a page that loads the site's font
// (DejaVu Sans, from fonts-dejavu-core) before the program starts, so that text measures as in the
// page. puppeteer-core comes from NODE_PATH (tools/build-web.sh installs it into build-web/);
// CHROMIUM names the browser (default /usr/bin/chromium).
import { createRequire } from "node:module";
import http from "node:http";
import fs from "node:fs";
import path from "node:path";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");

const [program, ...args] = process.argv.slice(2);
if (!program) {
  console.error("usage: node run_in_chromium.mjs PROGRAM.js [ARGUMENT...]");
  process.exit(2);
}
const folder = path.dirname(path.resolve(program));
const name = path.basename(program);
const font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const page = `<!doctype html><html><head><meta charset="utf-8"><style>
@font-face { font-family: "DejaVu Sans"; src: url("/DejaVuSans.ttf") format("truetype"); }
</style></head><body><script>
var Module = {
  arguments: ${JSON.stringify(args)},
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  preRun: [() => {
    addRunDependency("font");
    document.fonts.load('10pt "DejaVu Sans"').then(() => removeRunDependency("font"), () => removeRunDependency("font"));
  }],
  onExit: (code) => { window.programExit = code; },
  onAbort: (what) => { console.error("aborted: " + what); window.programExit = 134; },
};
</script><script src="/${name}"></script></body></html>`;

const types = { ".js": "text/javascript", ".wasm": "application/wasm", ".ttf": "font/ttf", ".html": "text/html" };
const server = http.createServer((request, response) => {
  const url = new URL(request.url, "http://127.0.0.1");
  let file = null;
  if (url.pathname === "/" || url.pathname === "/index.html") {
    response.writeHead(200, { "Content-Type": "text/html" });
    response.end(page);
    return;
  }
  if (url.pathname === "/DejaVuSans.ttf") file = font;
  else file = path.join(folder, path.basename(url.pathname));
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    response.end(data);
  });
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const port = server.address().port;

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--window-size=1280,900"],
});
let code = 1;
try {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1280, height: 900 });
  tab.on("console", (message) => {
    const text = message.text();
    if (message.type() === "error") process.stderr.write(text + "\n");
    else process.stdout.write(text + "\n");
  });
  tab.on("pageerror", (error) => process.stderr.write("page error: " + error.message + "\n"));
  await tab.goto(`http://127.0.0.1:${port}/`);
  await tab.waitForFunction(() => window.programExit !== undefined, { timeout: 290000, polling: 100 });
  code = await tab.evaluate(() => window.programExit);
} catch (error) {
  process.stderr.write("run_in_chromium: " + error.message + "\n");
  code = 1;
} finally {
  await browser.close();
  server.close();
}
process.exit(code);
