// SPDX-License-Identifier: Zlib
// What the browser test and the browser measurements share: a static server
// for the built site on 127.0.0.1, the system's Chromium, and the page's
// hooks (platform/web/web_hooks.h, and the test site's tests/web/web_probes.h)
// reached from the test.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Serves the files of Root on an unused port of 127.0.0.1. Patch(name,
// bytes) may hand back other bytes for a file (a damaged pack), or bytes for
// a name Root does not hold (bytes null then); null answers 404; a function
// answers the request itself, called with (request, response).
export async function serve(Root, Patch = (_, Bytes) => Bytes) {
  const Server = createServer(async (Req, Res) => {
    const Name = normalize(decodeURIComponent(new URL(Req.url, 'http://x').pathname)).replace(/^\/+/, '') || 'index.html';
    const Bytes = Patch(Name, await readFile(join(Root, Name)).catch(() => null));
    if (typeof Bytes === 'function') {
      Bytes(Req, Res);
      return;
    }
    if (!Bytes) {
      Res.writeHead(404);
      Res.end();
      return;
    }
    Res.writeHead(200, { 'Content-Type': Types[extname(Name)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    Res.end(Bytes);
  });
  await new Promise((Done) => Server.listen(0, '127.0.0.1', Done));
  // Closing waits for no answer a test left hanging.
  const Close = () => new Promise((Done) => {
    Server.close(Done);
    Server.closeAllConnections();
  });
  return { Url: `http://127.0.0.1:${Server.address().port}/`, Close };
}

// The system's Chromium (CHROMIUM, or /usr/bin/chromium); nothing downloads one.
export async function launch() {
  const Args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: Args, timeout: 60000 });
}

// Opens Url in a new page of Browser (device pixels Scale to a CSS pixel)
// and waits until the program's start-up has run (main returned), unless
// Started is false; Touch makes it a touch-screen phone's page. The
// console's error lines and the page's uncaught errors gather in Errors.
export async function open(Browser, Url, Size = { width: 1000, height: 800 }, Scale = 1,
  { Touch = false, Started = true } = {}) {
  const Context = await Browser.newContext({ viewport: Size, deviceScaleFactor: Scale, isMobile: Touch, hasTouch: Touch });
  const Page = await Context.newPage();
  Page.on('close', () => Context.close().catch(() => {}));
  const Errors = [];
  Page.on('console', (M) => M.type() === 'error' && Errors.push(M.text()));
  Page.on('pageerror', (E) => Errors.push(String(E)));
  // A request the test's own closing of the page cuts short is not the
  // page's error.
  let Closing = false;
  const Close = Page.close.bind(Page);
  Page.close = (...A) => {
    Closing = true;
    return Close(...A);
  };
  // Chromium (156) at times reports a fetch whose answer the page read to
  // its end as aborted afterwards (under load, the page open): a request
  // answered and then cut short is judged by what the page did with it.
  Page.on('requestfailed', async (R) => {
    const Why = R.failure() && R.failure().errorText;
    const Answer = await R.response().catch(() => null);
    if (Closing || (Why === 'net::ERR_ABORTED' && Answer && Answer.ok())) return;
    Errors.push(`request failed: ${R.url()} (${Why})`);
  });
  await Page.goto(Url, { timeout: 30000 });
  if (Started) await started(Page);
  return { Page, Errors };
}

// Waits until the program's start-up on Page has run.
export async function started(Page) {
  await Page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 30000 });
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

// Runs N frames on the test site's virtual clock ("?test"); the ticks delivered.
export function frames(Page, N) {
  return Page.evaluate((N) => Module._tilewalk_test_frames(N), N);
}

// What the page shows, in device pixels, as RGBA bytes (a screenshot).
export async function screenPixels(Page) {
  return decodePng(await Page.screenshot({ scale: 'device', animations: 'disabled' }));
}

// A non-interlaced 8-bit RGB or RGBA PNG (as Chromium's screenshots are) as
// { Width, Height, Rgba } (alpha 255 for RGB).
export function decodePng(Png) {
  let Width = 0, Height = 0, Channels = 0;
  const Chunks = [];
  for (let At = 8; At < Png.length;) {
    const Length = Png.readUInt32BE(At), Type = Png.toString('latin1', At + 4, At + 8);
    const Data = Png.subarray(At + 8, At + 8 + Length);
    if (Type === 'IHDR') {
      Width = Data.readUInt32BE(0);
      Height = Data.readUInt32BE(4);
      if (Data[8] !== 8 || (Data[9] !== 2 && Data[9] !== 6) || Data[12] !== 0)
        throw new Error(`a PNG of depth ${Data[8]}, colour type ${Data[9]}, interlace ${Data[12]}`);
      Channels = Data[9] === 6 ? 4 : 3;
    } else if (Type === 'IDAT') Chunks.push(Data);
    At += 12 + Length;
  }
  const Raw = inflateSync(Buffer.concat(Chunks));
  const Stride = Width * Channels;
  const Rows = Buffer.alloc(Stride * Height);
  for (let Y = 0; Y < Height; ++Y) {
    const Filter = Raw[Y * (Stride + 1)];
    const In = Raw.subarray(Y * (Stride + 1) + 1, (Y + 1) * (Stride + 1));
    const Out = Rows.subarray(Y * Stride, (Y + 1) * Stride);
    const Up = Y ? Rows.subarray((Y - 1) * Stride, Y * Stride) : Buffer.alloc(Stride);
    for (let I = 0; I < Stride; ++I) {
      const A = I >= Channels ? Out[I - Channels] : 0, B = Up[I], C = I >= Channels ? Up[I - Channels] : 0;
      let P;
      if (Filter === 0) P = 0;
      else if (Filter === 1) P = A;
      else if (Filter === 2) P = B;
      else if (Filter === 3) P = (A + B) >> 1;
      else {
        const E = A + B - C, Pa = Math.abs(E - A), Pb = Math.abs(E - B), Pc = Math.abs(E - C);
        P = Pa <= Pb && Pa <= Pc ? A : Pb <= Pc ? B : C;
      }
      Out[I] = (In[I] + P) & 0xff;
    }
  }
  const Rgba = Buffer.alloc(Width * Height * 4, 255);
  for (let I = 0; I < Width * Height; ++I) Rows.copy(Rgba, I * 4, I * Channels, I * Channels + Channels);
  return { Width, Height, Rgba };
}

// A bottom-up 24-bit BMP as { Width, Height, Rgb } (rows top down).
export function readBmp24(File) {
  const B = readFileSync(File);
  const Off = B.readUInt32LE(10), W = B.readInt32LE(18), H = B.readInt32LE(22);
  const Stride = (W * 3 + 3) & ~3;
  const Rgb = Buffer.alloc(W * H * 3);
  for (let Y = 0; Y < H; ++Y)
    for (let X = 0; X < W; ++X) {
      const S = Off + (H - 1 - Y) * Stride + X * 3, D = (Y * W + X) * 3;
      Rgb[D] = B[S + 2]; Rgb[D + 1] = B[S + 1]; Rgb[D + 2] = B[S];
    }
  return { Width: W, Height: H, Rgb };
}

// Where the canvas and a replay shot differ: '' when they are the same.
export function difference(Canvas, Shot) {
  if (Canvas.Width !== Shot.Width || Canvas.Height !== Shot.Height)
    return `canvas ${Canvas.Width} x ${Canvas.Height}, shot ${Shot.Width} x ${Shot.Height}`;
  let Count = 0, First = '';
  for (let I = 0; I < Canvas.Width * Canvas.Height; ++I) {
    const C = Canvas.Rgba.subarray(I * 4, I * 4 + 3), S = Shot.Rgb.subarray(I * 3, I * 3 + 3);
    if (C[0] !== S[0] || C[1] !== S[1] || C[2] !== S[2] || Canvas.Rgba[I * 4 + 3] !== 255) {
      if (!Count++) First = `(${I % Canvas.Width}, ${Math.floor(I / Canvas.Width)}) canvas ${[...Canvas.Rgba.subarray(I * 4, I * 4 + 4)]} shot ${[...S]}`;
    }
  }
  return Count ? `${Count} pixels differ, first at ${First}` : '';
}
