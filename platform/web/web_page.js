// The page's side of the browser window system (web_page.h), linked into
// tilewalk.js with --js-library. Elements are found by id each time a
// window opens, so a page may lay them out as it likes.
mergeInto(LibraryManager.library, {
  WebOpenCanvas: function (Width, Height) {
    const canvas = document.getElementById('canvas');
    canvas.width = Width;
    canvas.height = Height;
    // The canvas may be shown scaled by the page's CSS: a press is mapped
    // back to canvas pixels through the size it is shown at.
    const press = (e) => {
      e.preventDefault(); // no text selection, no middle-button scrolling
      const r = canvas.getBoundingClientRect();
      const x = Math.floor((e.clientX - r.left - canvas.clientLeft) * canvas.width / canvas.clientWidth);
      const y = Math.floor((e.clientY - r.top - canvas.clientTop) * canvas.height / canvas.clientHeight);
      if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
      const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
      Module['_tilewalk_web_press'](e.button, x, y, e.detail, mods);
    };
    const menu = (e) => e.preventDefault();
    canvas.addEventListener('mousedown', press);
    canvas.addEventListener('contextmenu', menu);
    Module.tilewalkCanvas = { canvas: canvas, press: press, menu: menu, context: canvas.getContext('2d') };
  },

  WebCloseCanvas: function () {
    const c = Module.tilewalkCanvas;
    if (!c) return;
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

  WebShowError: function (Title, Message) {
    const title = UTF8ToString(Title);
    const message = UTF8ToString(Message);
    const box = document.getElementById('error');
    if (!box) {
      alert(title + '\n\n' + message);
      return;
    }
    box.querySelector('.title').textContent = title;
    const text = box.querySelector('.message');
    if (!box.open) text.textContent = '';
    const line = document.createElement('p');
    line.textContent = message;
    text.appendChild(line);
    if (!box.open) box.showModal();
  },

  WebTestMode: function () {
    return new URLSearchParams(location.search).has('test');
  },
});
