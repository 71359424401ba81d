// SPDX-License-Identifier: Zlib
// The web page in the system's Chromium against the headless replay:
//   node page_test.mjs SITE REPLAY DATA
// SITE: the built test site (build/web/test-site); REPLAY: tilewalk-replay; DATA: a
// folder holding the bundled MainMap.map and Data/ (the replay runs there).
// Each case prints "ok NAME" or "FAIL NAME: why"; the last line counts them.
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { deflateRawSync, deflateSync, gzipSync, inflateRawSync as inflateRaw } from 'node:zlib';
import { canvasPixels, decodePng, difference, frames, launch, open, readBmp24, screenPixels, serve, started } from './harness.mjs';

const [Site, Replay, Data] = process.argv.slice(2);
if (!Site || !Replay || !Data) {
  console.error('usage: node page_test.mjs SITE REPLAY DATA');
  process.exit(2);
}
const Scratch = mkdtempSync(join(tmpdir(), 'tilewalk-web-'));

// ---- The replay's side -----------------------------------------------------

// Runs Script (lines) in Dir; its output and the pictures of its shots.
function replay(Script, Dir = Data) {
  let Shots = 0;
  const Lines = Script.map((L) => (L === 'shot' ? `shot ${join(Scratch, `shot${++Shots}.bmp`)}` : L));
  let Out;
  try {
    Out = execFileSync(Replay, ['--dir', Dir], { input: Lines.join('\n') + '\n', encoding: 'utf8' });
  } catch (E) {
    Out = E.stdout; // a failed start-up ends with status 1
  }
  const Pictures = [];
  for (let I = 1; I <= Shots; ++I) Pictures.push(readBmp24(join(Scratch, `shot${I}.bmp`)));
  return { Out, Pictures };
}

// ---- The browser's side ----------------------------------------------------

// Runs Script on Page the way the replay does: "tick N" through the test
// clock, "press BUTTON X Y" as a real click on the canvas (shown at Scale of
// its size), "shot" reads the canvas.
async function play(Page, Script, Scale = 1) {
  const Box = await Page.locator('#canvas').boundingBox();
  const Pictures = [];
  for (const Line of Script) {
    const [Word, A, B, C] = Line.split(' ');
    if (Word === 'tick') await frames(Page, Number(A));
    else if (Word === 'press')
      await Page.mouse.click(Box.x + (Number(B) + 0.5) * Scale, Box.y + (Number(C) + 0.5) * Scale, { button: A });
    else if (Word === 'shot') Pictures.push(await canvasPixels(Page));
  }
  return Pictures;
}

function navyBands(P) {
  for (const Y of [0, 50, 99, 500, 599])
    for (let X = 0; X < P.Width; ++X) {
      const I = (Y * P.Width + X) * 4;
      if (P.Rgba[I] !== 0 || P.Rgba[I + 1] !== 0 || P.Rgba[I + 2] !== 128) return `(${X}, ${Y}) is not navy`;
    }
  const Colours = new Set();
  for (let I = 800 * 100 * 4; I < 800 * 500 * 4; I += 4) Colours.add(P.Rgba.readUInt32LE(I));
  return Colours.size >= 8 ? '' : `the level shows only ${Colours.size} colours`;
}

// The page served with the pack changed by Change(metadata, data) (the
// metadata sits in tilewalk.js), and the replay's data folder changed alike.
async function damagedSite(Change) {
  const Js = readFileSync(join(Site, 'tilewalk.js'), 'utf8');
  const Pack = Buffer.from(readFileSync(join(Site, 'tilewalk.data')));
  const NewJs = Change(Js, Pack);
  return serve(Site, (Name, Bytes) => (Name === 'tilewalk.js' ? Buffer.from(NewJs) : Name === 'tilewalk.data' ? Pack : Bytes));
}

// A pack entry: [start, end) of the file Name in tilewalk.data.
function entry(Js, Name) {
  const M = Js.match(new RegExp(`"filename":"${Name}","start":(\\d+),"end":(\\d+)`));
  return [Number(M[1]), Number(M[2])];
}

function dataCopy(Change) {
  const Dir = mkdtempSync(join(Scratch, 'data-'));
  cpSync(Data, Dir, { recursive: true });
  Change(Dir);
  return Dir;
}

// ---- Cases -----------------------------------------------------------------

// After a walk, a jump and a screen advance (the hero is on screen 2 from frame 380).
const Walkthrough = [
  'press left 790 400', 'tick 100', 'shot',
  'tick 64', 'press right 400 300', 'tick 5', 'shot',
  'tick 96', 'press right 400 300', 'tick 120', 'shot',
];

// How long a wait on the page may take before it fails: generous, so that a
// loaded machine is slow, never wrong; each wait ends once it holds.
const Patience = 30000;
// What is looked for is an absence (no frame after an error): a fair while
// on the real clock for one to come.
const Quiet = 300;

const Browser = await launch();
const Server = await serve(Site);
let Passed = 0, Failed = 0;

// PAGE_TEST_ONLY=TEXT runs only the cases whose names hold TEXT.
const Only = process.env.PAGE_TEST_ONLY;

async function check(Name, Body) {
  if (Only && !Name.includes(Only)) return;
  let Why;
  try {
    Why = await Body();
  } catch (E) {
    Why = String(E && E.stack || E);
  }
  if (Why) { ++Failed; console.log(`FAIL ${Name}: ${Why}`); }
  else { ++Passed; console.log(`ok ${Name}`); }
}

await check('the page loads with no console error and shows the navy bands and the level', async () => {
  const { Page, Errors } = await open(Browser, Server.Url);
  await Page.waitForFunction(() => Module._tilewalk_presents() >= 5, null, { timeout: Patience });
  const Why = navyBands(await canvasPixels(Page));
  await Page.close();
  return Errors.length ? `console: ${Errors.join(' | ')}` : Why;
});

await check('on the browser\'s own clock the frames go on and a click shows its marker', async () => {
  const { Page, Errors } = await open(Browser, Server.Url);
  const Box = await Page.locator('#canvas').boundingBox();
  await Page.mouse.click(Box.x + 437.5, Box.y + 263.5);
  const Seen = await Page.evaluate(() => Module._tilewalk_presents());
  await Page.waitForFunction((N) => Module._tilewalk_presents() >= N + 10, Seen, { timeout: Patience });
  const P = await canvasPixels(Page);
  await Page.close();
  const I = (263 * 800 + 437) * 4;
  if (P.Rgba[I] || P.Rgba[I + 1] || P.Rgba[I + 2]) return 'no marker at the click';
  return Errors.length ? `console: ${Errors.join(' | ')}` : '';
});

await check('frames after a walk, a jump and a screen advance are pixel-identical to the replay\'s shots', async () => {
  const Want = replay(Walkthrough);
  if (!/ViewCol=16/.test(Want.Out)) return 'the script no longer reaches screen 2';
  const { Page, Errors } = await open(Browser, Server.Url + '?test');
  const Got = await play(Page, Walkthrough);
  await Page.close();
  const Why = Got.map((P, I) => difference(P, Want.Pictures[I]) && `shot ${I + 1}: ${difference(P, Want.Pictures[I])}`).filter(Boolean);
  return Errors.length ? `console: ${Errors.join(' | ')}` : Why.join('; ');
});

// A click, at full size and on a canvas shown at half its size (in a
// window 416 pixels wide), with the frame after it.
for (const [Name, Scale, Button, X, Y] of [
  ['a left click puts the marker\'s centre at the clicked pixel', 1, 'left', 437, 263],
  ['a left click on the canvas shown at half size is mapped back to canvas pixels', 0.5, 'left', 610, 450],
  ['a right click jumps, and no context menu opens', 1, 'right', 300, 300],
]) {
  await check(Name, async () => {
    const Script = ['tick 80', `press ${Button} ${X} ${Y}`, 'tick 3', 'shot'];
    const Want = replay(Script).Pictures[0];
    const Without = replay(['tick 80', 'tick 3', 'shot']).Pictures[0];
    const { Page } = await open(Browser, Server.Url + '?test', { width: 800 * Scale + 16, height: 800 });
    await Page.evaluate(() => {
      window.addEventListener('contextmenu', (E) => { window.menuShown = !E.defaultPrevented; });
    });
    const [Got] = await play(Page, Script, Scale);
    const MenuShown = await Page.evaluate(() => window.menuShown);
    await Page.close();
    if (!difference(Got, Without)) return 'the click changed nothing';
    if (Button === 'left') {
      // The marker's cross: black through its centre, 12 pixels each way.
      for (const [Dx, Dy] of [[0, 0], [-12, 0], [12, 0], [0, -12], [0, 12]]) {
        const I = ((Y + Dy) * 800 + X + Dx) * 4;
        if (Got.Rgba[I] || Got.Rgba[I + 1] || Got.Rgba[I + 2]) return `(${X + Dx}, ${Y + Dy}) is not the marker's black`;
      }
    }
    if (MenuShown) return 'the context menu was not suppressed';
    return difference(Got, Want);
  });
}

// The canvas's size at each window size and device pixel ratio: the largest
// whole number of device pixels for each of its pixels that fits the window
// (within the page's 8-pixel padding), pixelated; scaled down to fit,
// smoothly, when even one device pixel each does not fit. A press lands on
// the canvas pixel shown under the pointer at every size. The canvas shows
// a picture whose every pixel says where it is (red and green the low bytes
// of X and Y; blue a mark, their high bits and a check); the page is read
// back as the screen shows it, in device pixels, and the device pixels
// along a row and a column of the canvas are pressed, at their centres or
// near one of their corners (every one, or on a canvas more than 1200
// device pixels across every third). Pixelated, each shown canvas pixel must
// be a square of whole device pixels, in order, and a press must land on
// the pixel shown there; scaled down, the picture is blended, and a press
// must land on the pixel the device pixel's centre falls on (on the edge
// between two, the one before it).
function coded(X, Y) {
  return [X & 255, Y & 255, 0x80 | (X >> 8) | (Y >> 8) << 2 | ((X ^ Y) & 7) << 4];
}
function shownAt(Shot, I, J) {
  const At = (J * Shot.Width + I) * 4, B = Shot.Rgba[At + 2];
  const X = Shot.Rgba[At] | (B & 3) << 8, Y = Shot.Rgba[At + 1] | (B >> 2 & 3) << 8;
  const [, , Want] = coded(X, Y);
  return B === Want && X < 800 && Y < 600 ? [X, Y] : null;
}
for (const [Name, Ratio, Width, Height, Want] of [
  ['1:1 in a 1000 x 800 window', 1, 1000, 800, 1],
  ['twice as large in a 1700 x 1300 window', 1, 1700, 1300, 2],
  ['three times as large in a 2500 x 1900 window', 1, 2500, 1900, 3],
  ['one device pixel each at a device pixel ratio of 1.5', 1.5, 1000, 800, 1],
  ['two device pixels each at a device pixel ratio of 1.5', 1.5, 1200, 900, 2],
  ['one device pixel each at a device pixel ratio of 1.25', 1.25, 1000, 800, 1],
  ['two device pixels each at a device pixel ratio of 2', 2, 1000, 800, 2],
  ['one device pixel each on a phone at a device pixel ratio of 3', 3, 390, 844, 1],
  ['one device pixel each on a phone at a device pixel ratio of 2.625', 2.625, 412, 915, 1],
  ['scaled down smoothly to 584 x 438 in a window 600 wide', 1, 600, 800, 0],
  ['scaled down smoothly to half size in a window 416 wide', 1, 416, 800, 0],
  ['scaled down smoothly in a window 500 high', 1, 1000, 500, 0],
]) {
  await check(`the canvas is shown ${Name}, and a press lands on the pixel under the pointer`, async () => {
    const { Page, Errors } = await open(Browser, Server.Url + '?test', { width: Width, height: Height }, Ratio);
    const Box = await Page.evaluate(({ Coded }) => {
      const C = document.getElementById('canvas');
      const code = new Function('X', 'Y', `return (${Coded})(X, Y);`);
      const Picture = new ImageData(C.width, C.height);
      for (let Y = 0; Y < C.height; ++Y)
        for (let X = 0; X < C.width; ++X) {
          Picture.data.set([...code(X, Y), 255], (Y * C.width + X) * 4);
        }
      C.getContext('2d').putImageData(Picture, 0, 0);
      // After the page's own handler: where the program took each press.
      window.pressedAt = [];
      C.addEventListener('mousedown', () => window.pressedAt.push(Module._tilewalk_last_press_at()));
      C.scrollIntoView({ block: 'nearest' }); // below the heading in a low window
      const R = C.getBoundingClientRect();
      return { Left: R.left, Top: R.top, Right: R.right, Bottom: R.bottom, Rendering: getComputedStyle(C).imageRendering,
        Across: document.documentElement.clientWidth - 16, Down: innerHeight - 16 };
    }, { Coded: coded.toString() });
    // The picture's edges in device pixels: Chromium draws it with its
    // edges on whole CSS pixels; the page puts the left and top edges on
    // whole device pixels too.
    const Edge = (V) => Math.round(V) * Ratio;
    if (!Number.isInteger(Edge(Box.Left)) || !Number.isInteger(Edge(Box.Top))) return `its corner is at (${Edge(Box.Left)}, ${Edge(Box.Top)}) device pixels`;
    const Across = Edge(Box.Right) - Edge(Box.Left), Down = Edge(Box.Bottom) - Edge(Box.Top);
    // Where 800 x 600 device pixels each are no whole number of CSS pixels,
    // one column or row is drawn a device pixel wider or narrower.
    const Uneven = Want && !Number.isInteger(800 * Want / Ratio);
    if (Want) {
      const Size = [Math.round(800 * Want / Ratio) * Ratio, Math.round(600 * Want / Ratio) * Ratio];
      if (Across !== Size[0] || Down !== Size[1]) return `it is ${Across} x ${Down} device pixels, not ${Size[0]} x ${Size[1]}`;
      if (Box.Rendering !== 'pixelated') return `it is drawn ${Box.Rendering}, not pixelated`;
    } else {
      const Fits = Math.min(Box.Across * Ratio / 800, Box.Down * Ratio / 600);
      if (Math.abs(Across - 800 * Fits) > Ratio || Math.abs(Down - 600 * Fits) > Ratio) return `it is ${Across} x ${Down} device pixels, not the ${800 * Fits} x ${600 * Fits} that fit`;
      if (Box.Rendering !== 'auto') return `it is drawn ${Box.Rendering}, not smoothly`;
    }
    const Shot = await screenPixels(Page);
    // The device pixels wholly inside the picture along a row and a column.
    const First = [Math.ceil(Edge(Box.Left)), Math.ceil(Edge(Box.Top))], End = [Math.floor(Edge(Box.Right)), Math.floor(Edge(Box.Bottom))];
    const Row = Math.floor((First[1] + End[1]) / 2) + 1, Column = Math.floor((First[0] * 2 + End[0]) / 3) + 1;
    const Probes = [];
    const Stride = Across > 1200 ? 3 : 1;
    for (let I = First[0]; I < End[0]; I += Stride) Probes.push([I, Row]);
    for (let J = First[1]; J < End[1]; J += Stride) Probes.push([Column, J]);
    if (Want) {
      const Blank = Probes.find(([I, J]) => !shownAt(Shot, I, J));
      if (Blank) return `device pixel (${Blank}) shows no pixel of the picture`;
      // Each canvas pixel a run of Want device pixels along the row and the
      // column, in order, none left out.
      for (const [Axis, Line] of [[0, (K) => [K, Row]], [1, (K) => [Column, K]]]) {
        const Runs = [];
        for (let K = First[Axis]; K < End[Axis]; ++K) {
          const V = shownAt(Shot, ...Line(K))[Axis];
          if (!Runs.length || V !== Runs[Runs.length - 1][0]) {
            if (V !== (Runs.length ? Runs[Runs.length - 1][0] + 1 : 0)) return `device pixel ${K} along ${Axis ? 'the column' : 'the row'} shows ${V} after ${Runs.length ? Runs[Runs.length - 1][0] : 'none'}`;
            Runs.push([V, 0]);
          }
          ++Runs[Runs.length - 1][1];
        }
        const Last = Axis ? 599 : 799;
        // A far edge inside a device pixel leaves the last out of the look.
        const Cut = !Number.isInteger(Axis ? Edge(Box.Bottom) : Edge(Box.Right));
        if (Runs[Runs.length - 1][0] !== Last && !(Cut && Runs[Runs.length - 1][0] === Last - 1)) return `${Axis ? 'the column' : 'the row'} ends at ${Runs[Runs.length - 1][0]}`;
        // The first and last may be cut by a fractional edge.
        const Odd = Runs.slice(1, -1).filter(([, N]) => N !== Want);
        if (Odd.length > (Uneven ? 1 : 0)) return `${Odd.length} pixels along ${Axis ? 'the column' : 'the row'} are not ${Want} device pixels across: ${Odd.slice(0, 3).map(([V, N]) => `${V} is ${N}`).join(', ')}`;
      }
    }
    const Within = [[0.5, 0.5], [0.05, 0.05], [0.95, 0.95], [0.05, 0.95], [0.95, 0.05]];
    for (const [K, [I, J]] of Probes.entries()) {
      const [Fx, Fy] = Within[K % Within.length];
      await Page.mouse.click((I + Fx) / Ratio, (J + Fy) / Ratio);
    }
    const Got = await Page.evaluate(() => window.pressedAt);
    await Page.close();
    if (Got.length !== Probes.length) return `${Got.length} presses arrived of ${Probes.length}`;
    // Where a device pixel's centre falls among the canvas pixels, in pixels.
    const along = (V, From, To, Size) => (V + 0.5 - Edge(From)) * Size / (Edge(To) - Edge(From));
    const Wrong = [];
    for (const [K, [I, J]] of Probes.entries()) {
      const At = [Got[K] >> 16, Got[K] & 0xffff];
      const Centre = [along(I, Box.Left, Box.Right, 800), along(J, Box.Top, Box.Bottom, 600)];
      // A centre on the edge between two pixels shows either, by the
      // browser's own rounding: a press there lands on the one before.
      const Shown = Want && shownAt(Shot, I, J);
      const Lands = [0, 1].every((A) => {
        const Before = Math.ceil(Centre[A] - 1e-6) - 1;
        const OnEdge = Math.abs(Centre[A] - Math.round(Centre[A])) < 1e-6;
        return !Want ? At[A] === Before : OnEdge ? At[A] === Before && Math.abs(Shown[A] - At[A]) <= 1 : At[A] === Shown[A];
      });
      if (!Lands) Wrong.push(`device pixel (${I}, ${J}) (${Centre.map((C) => C.toFixed(3))}), the press landed on (${At})`);
    }
    if (Wrong.length) return `${Wrong.length} of ${Probes.length} presses missed: ${Wrong.slice(0, 3).join('; ')}`;
    return Errors.length ? `console: ${Errors.join(' | ')}` : '';
  });
}

// The favicon the page names: an .ico of the game's icon at 16, 32 and 48
// pixels, each picture the one the desktop's icon has at that size (drawn
// by the same code at build time), when the Linux build drew those.
function readIco(B) {
  const Pictures = [];
  for (let I = 0; I < B.readUInt16LE(4); ++I) {
    const E = 6 + 16 * I, Size = B[E] || 256, At = B.readUInt32LE(E + 12);
    if (B.readUInt32LE(At) !== 40 || B.readUInt16LE(At + 14) !== 32) throw new Error(`picture ${I} is no 32-bit bitmap`);
    const Rgba = Buffer.alloc(Size * Size * 4);
    for (let Y = 0; Y < Size; ++Y)
      for (let X = 0; X < Size; ++X) {
        const S = At + 40 + ((Size - 1 - Y) * Size + X) * 4, D = (Y * Size + X) * 4;
        Rgba[D] = B[S + 2]; Rgba[D + 1] = B[S + 1]; Rgba[D + 2] = B[S]; Rgba[D + 3] = B[S + 3];
      }
    Pictures.push({ Width: Size, Height: Size, Rgba });
  }
  return Pictures;
}
await check('the page names a favicon: the game\'s icon at 16, 32 and 48 pixels', async () => {
  const { Page, Errors } = await open(Browser, Server.Url + '?test');
  const Got = await Page.evaluate(async () => {
    const Link = document.querySelector('link[rel=icon]');
    const R = await fetch(Link.href);
    const B = new Uint8Array(await R.arrayBuffer());
    return { Status: R.status, Bytes: btoa(String.fromCharCode(...B)) };
  });
  await Page.close();
  if (Got.Status !== 200) return `the favicon answers ${Got.Status}`;
  const Pictures = readIco(Buffer.from(Got.Bytes, 'base64'));
  if (Pictures.map((P) => P.Width).join() !== '16,32,48') return `its pictures are ${Pictures.map((P) => P.Width).join(', ')} pixels`;
  for (const P of Pictures) {
    if (P.Rgba[3] === 255) return `the ${P.Width} pixel picture's cut corner is opaque`;
    const Centre = ((P.Width / 2) * P.Width + P.Width / 2) * 4;
    if (P.Rgba[Centre + 3] !== 255) return `the ${P.Width} pixel picture's centre is not opaque`;
    const Desktop = join(Data, '..', 'icons', 'hicolor', `${P.Width}x${P.Width}`, 'apps', 'tilewalk.png');
    if (!existsSync(Desktop)) continue;
    const Want = decodePng(readFileSync(Desktop));
    if (!Want.Rgba.equals(P.Rgba)) return `the ${P.Width} pixel picture is not the desktop icon's`;
  }
  return Errors.length ? `console: ${Errors.join(' | ')}` : '';
});

// ---- Touch ------------------------------------------------------------------

// Touches through the browser's own input (a touch screen's events): Points
// are [x, y] in CSS pixels of the viewport.
async function touch(Page, Type, Points) {
  const Cdp = Page.tilewalkCdp || (Page.tilewalkCdp = await Page.context().newCDPSession(Page));
  await Cdp.send('Input.dispatchTouchEvent', { type: Type, touchPoints: Points.map(([X, Y], Id) => ({ x: X, y: Y, id: Id })) });
}

// Runs Script on a touch screen's page: "tap X Y" a finger down and up at
// the canvas pixel, "two X Y" two fingers down there at once and up,
// "hold X Y" a finger held 600 ms there; "tick" and "shot" as play().
async function playByTouch(Page, Script) {
  const Box = await Page.locator('#canvas').boundingBox();
  const At = (X, Y) => [Box.x + (Number(X) + 0.5) * Box.width / 800, Box.y + (Number(Y) + 0.5) * Box.height / 600];
  const Pictures = [];
  for (const Line of Script) {
    const [Word, A, B] = Line.split(' ');
    if (Word === 'tick') await frames(Page, Number(A));
    else if (Word === 'shot') Pictures.push(await canvasPixels(Page));
    else {
      const P = At(A, B), Fingers = Word === 'two' ? [P, [P[0] + 40, P[1]]] : [P];
      await touch(Page, 'touchStart', Fingers);
      if (Word === 'hold') await Page.waitForTimeout(600);
      await touch(Page, 'touchEnd', []);
    }
  }
  return Pictures;
}

// A phone's page: touch events, the meta viewport, twice as many device
// pixels as CSS pixels, the canvas at 2 device pixels each.
const Phone = [{ width: 900, height: 700 }, 2, { Touch: true }];

// The presses the program was given, as the page handed them on.
async function countPresses(Page) {
  await Page.evaluate(() => {
    window.presses = [];
    // Its first call puts the program's own function in its place: made
    // here with a button the program does not know.
    Module._tilewalk_web_press(99, 0, 0, 1, 0);
    const Press = Module._tilewalk_web_press;
    Module._tilewalk_web_press = (...A) => {
      window.presses.push(A.join(' '));
      return Press(...A);
    };
  });
}

await check('by touch, a walk, a jump by two fingers and a jump by a held finger are pixel-identical to the replay\'s clicks', async () => {
  const Want = replay(Walkthrough);
  const ByTouch = ['tap 790 400', 'two 400 300', 'hold 400 300'];
  let Presses = 0;
  const Script = Walkthrough.map((L) => (L.startsWith('press') ? ByTouch[Presses++].replace(/ \d+ \d+$/, L.replace(/^press \w+/, '')) : L));
  const { Page, Errors } = await open(Browser, Server.Url + '?test', ...Phone);
  await countPresses(Page);
  const Got = await playByTouch(Page, Script);
  const Given = await Page.evaluate(() => window.presses);
  await Page.close();
  const WantPresses = ['0 790 400 1 0', '2 400 300 1 0', '2 400 300 1 0'];
  if (Given.join() !== WantPresses.join()) return `the presses given were ${JSON.stringify(Given)}, not ${JSON.stringify(WantPresses)}`;
  const Why = Got.map((P, I) => difference(P, Want.Pictures[I]) && `shot ${I + 1}: ${difference(P, Want.Pictures[I])}`).filter(Boolean);
  return Errors.length ? `console: ${Errors.join(' | ')}` : Why.join('; ');
});

await check('on a touch screen the help line tells the touches, and not on a desktop', async () => {
  const Shown = async (Args) => {
    const { Page } = await open(Browser, Server.Url + '?test', ...Args);
    const Got = await Page.evaluate(() => {
      const T = document.querySelector('.touch-help');
      return T.offsetParent !== null && /two fingers/.test(T.textContent) && /0\.4 s/.test(T.textContent);
    });
    await Page.close();
    return Got;
  };
  if (!(await Shown(Phone))) return 'the phone\'s page does not tell the touches';
  return (await Shown([{ width: 1000, height: 800 }, 1])) ? 'the desktop\'s page tells the touches' : '';
});

await check('a swipe or a pinch on the canvas neither scrolls nor zooms the page nor presses; a swipe beside it scrolls', async () => {
  const { Page, Errors } = await open(Browser, Server.Url + '?test', ...Phone);
  await countPresses(Page);
  const Box = await Page.locator('#canvas').boundingBox();
  const View = () => Page.evaluate(() => ({ Y: scrollY, Scale: visualViewport.scale }));
  if ((await Page.evaluate(() => document.documentElement.scrollHeight)) <= 700) return 'the page is not taller than the window';
  // (The browser's synthesized scroll and pinch gestures scroll no page
  // here; raw touches do.)
  const swipe = async (X, Y) => {
    await touch(Page, 'touchStart', [[X, Y]]);
    for (let D = 10; D <= 300; D += 10) await touch(Page, 'touchMove', [[X, Y - D]]);
    await touch(Page, 'touchEnd', []);
  };
  const Cx = Box.x + Box.width / 2, Cy = Box.y + Box.height / 2;
  await swipe(Cx, Cy + 200);
  await touch(Page, 'touchStart', [[Cx - 20, Cy], [Cx + 20, Cy]]);
  for (let D = 10; D <= 200; D += 10) await touch(Page, 'touchMove', [[Cx - 20 - D, Cy], [Cx + 20 + D, Cy]]);
  await touch(Page, 'touchEnd', []);
  await Page.waitForTimeout(Quiet);
  const OnCanvas = await View();
  const Given = await Page.evaluate(() => window.presses);
  // Beside the canvas: the page's margin on its left.
  await swipe(Box.x / 2, Cy + 200);
  await Page.waitForTimeout(Quiet);
  const Beside = await View();
  await Page.close();
  if (OnCanvas.Y !== 0 || OnCanvas.Scale !== 1) return `after touches on the canvas the page is scrolled by ${OnCanvas.Y} and zoomed by ${OnCanvas.Scale}`;
  if (Given.length) return `the swipe and the pinch pressed ${JSON.stringify(Given)}`;
  if (Beside.Y <= 0) return 'a swipe beside the canvas does not scroll the page';
  return Errors.length ? `console: ${Errors.join(' | ')}` : '';
});

// The Shift a press arrives with, as the desktop marks it: the second press
// of a double click is ssDouble, a first or third is not; a held key joins.
// Bits as TShiftStateItem numbers them: ssShift 0, ssCtrl 2, ssLeft 3,
// ssRight 4, ssMiddle 5, ssDouble 6.
for (const [Name, Button, Count, Key, Want] of [
  ['a single left press is ssLeft', 'left', 1, null, 1 << 3],
  ['the second press of a double click is marked ssDouble', 'left', 2, null, 1 << 3 | 1 << 6],
  ['the third press of a triple click is not marked ssDouble', 'left', 3, null, 1 << 3],
  ['a right double click is ssRight and ssDouble', 'right', 2, null, 1 << 4 | 1 << 6],
  ['a middle press is ssMiddle', 'middle', 1, null, 1 << 5],
  ['a press with Shift held holds ssShift', 'left', 1, 'Shift', 1 | 1 << 3],
  ['a press with Control held holds ssCtrl', 'left', 1, 'Control', 1 << 2 | 1 << 3],
]) {
  await check(Name, async () => {
    const { Page } = await open(Browser, Server.Url + '?test');
    const Box = await Page.locator('#canvas').boundingBox();
    if (Key) await Page.keyboard.down(Key);
    await Page.mouse.click(Box.x + 300, Box.y + 300, { button: Button, clickCount: Count });
    if (Key) await Page.keyboard.up(Key);
    const Got = await Page.evaluate(() => Module._tilewalk_last_press_shift());
    await Page.close();
    return Got === Want ? '' : `the press had Shift bits ${Got.toString(2)}, not ${Want.toString(2)}`;
  });
}

await check('a browser that cannot compile the game\'s WebAssembly gets a box saying so', async () => {
  const Old = await serve(Site, (Name, Bytes) => (Name === 'tilewalk.wasm' ? Buffer.from('\0asm\x01\0\0\0\xff') : Bytes));
  const { Page } = await open(Browser, Old.Url, undefined, 1, { Started: false });
  await Page.waitForFunction(() => document.getElementById('error').open, null, { timeout: Patience }).catch(() => {});
  const Text = await Page.evaluate(() => document.getElementById('error').open && document.querySelector('#error .message').textContent);
  await Page.close();
  await Old.Close();
  const Want = 'this browser cannot run the game: it needs WebAssembly with SIMD';
  return Text && Text.startsWith(Want) ? '' : `the box says ${JSON.stringify(Text)}, not ${JSON.stringify(Want)}...`;
});

await check('a pack without Data/Tree.bmp plays as the desktop does without it (no error, white cells)', async () => {
  const Want = replay(['tick 40', 'shot'], dataCopy((Dir) => rmSync(join(Dir, 'Data', 'Tree.bmp')))).Pictures[0];
  const S = await damagedSite((Js) => Js.replace('"filename":"/Data/Tree.bmp"', '"filename":"/Data/Tree.gone"'));
  const { Page, Errors } = await open(Browser, S.Url + '?test');
  const [Got] = await play(Page, ['tick 40', 'shot']);
  const Box = await Page.evaluate(() => document.getElementById('error').open);
  await Page.close();
  await S.Close();
  if (Box) return 'an error box opened';
  if (!difference(Got, replay(['tick 40', 'shot']).Pictures[0])) return 'the trees are still drawn';
  return Errors.length ? `console: ${Errors.join(' | ')}` : difference(Got, Want);
});

// A start-up that fails: the error box holds the desktop's message under the
// program's name, and no frame runs after it (watched on the real clock).
for (const [Name, Damage, DamageData] of [
  ['a damaged Data/Tree.bmp shows the desktop\'s error in the error box and no frame runs',
    (Js, Pack) => { const [A, B] = entry(Js, '/Data/Tree.bmp'); Pack.fill(0, A, B); return Js; },
    (Dir) => { const F = join(Dir, 'Data', 'Tree.bmp'); writeFileSync(F, Buffer.alloc(readFileSync(F).length)); }],
  ['a pack without MainMap.map shows the desktop\'s error in the error box and no frame runs',
    (Js) => Js.replace('"filename":"/MainMap.map"', '"filename":"/MainMap.gone"'),
    (Dir) => rmSync(join(Dir, 'MainMap.map'))],
]) {
  await check(Name, async () => {
    const Desktop = replay(['tick 5'], dataCopy(DamageData)).Out.trim();
    if (!/^error /.test(Desktop) || Desktop.includes('\n')) return `the replay said ${JSON.stringify(Desktop)}`;
    const S = await damagedSite(Damage);
    const { Page } = await open(Browser, S.Url);
    await Page.waitForFunction(() => document.getElementById('error').open, null, { timeout: Patience }).catch(() => {});
    await Page.waitForTimeout(Quiet);
    const Got = await Page.evaluate(() => {
      const Box = document.getElementById('error');
      return { Open: Box.open, Title: Box.querySelector('.title').textContent, Text: Box.querySelector('.message').textContent,
        Presents: Module._tilewalk_presents(), Ticks: Module._tilewalk_test_frames(10) };
    });
    await Page.close();
    await S.Close();
    if (!Got.Open) return 'no error box';
    if (Got.Title !== 'tilewalk') return `the box is titled ${JSON.stringify(Got.Title)}`;
    if (`error ${Got.Text}` !== Desktop) return `the box says ${JSON.stringify(Got.Text)}, the desktop ${JSON.stringify(Desktop)}`;
    if (Got.Presents || Got.Ticks) return `${Got.Presents} frames were shown after the error`;
    return '';
  });
}

// "?level=URL" and "#level=CODE": another level file, fetched or carried in
// the address, read as the bundled one would be. The bundled level cut
// after its first columns is still a level (the missing cells read as 0:
// trees, and nothing solid).
{
  const Bundled = readFileSync(join(Data, 'MainMap.map'));
  const Cut = Bundled.subarray(0, Bundled.length >> 3);
  const S = await serve(Site, (Name, Bytes) => (Name === 'levels/cut.map' ? Cut : Bytes));
  await check('?level=URL plays that level as the desktop plays it as MainMap.map', async () => {
    const Script = ['tick 40', 'shot'];
    const Want = replay(Script, dataCopy((Dir) => writeFileSync(join(Dir, 'MainMap.map'), Cut))).Pictures[0];
    if (Want.Rgb.equals(replay(Script).Pictures[0].Rgb)) return 'the cut level looks like the bundled one';
    const { Page, Errors } = await open(Browser, S.Url + '?test&level=levels/cut.map');
    const [Got] = await play(Page, Script);
    await Page.close();
    return Errors.length ? `console: ${Errors.join(' | ')}` : difference(Got, Want);
  });
  // A level that cannot be had: the box says why, and the program does not
  // start. Each answer as a server might give it: none (404), an endless
  // one, a small gzip answer that unpacks to 64 MiB, none at all (after 15
  // s), a damaged link. The endless one ends at 1 GiB, which a page reading
  // to the end would take; one that stops at 16 MiB is sent 25 to 70 MiB
  // before Chromium closes the connection (its network service reads on
  // past the page's cancel: 67.5 MiB in 2 of 17 runs here), so the bound
  // for it is 256 MiB.
  let Sent = 0;
  const Bomb = gzipSync(Buffer.alloc(64 << 20));
  const Hostile = await serve(Site, (Name, Bytes) => {
    if (Name === 'levels/endless.map')
      return (Req, Res) => {
        Res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
        const Chunk = Buffer.alloc(64 << 10, 0x31);
        const more = () => {
          while (!Res.destroyed && Sent < (1 << 30)) {
            Sent += Chunk.length;
            if (!Res.write(Chunk)) return Res.once('drain', more);
          }
          Res.end();
        };
        Res.on('close', () => Res.destroy());
        more();
      };
    if (Name === 'levels/bomb.map')
      return (Req, Res) => {
        Res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Encoding': 'gzip' });
        Res.end(Bomb);
      };
    if (Name === 'levels/silent.map') return () => {}; // never answers
    return Bytes;
  });
  for (const [Name, Address, Want, Check] of [
    ['?level=URL answered 404 says so', '?level=levels/none.map', 'the level "levels/none.map" was not loaded: HTTP 404'],
    ['?level=URL with an endless answer is cut at 16 MiB', '?level=levels/endless.map', 'the level "levels/endless.map" was not loaded: too large',
      () => (Sent < (256 << 20) ? '' : `${Sent} bytes were sent before the page stopped reading`)],
    ['?level=URL with a gzip answer unpacking to 64 MiB is cut at 16 MiB', '?level=levels/bomb.map', 'the level "levels/bomb.map" was not loaded: too large'],
    ['?level=URL that never answers gives up after 15 s', '?level=levels/silent.map', 'the level "levels/silent.map" was not loaded: timed out'],
    ['a #level= link whose code is damaged says so', '#level=AAAA_-_-', 'the level in the link was not loaded: its code is damaged'],
    ['a #level= link whose code is not base64url says so', '#level=A', 'the level in the link was not loaded: its code is not base64url'],
    ['a #level= link unpacking to 64 MiB is cut at 16 MiB', '#level=' + deflateRawSync(Buffer.alloc(64 << 20)).toString('base64url'), 'the level in the link was not loaded: too large'],
  ]) {
    await check(Name, async () => {
      const { Page } = await open(Browser, Hostile.Url + Address, undefined, 1, { Started: false });
      await Page.waitForFunction(() => document.getElementById('error').open, null, { timeout: Patience }).catch(() => {});
      await Page.waitForTimeout(Quiet);
      const Got = await Page.evaluate(() => ({ Open: document.getElementById('error').open,
        Text: document.querySelector('#error .message').textContent, Started: !!Module.calledRun }));
      await Page.close();
      if (!Got.Open) return 'no error box';
      if (!Got.Text.startsWith(Want)) return `the box says ${JSON.stringify(Got.Text)}, not ${JSON.stringify(Want)}...`;
      if (Got.Started) return 'the program started';
      return Check ? Check() : '';
    });
  }
  await Hostile.Close();

  // A level carried in the address, and the ways to one: the share button,
  // the level file button, a drop (with a picture of its own).
  const Script = ['tick 40', 'shot'];
  const WantCut = replay(Script, dataCopy((Dir) => writeFileSync(join(Dir, 'MainMap.map'), Cut))).Pictures[0];
  const Code = deflateRawSync(Cut).toString('base64url');
  const fromLink = async (Page) => {
    await started(Page);
    return (await play(Page, Script))[0];
  };
  await check('a #level= link plays the level it carries as the desktop plays it as MainMap.map', async () => {
    const { Page, Errors } = await open(Browser, S.Url + '?test#level=' + Code);
    const [Got] = await play(Page, Script);
    await Page.close();
    return Errors.length ? `console: ${Errors.join(' | ')}` : difference(Got, WantCut);
  });
  await check('"share" gives a link that carries the level played (and no other setting), and it plays it', async () => {
    const { Page, Errors } = await open(Browser, S.Url + '?test&record&level=levels/cut.map');
    await Page.click('#share');
    await Page.waitForFunction(() => document.getElementById('share-link').value, null, { timeout: Patience });
    const Link = await Page.evaluate(() => document.getElementById('share-link').value);
    await Page.close();
    const U = new URL(Link);
    if (U.search || !U.hash.startsWith('#level=')) return `the link is ${Link}`;
    const Back = inflateRaw(Buffer.from(U.hash.slice(7), 'base64url'));
    if (!Back.equals(Cut)) return 'the link does not carry the level played';
    U.search = '?test';
    const { Page: Friend } = await open(Browser, U.href);
    const [Got] = await play(Friend, Script);
    await Friend.close();
    return Errors.length ? `console: ${Errors.join(' | ')}` : difference(Got, WantCut);
  });
  await check('the level file button plays the file chosen, from its own link', async () => {
    const { Page, Errors } = await open(Browser, S.Url + '?test');
    const Loaded = Page.waitForEvent('load', { timeout: Patience });
    await Page.setInputFiles('#level-file', { name: 'cut.map', mimeType: 'application/octet-stream', buffer: Cut });
    await Loaded;
    const Got = await fromLink(Page);
    const Address = Page.url();
    await Page.close();
    if (!Address.includes('#level=')) return `the page is at ${Address}`;
    return Errors.length ? `console: ${Errors.join(' | ')}` : difference(Got, WantCut);
  });
  // Dropped files as a browser hands them to the page.
  const drop = (Page, Files) => Page.evaluate((Files) => {
    const T = new DataTransfer();
    for (const [Name, B64] of Files) T.items.add(new File([Uint8Array.from(atob(B64), (C) => C.charCodeAt(0))], Name));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: T, bubbles: true, cancelable: true }));
  }, Files.map(([Name, Bytes]) => [Name, Buffer.from(Bytes).toString('base64')]));
  await check('a level dropped with a picture of its own plays with that picture', async () => {
    const Cloud = readFileSync(join(Data, 'Data', 'Cloud.bmp'));
    const Want = replay(Script, dataCopy((Dir) => {
      writeFileSync(join(Dir, 'MainMap.map'), Cut);
      writeFileSync(join(Dir, 'Data', 'Tree.bmp'), Cloud);
    })).Pictures[0];
    if (Want.Rgb.equals(WantCut.Rgb)) return 'the picture changes nothing';
    const { Page, Errors } = await open(Browser, S.Url + '?test');
    const Loaded = Page.waitForEvent('load', { timeout: Patience });
    await drop(Page, [['cut.map', Cut], ['Tree.bmp', Cloud]]);
    await Loaded;
    const Got = await fromLink(Page);
    await Page.close();
    return Errors.length ? `console: ${Errors.join(' | ')}` : difference(Got, Want);
  });
  // Tiled maps: the bundled level saved by Tiled as JSON (clouds put along
  // its top left) with its tileset in a .tsj of its own; the same map
  // exported by tilewalk-level --to-tiled as TMX with its .tsx, and that
  // one with its tileset embedded, with base64 layers, with a <tile> a cell;
  // and the .tmj naming the .tsx. Each, dropped, plays frame for frame as
  // tilewalk-level --to-map's level file of it plays, from a link carrying
  // one JSON map that tilewalk-level reads to that very level file.
  const Fixtures = join(dirname(new URL(import.meta.url).pathname), 'data');
  const Tmj = Buffer.from(readFileSync(join(Fixtures, 'level.tmj'), 'utf8').replace('"data":[0,0,0,0,3', '"data":[3,3,3,3,3'));
  const Tsj = readFileSync(join(Fixtures, 'tilewalk.tsj'));
  const Level = join(dirname(Replay), 'tilewalk-level');
  const Tiled = join(Scratch, 'tiled');
  cpSync(Fixtures, Tiled, { recursive: true });
  writeFileSync(join(Tiled, 'level.tmj'), Tmj);
  execFileSync(Level, [join(Tiled, 'level.tmj'), '--to-map', join(Tiled, 'level.map')]);
  const TiledMap = readFileSync(join(Tiled, 'level.map'));
  execFileSync(Level, [join(Tiled, 'level.map'), '--to-tiled', join(Tiled, 'level.tmx')]);
  const Tmx = readFileSync(join(Tiled, 'level.tmx'), 'utf8'), Tsx = readFileSync(join(Tiled, 'tilewalk.tsx'), 'utf8');
  // The level's layers (CSV) written otherwise: Data(global ids) gives the
  // new <data> element.
  const relayered = (Data) => Tmx.replace(/<data encoding="csv">([^<]*)<\/data>/g, (_, Csv) => Data(Csv.split(',').map(Number)));
  const base64 = (Gids) => Buffer.from(Uint32Array.from(Gids).buffer).toString('base64');
  const [Reference] = Tmx.match(/<tileset firstgid="1" source="tilewalk.tsx"\s*\/>/) || [];
  if (!Reference || !/<data encoding="csv">/.test(Tmx)) throw new Error('tilewalk-level --to-tiled writes another .tmx than these cases change');
  // The map as the link that plays it carries it, read by tilewalk-level.
  const linkedLevel = (Address, Name) => {
    const File = join(Scratch, `${Name}.tmj`);
    writeFileSync(File, inflateRaw(Buffer.from(new URL(Address).hash.slice(7), 'base64url')));
    execFileSync(Level, [File, '--to-map', join(Scratch, `${Name}.map`)]);
    return readFileSync(join(Scratch, `${Name}.map`));
  };
  // The .tmj and its .tsj saved again as XML by Tiled itself, where it is
  // installed (run headless, as tiled_tools_test runs it).
  const savedByTiled = () => {
    const Env = { ...process.env, QT_QPA_PLATFORM: 'offscreen', XDG_RUNTIME_DIR: join(Tiled, 'xdg') };
    mkdirSync(Env.XDG_RUNTIME_DIR, { mode: 0o700, recursive: true });
    const Run = { cwd: Tiled, env: Env, stdio: 'ignore', timeout: 120000 };
    try {
      execFileSync('tiled', ['--export-tileset', 'tsx', 'tilewalk.tsj', 'tiled.tsx'], Run);
      execFileSync('tiled', ['--export-map', 'tmx', 'level.tmj', 'tiled.tmx'], Run);
    } catch (E) {
      if (E.code === 'ENOENT') return null;
      throw E;
    }
    const Map = readFileSync(join(Tiled, 'tiled.tmx'), 'utf8');
    if (!Map.includes('source="tilewalk.tsj"')) throw new Error('Tiled saved the .tmx naming another tileset');
    return [['level.tmx', Map.replace('source="tilewalk.tsj"', 'source="tilewalk.tsx"')], ['tilewalk.tsx', readFileSync(join(Tiled, 'tiled.tsx'))]];
  };
  const ByTiled = savedByTiled();
  if (!ByTiled) console.log('skip the .tmx saved by Tiled itself: no tiled on the PATH');
  const WantTiled = replay(Walkthrough, dataCopy((D) => writeFileSync(join(D, 'MainMap.map'), TiledMap))).Pictures;
  for (const [Name, Files] of [
    ...(ByTiled ? [['.tmx with its .tsx, saved by Tiled', ByTiled]] : []),
    ['.tmj with its .tsj', [['level.tmj', Tmj], ['tilewalk.tsj', Tsj]]],
    ['.tmj with a .tsx', [['level.tmj', Buffer.from(Tmj.toString().replace('"tilewalk.tsj"', '"tilewalk.tsx"'))], ['tilewalk.tsx', Tsx]]],
    ['.tmx with its .tsx', [['level.tmx', Tmx], ['tilewalk.tsx', Tsx]]],
    ['.tmx with its tileset embedded', [['level.tmx', Tmx.replace(Reference, Tsx.replace(/^<\?xml[^>]*>\s*/, '').replace('<tileset ', '<tileset firstgid="1" '))]]],
    ['.tmx with base64 layers', [['level.tmx', relayered((Gids) => `<data encoding="base64">\n   ${base64(Gids)}\n  </data>`)], ['tilewalk.tsx', Tsx]]],
    ['.tmx with a <tile> a cell', [['level.tmx', relayered((Gids) => `<data>${Gids.map((G) => (G ? `<tile gid="${G}"/>` : '<tile/>')).join('\n')}</data>`)], ['tilewalk.tsx', Tsx]]],
  ]) {
    await check(`a dropped Tiled map (${Name}) plays as tilewalk-level --to-map's level file of it plays`, async () => {
      const Dir = mkdtempSync(join(Scratch, 'tiled-'));
      for (const [File, Bytes] of Files) writeFileSync(join(Dir, File), Bytes);
      execFileSync(Level, [join(Dir, Files[0][0]), '--to-map', join(Dir, 'level.map')]);
      if (!readFileSync(join(Dir, 'level.map')).equals(TiledMap)) return 'tilewalk-level reads the map to another level than the .tmj\'s';
      const { Page, Errors } = await open(Browser, S.Url + '?test');
      const Loaded = Page.waitForEvent('load', { timeout: Patience });
      await drop(Page, Files);
      await Loaded;
      await started(Page);
      const Got = await play(Page, Walkthrough);
      const Address = Page.url();
      await Page.close();
      if (!linkedLevel(Address, 'linked').equals(TiledMap)) return 'the link carries a map tilewalk-level reads to another level';
      const Why = Got.map((P, I) => difference(P, WantTiled[I]) && `shot ${I + 1}: ${difference(P, WantTiled[I])}`).filter(Boolean);
      return Errors.length ? `console: ${Errors.join(' | ')}` : Why.join('; ');
    });
  }
  await check('"share" on a dropped .tmx gives a link carrying it as one JSON map, and it plays it', async () => {
    const { Page, Errors } = await open(Browser, S.Url + '?test');
    const Loaded = Page.waitForEvent('load', { timeout: Patience });
    await drop(Page, [['level.tmx', Tmx], ['tilewalk.tsx', Tsx]]);
    await Loaded;
    await started(Page);
    await Page.click('#share');
    await Page.waitForFunction(() => document.getElementById('share-link').value, null, { timeout: Patience });
    const Link = await Page.evaluate(() => document.getElementById('share-link').value);
    await Page.close();
    const Map = JSON.parse(inflateRaw(Buffer.from(new URL(Link).hash.slice(7), 'base64url')));
    if (Map.tilesets.some((T) => 'source' in T)) return 'the map in the link still names a tileset file';
    if (!linkedLevel(Link, 'shared').equals(TiledMap)) return 'the link carries a map tilewalk-level reads to another level';
    const U = new URL(Link);
    U.search = '?test';
    const { Page: Friend } = await open(Browser, U.href);
    const Got = await play(Friend, Script);
    await Friend.close();
    return Errors.length ? `console: ${Errors.join(' | ')}` : difference(Got[0], replay(Script, dataCopy((D) => writeFileSync(join(D, 'MainMap.map'), TiledMap))).Pictures[0]);
  });
  await check('a ?level=URL .tmx (its tileset embedded) plays as tilewalk-level --to-map\'s level file of it plays', async () => {
    const Embedded = Tmx.replace(Reference, Tsx.replace(/^<\?xml[^>]*>\s*/, '').replace('<tileset ', '<tileset firstgid="1" '));
    const Served = await serve(Site, (Name, Bytes) => (Name === 'levels/level.tmx' ? Buffer.from(Embedded) : Bytes));
    const { Page, Errors } = await open(Browser, Served.Url + '?test&level=levels/level.tmx');
    const [Got] = await play(Page, Script);
    await Page.close();
    await Served.Close();
    return Errors.length ? `console: ${Errors.join(' | ')}` : difference(Got, replay(Script, dataCopy((D) => writeFileSync(join(D, 'MainMap.map'), TiledMap))).Pictures[0]);
  });
  // A map the page refuses, saying why: in the box over the page it was
  // dropped on, or (Linked) over the link it was played from, in the words
  // of the game's reader.
  const Laughs = '<?xml version="1.0"?>\n<!DOCTYPE map [\n <!ENTITY a "aaaaaaaaaa">\n' +
    Array.from({ length: 9 }, (_, I) => ` <!ENTITY ${'b'.repeat(I + 1)} "${`&${I ? 'b'.repeat(I) : 'a'};`.repeat(10)}">\n`).join('') + ']>\n<map name="&bbbbbbbbb;"/>';
  const Compressed = relayered((Gids) => `<data encoding="base64" compression="zlib">${deflateSync(Buffer.from(Uint32Array.from(Gids).buffer)).toString('base64')}</data>`);
  const ZlibTmj = Buffer.from(Tmj.toString().replace(/"data":\[([0-9,]*)\]/, (_, Gids) =>
    `"compression":"zlib","data":"${deflateSync(Buffer.from(Uint32Array.from(Gids.split(',').map(Number)).buffer)).toString('base64')}"`));
  // 64 references to a tileset of 30,000 tiles: 19 MB of JSON.
  const ManyTiles = `<tileset name="many">${Array.from({ length: 30000 }, (_, I) => `<tile id="${I}"/>`).join('')}</tileset>`;
  const ManySets = Tmx.replace(Reference, Reference + Array.from({ length: 63 }, (_, I) => `<tileset firstgid="${1000000 * (I + 1)}" source="many.tsx"/>`).join(''));
  for (const [Name, Files, Want, Linked] of [
    ['a dropped Tiled map without the tileset it names is refused, saying which', [['level.tmj', Tmj]],
      '"level.tmj" names the tileset "tilewalk.tsj": open it with the map'],
    ['a dropped .tmx without the tileset it names is refused, saying which', [['level.tmx', Tmx]],
      '"level.tmx" names the tileset "tilewalk.tsx": open it with the map'],
    ['a dropped .tmx that is not valid XML is refused, saying where', [['level.tmx', Tmx.slice(0, 400)], ['tilewalk.tsx', Tsx]],
      'The level was not opened: the map is not valid XML: error on line'],
    ['a dropped .tmx whose .tsx is not valid XML is refused, saying which', [['level.tmx', Tmx], ['tilewalk.tsx', Tsx.replace('</tileset>', '')]],
      'tileset file "tilewalk.tsx" is not valid XML: '],
    ['a dropped .tmx that is no Tiled map is refused', [['level.tmx', Tsx]], 'the file holds no Tiled <map>'],
    ['a dropped .tmx with a width that is no number is refused in the reader\'s words', [['level.tmx', Tmx.replace('width="64"', 'width="6x4"')], ['tilewalk.tsx', Tsx]],
      'map width is not a whole number: "6x4"'],
    ['a dropped .tmx whose CSV layer holds a stray tile is refused in the reader\'s words', [['level.tmx', Tmx.replace(/(<data encoding="csv">\s*)\d+/, '$1x')], ['tilewalk.tsx', Tsx]],
      'layer "pictures": a tile is not a whole number: "x"'],
    ['a dropped .tmx declaring entities (a billion laughs) is refused at once', [['level.tmx', Laughs]],
      'the map declares XML entities (<!ENTITY), which the game does not read'],
    ['a dropped .tmx whose tilesets come to more than 16 MiB in one JSON file is refused', [['level.tmx', ManySets], ['tilewalk.tsx', Tsx], ['many.tsx', ManyTiles]],
      'the map comes to more than 16 MiB as one Tiled JSON file'],
    ['a dropped .tmx with a zlib layer is refused by the game\'s reader', [['level.tmx', Compressed], ['tilewalk.tsx', Tsx]],
      'layer "pictures": this build reads no zlib or gzip compressed layers', true],
    ['a dropped .tmj with a zlib layer is refused alike', [['level.tmj', ZlibTmj], ['tilewalk.tsj', Tsj]],
      'layer "pictures": this build reads no zlib or gzip compressed layers', true],
  ])
    await check(Name, async () => {
      const { Page } = await open(Browser, S.Url + '?test');
      const Loaded = Linked && Page.waitForEvent('load', { timeout: Patience });
      await drop(Page, Files);
      if (Linked) await Loaded;
      await Page.waitForFunction(() => document.getElementById('error').open, null, { timeout: Patience }).catch(() => {});
      const Got = await Page.evaluate(() => ({ Text: document.querySelector('#error .message').textContent, Address: location.href }));
      await Page.close();
      if (!Linked && Got.Address.includes('#level=')) return 'the page went to a link';
      return Got.Text.includes(Want) ? '' : `the box says ${JSON.stringify(Got.Text)}`;
    });
  await S.Close();
}

// The page's recording: the "record" toggle starts the game again recording,
// and "download recording" gives a script that tilewalk-replay plays to the
// page's last frame, frame for frame (a walk and a jump on the virtual clock).
await check('the page\'s recording of a walk and a jump replays to the page\'s last frame', async () => {
  const { Page, Errors } = await open(Browser, Server.Url + '?test');
  if (await Page.locator('#download-recording').isVisible()) return 'a download link shows while not recording';
  await Promise.all([Page.waitForURL(/[?&]record/, { timeout: Patience }), Page.check('#record')]);
  await Page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: Patience });
  if (!(await Page.isChecked('#record'))) return 'the toggle is off after the page started again';
  const [Got] = await play(Page, ['tick 60', 'press left 300 400', 'tick 40', 'press right 420 310', 'tick 90', 'shot']);
  const [Download] = await Promise.all([Page.waitForEvent('download', { timeout: Patience }), Page.click('#download-recording')]);
  const File = join(Scratch, 'page.replay');
  await Download.saveAs(File);
  await Page.close();
  const Recorded = readFileSync(File, 'utf8').split('\n').filter((L) => L !== '');
  if (!Recorded[0].startsWith('# recorded by tilewalk ')) return `the recording begins ${JSON.stringify(Recorded[0])}`;
  if (!Recorded.includes('press left 300 400') || !Recorded.includes('press right 420 310'))
    return `the presses are not in the recording: ${Recorded.join(' | ')}`;
  const Want = replay([...Recorded, 'shot']);
  const Frames = Want.Out.trim().split('\n').length;
  if (Frames !== 191) return `the recording replays ${Frames} frames, not 191`;
  return Errors.length ? `console: ${Errors.join(' | ')}` : difference(Got, Want.Pictures[0]);
});

await Browser.close();
await Server.Close();
rmSync(Scratch, { recursive: true, force: true });
console.log(`${Passed} passed, ${Failed} failed`);
process.exit(Failed ? 1 : 0);
