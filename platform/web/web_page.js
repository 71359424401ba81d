// The page's side of the browser window system (web_page.h), linked into
// tilewalk.js with --js-library. Elements are found by id each time a
// window opens, so a page may lay them out as it likes.
mergeInto(LibraryManager.library, {
  WebOpenCanvas: function (Width, Height) {
    const canvas = document.getElementById('canvas');
    canvas.width = Width;
    canvas.height = Height;
    // Where the pointer is, in the fractions of CSS pixels that pointer
    // events give (a mouse event's clientX and clientY are whole CSS pixels,
    // which at a device pixel ratio of 1.5, or on a canvas shown at another
    // size, miss the pixel under the pointer). A press is still taken from
    // mousedown, which alone says it is the second of a double click and
    // comes for a button pressed while another is held; the pointerdown or
    // pointermove just before it gives its place.
    let pointer = null;
    const track = (e) => {
      pointer = { x: e.clientX, y: e.clientY };
    };
    // The canvas pixel shown under the point (x, y) of the viewport: the one
    // the centre of the device pixel there falls on. Chromium (156) draws
    // the canvas's content box with its edges on whole CSS pixels; a centre on
    // the edge between two pixels is taken as the one before it (the
    // browser shows either there, by its own rounding).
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
    const press = (e) => {
      e.preventDefault(); // no text selection, no middle-button scrolling
      const at = pointer && Math.abs(pointer.x - e.clientX) < 1 && Math.abs(pointer.y - e.clientY) < 1
        ? pointer : { x: e.clientX, y: e.clientY };
      const p = pixelAt(at.x, at.y);
      if (p.x < 0 || p.y < 0 || p.x >= canvas.width || p.y >= canvas.height) return;
      const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
      Module['_tilewalk_web_press'](e.button, p.x, p.y, e.detail, mods);
    };
    const menu = (e) => e.preventDefault();
    canvas.addEventListener('pointerdown', track);
    canvas.addEventListener('pointermove', track);
    canvas.addEventListener('mousedown', press);
    canvas.addEventListener('contextmenu', menu);
    Module.tilewalkCanvas = { canvas: canvas, track: track, press: press, menu: menu, context: canvas.getContext('2d') };
  },

  WebCloseCanvas: function () {
    const c = Module.tilewalkCanvas;
    if (!c) return;
    c.canvas.removeEventListener('pointerdown', c.track);
    c.canvas.removeEventListener('pointermove', c.track);
    c.canvas.removeEventListener('mousedown', c.press);
    c.canvas.removeEventListener('contextmenu', c.menu);
    Module.tilewalkCanvas = null;
  },

  WebPutPixels: function (Pixels, Width, Height, Rects, Count) {
    const c = Module.tilewalkCanvas;
    if (!c) return;
    // A fresh view each time: the memory's buffer changes when it grows.
    const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, Pixels, Width * Height * 4), Width, Height);
    for (let i = 0; i < Count; ++i) {
      const r = (Rects >> 2) + 4 * i;
      const left = HEAP32[r], top = HEAP32[r + 1];
      c.context.putImageData(image, 0, 0, left, top, HEAP32[r + 2] - left, HEAP32[r + 3] - top);
    }
    const now = performance.now();
    if (Module.firstPresentMs === undefined) Module.firstPresentMs = now;
    if (Module.onPresent) Module.onPresent(now);
  },

  WebOpenBox: function (Title, Message) {
    const title = UTF8ToString(Title);
    const message = UTF8ToString(Message);
    const box = document.getElementById('error');
    if (!box) {
      alert(title + '\n\n' + message);
      return 0;
    }
    box.querySelector('.title').textContent = title;
    const text = box.querySelector('.message');
    if (!box.open) {
      // A box of its own: its handle is new.
      Module.tilewalkBox = (Module.tilewalkBox || 0) + 1;
      text.textContent = '';
    }
    const line = document.createElement('p');
    line.textContent = message;
    text.appendChild(line);
    if (!box.open) box.showModal();
    return Module.tilewalkBox;
  },

  WebBoxUp: function (Id) {
    const box = document.getElementById('error');
    return !!box && box.open && Id === Module.tilewalkBox;
  },

  WebTestMode: function () {
    return new URLSearchParams(location.search).has('test');
  },
});
