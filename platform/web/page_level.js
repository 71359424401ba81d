// "?level=URL" in the page's address plays the level file at URL instead of
// the bundled one (linked ahead of tilewalk.js's own code with --pre-js). It
// is fetched before the program starts and lies where the bundled level
// did, "MainMap.map" in the working folder, so the game reads it as it
// reads its own, with the same checks and errors. A level that cannot be
// fetched leaves no "MainMap.map", so the game says so in its error box as
// the desktop does; the reason goes to the console.
Module['preRun'] = (Module['preRun'] || []).concat(function () {
  var url = new URLSearchParams(location.search).get('level');
  if (!url) return;
  // Far above any level a player draws, and enough to keep a wrong address
  // from filling the tab's memory.
  var limit = 16 << 20;
  addRunDependency('level');
  var done = function (bytes, why) {
    FS.unlink('/MainMap.map');
    if (bytes) FS.writeFile('/MainMap.map', bytes);
    else console.warn('tilewalk: the level ' + url + ' was not loaded: ' + why);
    removeRunDependency('level');
  };
  fetch(url)
    .then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      if (Number(r.headers.get('Content-Length')) > limit) throw new Error('larger than 16 MiB');
      return r.arrayBuffer();
    })
    .then(function (b) {
      if (b.byteLength > limit) throw new Error('larger than 16 MiB');
      done(new Uint8Array(b));
    })
    .catch(function (e) {
      done(null, e.message || String(e));
    });
});
