// What the browser test and the browser measurements share: a static server
// for the built site on 127.0.0.1, the system's Chromium, and the page's
// hooks (web_hooks.h) reached from the test.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Serves the files of Root on an unused port of 127.0.0.1. Patch(name,
// bytes) may hand back other bytes for a file (a damaged pack), or bytes for
// a name Root does not hold (bytes null then); null answers 404.
export async function serve(Root, Patch = (_, Bytes) => Bytes) {
  const Server = createServer(async (Req, Res) => {
    const Name = normalize(decodeURIComponent(new URL(Req.url, 'http://x').pathname)).replace(/^\/+/, '') || 'index.html';
    const Bytes = Patch(Name, await readFile(join(Root, Name)).catch(() => null));
    if (!Bytes) {
      Res.writeHead(404);
      Res.end();
      return;
    }
    Res.writeHead(200, { 'Content-Type': Types[extname(Name)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    Res.end(Bytes);
  });
  await new Promise((Done) => Server.listen(0, '127.0.0.1', Done));
  return { Url: `http://127.0.0.1:${Server.address().port}/`, Close: () => new Promise((Done) => Server.close(Done)) };
}

// The system's Chromium (CHROMIUM, or /usr/bin/chromium); nothing downloads one.
export async function launch() {
  const Args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: Args, timeout: 60000 });
}

// Opens Url in a new page of Browser and waits until the program's start-up
// has run (main returned); the console's error lines and the page's
// uncaught errors gather in Errors.
export async function open(Browser, Url, Size = { width: 1000, height: 800 }) {
  const Page = await Browser.newPage({ viewport: Size });
  const Errors = [];
  Page.on('console', (M) => M.type() === 'error' && Errors.push(M.text()));
  Page.on('pageerror', (E) => Errors.push(String(E)));
  Page.on('requestfailed', (R) => Errors.push(`request failed: ${R.url()}`));
  await Page.goto(Url, { timeout: 30000 });
  await Page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 30000 });
  return { Page, Errors };
}

// The canvas's pixels as RGBA bytes.
export async function canvasPixels(Page) {
  const Data = await Page.evaluate(() => {
    const C = document.getElementById('canvas');
    const D = C.getContext('2d').getImageData(0, 0, C.width, C.height).data;
    let S = '';
    for (let I = 0; I < D.length; I += 0x8000) S += String.fromCharCode.apply(null, D.subarray(I, I + 0x8000));
    return { W: C.width, H: C.height, B: btoa(S) };
  });
  return { Width: Data.W, Height: Data.H, Rgba: Buffer.from(Data.B, 'base64') };
}

// Runs N frames on the page's virtual clock ("?test"); the ticks delivered.
export function frames(Page, N) {
  return Page.evaluate((N) => Module._tilewalk_test_frames(N), N);
}
