// SPDX-License-Identifier: Zlib
// The web page in the system's Chromium, measured: frame pacing on the real
// clock, one frame's work against the native build's in the same run, the
// first frame after load, and what a player downloads. Prints rows of the
// benchmark table; with --check the status is 1 when a target is missed.
//   node bench/web_bench.mjs SITE PEER [--check]
// SITE: the built test site (build/web/test-site: the players' page with the
// probes, the virtual clock and the present hooks of tests/web/web_probes.h);
// PEER: bench/web_peer.cpp's program, beside the bundled data.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { canvasPixels, difference, frames, launch, open, readBmp24, serve } from '../tests/web/harness.mjs';

const [Site, PeerArg, Check] = process.argv.slice(2);
const Peer = resolve(PeerArg);
const Ticks = 300, Interval = 33, Frames = 100000, FrameRounds = 7, Rounds = 5;
const Rows = [];
let Missed = false;
function row(Name, Ratio, Target, Met, Ours, Peer) {
  if (Met === false) Missed = true;
  Rows.push(`| ${Name} | ${Ratio} | ${Target} | ${Met === undefined ? '-' : Met ? 'yes' : 'NO'} | ${Ours} | ${Peer} |`);
}
const median = (A) => { const S = [...A].sort((X, Y) => X - Y); return (S[(S.length - 1) >> 1] + S[S.length >> 1]) / 2; };
const ms = (X) => `${X.toFixed(3)} ms`;
const us = (X) => `${(X * 1000).toFixed(1)} us`;

const Browser = await launch();
const Server = await serve(Site);

// Pacing: the live page's presents, one per tick once it runs (no presses).
{
  const { Page } = await open(Browser, Server.Url);
  await Page.waitForFunction(() => Module._tilewalk_presents() >= 3, null, { timeout: 10000 });
  const Times = await Page.evaluate((N) => new Promise((Done) => {
    const T = [];
    Module.onPresent = (Now) => { T.push(Now); if (T.length > N) { Module.onPresent = null; Done(T); } };
  }), Ticks);
  await Page.close();
  const Gaps = Times.slice(1).map((T, I) => T - Times[I]);
  const Mean = (Times[Ticks] - Times[0]) / Ticks;
  const Dev = median(Gaps.map((G) => Math.abs(G - Interval)));
  const Dropped = Gaps.filter((G) => G > Interval * 1.5).length;
  row(`Web pacing: mean frame interval (Chromium, ${Ticks} frames)`, '-', '33.0 +- 0.5 ms', Math.abs(Mean - Interval) <= 0.5, ms(Mean), 'timer 33 ms');
  row('Web pacing: median deviation from 33 ms', '-', '-', undefined, ms(Dev), '-');
  row('Web pacing: intervals over 49.5 ms (a frame dropped)', '-', '0', Dropped === 0, `${Dropped}`, '-');
}

// A frame's work: one far press, then frames, on the test site's clock,
// against the same frames run natively by web_peer on the headless window
// system, which presents nothing; start-up is left out on both sides. The
// page's frames are timed with its presents left out, so that both sides
// do the same work and nothing else (timing each present inside the frames
// would read the browser's clock twice a frame, and half of that would
// count as the frame's); a page of its own times them with the presents.
{
  const Native = (N) => Number(execFileSync(Peer, [String(N)], { cwd: dirname(Peer), encoding: 'utf8' })) / 1000;
  const OnPage = async (LeaveOut) => {
    const { Page } = await open(Browser, Server.Url + '?test');
    const Box = await Page.locator('#canvas').boundingBox();
    await Page.mouse.click(Box.x + 790.5, Box.y + 400.5);
    const T = await Page.evaluate(([N, Off]) => {
      Module._tilewalk_leave_out_presents(Off);
      const P0 = Module._tilewalk_present_ms(), T0 = performance.now();
      Module._tilewalk_test_frames(N);
      return { All: performance.now() - T0, Present: Module._tilewalk_present_ms() - P0 };
    }, [Frames, LeaveOut ? 1 : 0]);
    await Page.close();
    return T;
  };
  // First the two sides are checked to draw the same frames: the page's
  // canvas after frames run with the presents left out and one more with
  // them (which puts all that changed), against web_peer's window after as
  // many frames. A difference stops the measurement.
  {
    const Count = 1000, Dir = mkdtempSync(join(tmpdir(), 'tilewalk-web-bench-'));
    execFileSync(Peer, [String(Count + 1), '--shot', join(Dir, 'peer.bmp')], { cwd: dirname(Peer) });
    const Want = readBmp24(join(Dir, 'peer.bmp'));
    rmSync(Dir, { recursive: true });
    const { Page } = await open(Browser, Server.Url + '?test');
    const Box = await Page.locator('#canvas').boundingBox();
    await Page.mouse.click(Box.x + 790.5, Box.y + 400.5);
    await Page.evaluate((N) => {
      Module._tilewalk_leave_out_presents(1);
      Module._tilewalk_test_frames(N);
      Module._tilewalk_leave_out_presents(0);
      Module._tilewalk_test_frames(1);
    }, Count);
    const Why = difference(await canvasPixels(Page), Want);
    await Page.close();
    if (Why) {
      console.error(`web_bench: the page's frame and web_peer's differ: ${Why}`);
      process.exit(2);
    }
  }
  const Alone = [], Web = [], Present = [], Nat = [];
  for (let R = 0; R < FrameRounds; ++R) {
    // Each side first in turn, so that neither always runs after the other.
    const Steps = [
      async () => Alone.push((await OnPage(true)).All / Frames),
      async () => { const T = await OnPage(false); Web.push(T.All / Frames); Present.push(T.Present / Frames); },
      async () => Nat.push(Native(Frames) / Frames),
    ];
    for (let I = 0; I < Steps.length; ++I) await Steps[(R + I) % Steps.length]();
  }
  const A = median(Alone), W = median(Web), P = median(Present), N = median(Nat);
  const Of = (X) => `${(X / N).toFixed(2)} x`;
  row('Web frame: a frame in Chromium (wasm) vs the same frame native (headless)', Of(A), '<= 2.0 x', A / N <= 2, us(A), us(N));
  row('Web frame: a frame and its present in Chromium vs the native frame', Of(W), '-', undefined, us(W), us(N));
  row('Web present: the changed rectangles converted and put on the canvas', '-', '-', undefined, us(P), '-');
  row('Web frame, timed as before: the frame and its present less the present\'s own time, vs native', Of(W - P), '-', undefined, us(W - P), us(N));
}

// The first frame after load: from the start of navigation to the first
// present, on a fresh page each time (the browser's cache off).
{
  const First = [];
  for (let R = 0; R < Rounds; ++R) {
    const { Page } = await open(Browser, Server.Url);
    await Page.waitForFunction(() => Module.firstPresentMs !== undefined, null, { timeout: 10000 });
    First.push(await Page.evaluate(() => Module.firstPresentMs));
    await Page.close();
  }
  row('Web start: first frame after load (127.0.0.1)', '-', '-', undefined, ms(median(First)), '-');
}

// What a player downloads, each file compressed as a web server would (gzip -9).
{
  const Files = ['index.html', 'tilewalk.js', 'tilewalk.wasm', 'tilewalk.data'];
  let Raw = 0, Packed = 0;
  const Each = Files.map((F) => {
    const B = readFileSync(join(Site, F));
    const Z = gzipSync(B, { level: 9 }).length;
    Raw += B.length;
    Packed += Z;
    return `${F} ${(Z / 1024).toFixed(0)}`;
  });
  row('Web download: page, code and data, gzip -9', '-', '<= 500 KB', Packed <= 500 * 1024, `${(Packed / 1024).toFixed(1)} KB`, `${(Raw / 1024).toFixed(1)} KB raw`);
  row(`Web download: each file, KB gzipped (${Each.join(', ')})`, '-', '-', undefined, '-', '-');
}

await Browser.close();
await Server.Close();
console.log(Rows.join('\n'));
process.exit(Check === '--check' && Missed ? 1 : 0);
