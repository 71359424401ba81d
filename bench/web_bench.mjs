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
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { frames, launch, open, serve } from '../tests/web/harness.mjs';

const [Site, PeerArg, Check] = process.argv.slice(2);
const Peer = resolve(PeerArg);
const Ticks = 300, Interval = 33, Frames = 20000, Rounds = 5;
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
// system (which presents nothing); start-up is left out on both sides.
{
  const Native = (N) => Number(execFileSync(Peer, [String(N)], { cwd: dirname(Peer), encoding: 'utf8' })) / 1000;
  const Web = [], Present = [], Nat = [];
  for (let R = 0; R < Rounds; ++R) {
    const { Page } = await open(Browser, Server.Url + '?test');
    const Box = await Page.locator('#canvas').boundingBox();
    await Page.mouse.click(Box.x + 790.5, Box.y + 400.5);
    const T = await Page.evaluate((N) => {
      const P0 = Module._tilewalk_present_ms(), T0 = performance.now();
      Module._tilewalk_test_frames(N);
      return { All: performance.now() - T0, Present: Module._tilewalk_present_ms() - P0 };
    }, Frames);
    await Page.close();
    Web.push(T.All / Frames);
    Present.push(T.Present / Frames);
    Nat.push(Native(Frames) / Frames);
  }
  const W = median(Web), P = median(Present), N = median(Nat);
  // The target is on the frame's own work, the same code built for both;
  // the native side presents nothing, so the present is shown beside it.
  row('Web frame: a frame in Chromium (wasm) vs the same frame native (headless)', `${((W - P) / N).toFixed(2)} x`, '<= 2.0 x', (W - P) / N <= 2, us(W - P), us(N));
  row('Web frame: a frame and its present in Chromium vs the native frame', `${(W / N).toFixed(2)} x`, '-', undefined, us(W), us(N));
  row('Web present: the changed rectangles converted and put on the canvas', '-', '-', undefined, us(P), '-');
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
