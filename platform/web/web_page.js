// SPDX-License-Identifier: Zlib
// The page's side of the browser window system (web_page.h), linked into
// tilewalk.js with --js-library. Elements are found by id each time a
// window opens, so a page may lay them out as it likes.
mergeInto(LibraryManager.library, {
  WebOpenCanvas: function (Width, Height) {
    const canvas = document.getElementById('canvas');
    canvas.width = Width;
    canvas.height = Height;
    // Shown at the largest whole number of device pixels for each of its
    // pixels that fits the window, pixelated; only when even one device
    // pixel each does not fit, scaled down to fit, smoothly. Chromium (156)
    // lays pages out in 1/64 CSS pixels but draws a canvas's picture with
    // its edges on whole CSS pixels: it is put where a CSS pixel's edge is a
    // device pixel's too (every 2 CSS pixels at a ratio of 1.5, every 4 at
    // 1.25), and sized to whole CSS pixels. Where 800 device pixels are no
    // whole number of CSS pixels (at a ratio of 3 or 2.625, say), Chromium
    // draws it a device pixel wider or narrower, and one column (or row)
    // of it is a device pixel wider or narrower than the others.
    const fit = () => {
      const d = window.devicePixelRatio || 1;
      let grid = 1; // CSS pixels
      for (let k = 1; k <= 64; ++k)
        if (Math.abs(k / d - Math.round(k / d)) < 1e-6) {
          grid = Math.round(k / d);
          break;
        }
      const body = getComputedStyle(document.body);
      const padLeft = parseFloat(body.paddingLeft), padRight = parseFloat(body.paddingRight);
      const across = document.documentElement.clientWidth - padLeft - padRight;
      const down = window.innerHeight - parseFloat(body.paddingTop) - parseFloat(body.paddingBottom);
      const fits = Math.min((across * d) / Width, (down * d) / Height);
      const n = Math.floor(fits + 1e-9);
      const w = n >= 1 ? Width * n : Math.max(1, Math.floor(Width * fits));
      const h = n >= 1 ? Height * n : Math.max(1, Math.floor(Height * fits));
      const cssWidth = Math.round(w / d), cssHeight = Math.round(h / d);
      canvas.classList.toggle('smooth', n < 1);
      canvas.style.width = `${cssWidth}px`;
      canvas.style.height = `${cssHeight}px`;
      // Moved by relative offsets, which change no layout (a margin above
      // would merge with the one of the line before it).
      canvas.style.position = 'relative';
      canvas.style.left = '0px';
      canvas.style.top = '0px';
      const r = canvas.getBoundingClientRect();
      const x = r.left + window.scrollX, y = r.top + window.scrollY;
      const onGrid = (v, round) => round(v / grid - 1e-6) * grid;
      const left = onGrid(padLeft + (across - cssWidth) / 2, Math.round);
      canvas.style.left = `${left - x}px`;
      canvas.style.top = `${onGrid(y, Math.ceil) - y}px`;
    };
    // A scroll bar that comes or goes with the new size changes the width.
    const refit = () => {
      const before = document.documentElement.clientWidth;
      fit();
      if (document.documentElement.clientWidth !== before) fit();
    };
    refit();
    // Where the pointer is, in the fractions of CSS pixels that pointer
    // events give (a mouse event's clientX and clientY are whole CSS pixels,
    // which at a device pixel ratio of 1.5, or on a canvas shown at another
    // size, miss the pixel under the pointer). A press is still taken from
    // mousedown, which alone says it is the second of a double click and
    // comes for a button pressed while another is held; the pointerdown or
    // pointermove just before it gives its place.
    let pointer = null;
    // The canvas pixel shown under the point (x, y) of the viewport: the one
    // the centre of the device pixel there falls on, the picture drawn with
    // its edges on whole CSS pixels. A centre on the edge between two pixels
    // is taken as the one before it (the browser shows either there, by its
    // own rounding).
    const pixelAt = (x, y) => {
      const r = canvas.getBoundingClientRect();
      const s = getComputedStyle(canvas);
      const d = window.devicePixelRatio || 1;
      const left = Math.round(r.left + parseFloat(s.borderLeftWidth) + parseFloat(s.paddingLeft)) * d;
      const right = Math.round(r.right - parseFloat(s.borderRightWidth) - parseFloat(s.paddingRight)) * d;
      const top = Math.round(r.top + parseFloat(s.borderTopWidth) + parseFloat(s.paddingTop)) * d;
      const bottom = Math.round(r.bottom - parseFloat(s.borderBottomWidth) - parseFloat(s.paddingBottom)) * d;
      // The margin keeps a rounding error from moving a centre off an edge.
      const pixel = (v, from, to, size) => Math.ceil((Math.floor(v * d) + 0.5 - from) * size / (to - from) - 1e-6) - 1;
      return { x: pixel(x, left, right, canvas.width), y: pixel(y, top, bottom, canvas.height) };
    };
    const send = (button, x, y, clicks, mods) => {
      const p = pixelAt(x, y);
      if (p.x < 0 || p.y < 0 || p.x >= canvas.width || p.y >= canvas.height) return;
      Module['_tilewalk_web_press'](button, p.x, p.y, clicks, mods);
    };
    const track = (e) => {
      if (e.pointerType !== 'touch') pointer = { x: e.clientX, y: e.clientY };
    };
    const press = (e) => {
      e.preventDefault(); // no text selection, no middle-button scrolling
      // A touch's own presses come from touchDown and touchUp, not from the
      // mouse events the browser makes of a tap.
      if (e.sourceCapabilities && e.sourceCapabilities.firesTouchEvents) return;
      const at = pointer && Math.abs(pointer.x - e.clientX) < 1 && Math.abs(pointer.y - e.clientY) < 1
        ? pointer : { x: e.clientX, y: e.clientY };
      const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
      send(e.button, at.x, at.y, e.detail, mods);
    };
    // Touch: a tap is a left press where the finger came down, sent when it
    // lifts; a finger held still for Hold ms is a right press (a jump), sent
    // then, and its lift sends nothing; a tap of two fingers (a second down
    // while the first is, neither moving) is a right press where the first
    // came down, sent when the last lifts. A finger that wanders further
    // than Slop CSS pixels (a swipe, a pinch) presses nothing.
    const Hold = 400, Slop = 12;
    const fingers = new Map(); // pointerId: where it came down
    let gesture = null; // { x, y, two, done, timer } from the first finger down to the last up
    const settle = (g) => {
      clearTimeout(g.timer);
      g.done = true;
    };
    const touchDown = (e) => {
      if (e.pointerType !== 'touch') return;
      e.preventDefault(); // no mouse events made of it
      fingers.set(e.pointerId, { x: e.clientX, y: e.clientY });
      if (fingers.size === 1) {
        const g = { x: e.clientX, y: e.clientY, two: false, done: false, timer: 0 };
        g.timer = setTimeout(() => {
          if (g.done) return;
          settle(g);
          send(2, g.x, g.y, 1, 0);
        }, Hold);
        gesture = g;
      } else if (gesture && !gesture.done) {
        clearTimeout(gesture.timer);
        if (gesture.two) settle(gesture); // a third finger
        gesture.two = true;
      }
    };
    const touchMove = (e) => {
      const from = fingers.get(e.pointerId);
      if (from && gesture && !gesture.done && Math.hypot(e.clientX - from.x, e.clientY - from.y) > Slop) settle(gesture);
    };
    const touchUp = (e) => {
      if (!fingers.delete(e.pointerId) || !gesture) return;
      const g = gesture;
      if (e.type === 'pointercancel') settle(g);
      if (fingers.size) return;
      gesture = null;
      if (g.done) return;
      settle(g);
      send(g.two ? 2 : 0, g.x, g.y, 1, 0);
    };
    const menu = (e) => e.preventDefault();
    const handlers = [
      ['pointerdown', track], ['pointermove', track], ['mousedown', press], ['contextmenu', menu],
      ['pointerdown', touchDown], ['pointermove', touchMove], ['pointerup', touchUp], ['pointercancel', touchUp],
      // A long press on a touch screen selects or opens a callout otherwise.
      ['selectstart', menu],
    ];
    // (No destructuring: Emscripten's optimizer prints it wrongly.)
    handlers.forEach((h) => canvas.addEventListener(h[0], h[1]));
    window.addEventListener('resize', refit);
    Module.tilewalkCanvas = { canvas: canvas, handlers: handlers, refit: refit, context: canvas.getContext('2d') };
  },

  WebCloseCanvas: function () {
    const c = Module.tilewalkCanvas;
    if (!c) return;
    c.handlers.forEach((h) => c.canvas.removeEventListener(h[0], h[1]));
    window.removeEventListener('resize', c.refit);
    Module.tilewalkCanvas = null;
  },

  WebPutPixels: function (Pixels, Width, Height, Rects, Count) {
    const c = Module.tilewalkCanvas;
    if (!c) return;
    // One view of the pixels while they stay where they are: made anew when
    // the memory grows (its buffer changes) or the pixels move.
    let image = c.image;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== Pixels ||
      image.width !== Width || image.height !== Height)
      image = c.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, Pixels, Width * Height * 4), Width, Height);
    for (let i = 0; i < Count; ++i) {
      const r = (Rects >> 2) + 4 * i;
      const left = HEAP32[r], top = HEAP32[r + 1];
      c.context.putImageData(image, 0, 0, left, top, HEAP32[r + 2] - left, HEAP32[r + 3] - top);
    }
  },

  WebOpenBox: function (Title, Message) {
    return Module.tilewalkBox(UTF8ToString(Title), UTF8ToString(Message));
  },

  WebBoxUp: function (Id) {
    const box = document.getElementById('error');
    return !!box && box.open && Id === Module.tilewalkBoxId;
  },
});
