// SPDX-License-Identifier: Zlib
// Rewrites docs/web-screenshot.png: the web page in the system's Chromium,
// the hero walking toward a press on the first screen, taken of the test
// site (the players' page with the tests' clock: tests/web/web_probes.h).
// Needs the web build (./web.sh --build) and the test's playwright-core
// (scripts/web_test_deps.sh).
//   node tools/web_screenshot.mjs
import { fileURLToPath } from 'node:url';
import { frames, launch, open, serve } from '../tests/web/harness.mjs';

const Root = fileURLToPath(new URL('..', import.meta.url));
const Server = await serve(`${Root}build/web/test-site`);
const Browser = await launch();
// On the test site's virtual clock, so every run shows the same frame.
const { Page } = await open(Browser, `${Server.Url}?test`, { width: 860, height: 780 });
await frames(Page, 75); // the hero lands
const Box = await Page.locator('#canvas').boundingBox();
await Page.mouse.click(Box.x + 540, Box.y + 330);
await frames(Page, 66); // it walks toward the press
await Page.screenshot({ path: `${Root}docs/web-screenshot.png` });
await Browser.close();
await Server.Close();
console.log('wrote docs/web-screenshot.png');
