// SPDX-License-Identifier: Zlib
// The page's "record" toggle and "download recording" link (linked ahead of
// tilewalk.js's own code with --pre-js; docs/replay.md). A recording replays
// only from the game's start, so the toggle starts the page again with
// "?record" in its address, or without it; while it is on, the link offers
// the recording as it stands, in the replay script language, for
// tilewalk-replay or tilewalk --play.
(function () {
  var params = new URLSearchParams(location.search);
  var on = params.has('record');
  var bar = document.createElement('p');
  bar.id = 'recording';
  var label = document.createElement('label');
  var box = document.createElement('input');
  box.type = 'checkbox';
  box.id = 'record';
  box.checked = on;
  box.onchange = function () {
    if (box.checked) params.set('record', '');
    else params.delete('record');
    location.search = params.toString();
  };
  label.append(box, ' record (starts the game again)');
  var link = document.createElement('a');
  link.id = 'download-recording';
  link.textContent = 'download recording';
  link.download = 'tilewalk.replay';
  link.href = '#';
  link.hidden = !on;
  link.onclick = function () {
    // The link's address is made at the click, from the file as it stands.
    Module._tilewalk_recording_flush();
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(
      new Blob([FS.readFile('/recording.replay')], { type: 'text/plain' })
    );
  };
  bar.append(label, ' ', link);
  var canvas = document.getElementById('canvas');
  if (canvas) canvas.before(bar);
  else document.body.append(bar);
})();
