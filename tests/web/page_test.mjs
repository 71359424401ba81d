// The web page in the system's Chromium against the headless replay:
//   node page_test.mjs SITE REPLAY DATA
// SITE: the built site (build/web/site); REPLAY: tilewalk-replay; DATA: a
// folder holding the bundled MainMap.map and Data/ (the replay runs there).
// Each case prints "ok NAME" or "FAIL NAME: why"; the last line counts them.
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { canvasPixels, frames, launch, open, screenPixels, serve } from './harness.mjs';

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

// A bottom-up 24-bit BMP as { Width, Height, Rgb } (rows top down).
function readBmp24(File) {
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
function difference(Canvas, Shot) {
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

async function check(Name, Body) {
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

// A click, at full size and on a canvas shown at half its size, with the frame after it.
for (const [Name, Scale, Button, X, Y] of [
  ['a left click puts the marker\'s centre at the clicked pixel', 1, 'left', 437, 263],
  ['a left click on the canvas shown at half size is mapped back to canvas pixels', 0.5, 'left', 610, 450],
  ['a right click jumps, and no context menu opens', 1, 'right', 300, 300],
]) {
  await check(Name, async () => {
    const Script = ['tick 80', `press ${Button} ${X} ${Y}`, 'tick 3', 'shot'];
    const Want = replay(Script).Pictures[0];
    const Without = replay(['tick 80', 'tick 3', 'shot']).Pictures[0];
    const { Page } = await open(Browser, Server.Url + '?test');
    await Page.evaluate((S) => {
      document.getElementById('canvas').style.width = `${800 * S}px`;
      window.addEventListener('contextmenu', (E) => { window.menuShown = !E.defaultPrevented; });
    }, Scale);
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

// A press lands on the canvas pixel shown under the pointer, whatever the
// device pixel ratio and the size the canvas is shown at. The canvas shows
// a picture whose every pixel says where it is (red and green the low bytes
// of X and Y; blue a mark, their high bits and a check); the page is read
// back as the screen shows it, in device pixels, and every device pixel
// along a row and a column of the canvas is pressed, at its centre or near
// one of its corners. A device pixel whose centre lies on the edge between
// two canvas pixels shows either, by the browser's own rounding: a press
// there lands on the one before the edge.
function coded(X, Y) {
  return [X & 255, Y & 255, 0x80 | (X >> 8) | (Y >> 8) << 2 | ((X ^ Y) & 7) << 4];
}
function shownAt(Shot, I, J) {
  const At = (J * Shot.Width + I) * 4, B = Shot.Rgba[At + 2];
  const X = Shot.Rgba[At] | (B & 3) << 8, Y = Shot.Rgba[At + 1] | (B >> 2 & 3) << 8;
  const [, , Want] = coded(X, Y);
  return B === Want && X < 800 && Y < 600 ? [X, Y] : null;
}
for (const [Name, Scale, Width] of [
  ['a press at 1:1 lands on the pixel under the pointer', 1, 800],
  ['a press on the canvas shown at half size lands on the pixel under the pointer', 1, 400],
  ['a press at a device pixel ratio of 1.5 lands on the pixel under the pointer', 1.5, 800],
  ['a press at a device pixel ratio of 1.25 lands on the pixel under the pointer', 1.25, 800],
  ['a press on the canvas shown at 584 x 438 lands on the pixel under the pointer', 1, 584],
]) {
  await check(Name, async () => {
    const { Page, Errors } = await open(Browser, Server.Url + '?test', { width: 1000, height: 800 }, Scale);
    const Box = await Page.evaluate(({ Width, Coded }) => {
      const C = document.getElementById('canvas');
      C.style.width = `${Width}px`;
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
      const R = C.getBoundingClientRect();
      return { Left: R.left, Top: R.top, Right: R.right, Bottom: R.bottom };
    }, { Width, Coded: coded.toString() });
    const Shot = await screenPixels(Page);
    // The device pixels of a row and of a column through the canvas, each
    // wholly inside the box it is drawn in (one on its rim shows the picture
    // blended with the page), its edges on whole CSS pixels.
    const Edge = (V) => Math.round(V) * Scale;
    const Probes = [];
    const Row = Math.floor((Box.Top + Box.Bottom) / 2 * Scale), Column = Math.floor((Box.Left * 2 + Box.Right) / 3 * Scale);
    for (let I = Math.ceil(Edge(Box.Left)); I + 1 <= Edge(Box.Right); ++I) Probes.push([I, Row]);
    for (let J = Math.ceil(Edge(Box.Top)); J + 1 <= Edge(Box.Bottom); ++J) Probes.push([Column, J]);
    const Blank = Probes.find(([I, J]) => !shownAt(Shot, I, J));
    if (Blank) return `device pixel (${Blank}) shows no pixel of the picture`;
    const Within = [[0.5, 0.5], [0.05, 0.05], [0.95, 0.95], [0.05, 0.95], [0.95, 0.05]];
    for (const [K, [I, J]] of Probes.entries()) {
      const [Fx, Fy] = Within[K % Within.length];
      await Page.mouse.click((I + Fx) / Scale, (J + Fy) / Scale);
    }
    const Got = await Page.evaluate(() => window.pressedAt);
    await Page.close();
    if (Got.length !== Probes.length) return `${Got.length} presses arrived of ${Probes.length}`;
    // Where a device pixel's centre falls among the canvas pixels, in pixels
    // (the content box drawn with its edges on whole CSS pixels).
    const along = (V, From, To, Size) => (V + 0.5 - Edge(From)) * Size / (Edge(To) - Edge(From));
    const Wrong = [];
    for (const [K, [I, J]] of Probes.entries()) {
      const Shown = shownAt(Shot, I, J), At = [Got[K] >> 16, Got[K] & 0xffff];
      const Centre = [along(I, Box.Left, Box.Right, 800), along(J, Box.Top, Box.Bottom, 600)];
      const Lands = [0, 1].every((A) => {
        const OnEdge = Math.abs(Centre[A] - Math.round(Centre[A])) < 1e-6;
        return OnEdge ? At[A] === Math.round(Centre[A]) - 1 && Math.abs(Shown[A] - At[A]) <= 1 : At[A] === Shown[A];
      });
      if (!Lands) Wrong.push(`device pixel (${I}, ${J}) shows (${Shown}), the press landed on (${At})`);
    }
    if (Wrong.length) return `${Wrong.length} of ${Probes.length} presses missed: ${Wrong.slice(0, 3).join('; ')}`;
    return Errors.length ? `console: ${Errors.join(' | ')}` : '';
  });
}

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

// "?level=URL": another level file, fetched before start-up, read as the
// bundled one would be. The bundled level cut after its first columns is
// still a level (the missing cells read as 0: trees, and nothing solid); a
// level that cannot be fetched is a missing one.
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
  await check('?level=URL that cannot be fetched shows the desktop\'s error for a missing level', async () => {
    const Desktop = replay(['tick 5'], dataCopy((Dir) => rmSync(join(Dir, 'MainMap.map')))).Out.trim();
    const { Page } = await open(Browser, S.Url + '?level=levels/none.map');
    await Page.waitForFunction(() => document.getElementById('error').open, null, { timeout: Patience }).catch(() => {});
    await Page.waitForTimeout(Quiet);
    const Got = await Page.evaluate(() => ({ Text: document.querySelector('#error .message').textContent, Presents: Module._tilewalk_presents() }));
    await Page.close();
    if (`error ${Got.Text}` !== Desktop) return `the box says ${JSON.stringify(Got.Text)}, the desktop ${JSON.stringify(Desktop)}`;
    return Got.Presents ? `${Got.Presents} frames were shown after the error` : '';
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
