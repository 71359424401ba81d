// SPDX-License-Identifier: Zlib
// Which level the page plays, the buttons and the drop that open or share
// one, and the page's error box (linked ahead of tilewalk.js's own code with
// --pre-js). The level comes from, first that applies:
//   #level=CODE  the address itself: the level file (or a Tiled map as one
//                JSON file, its tilesets taken in, page_tiled.js) compressed
//                (raw deflate) and base64url-encoded. "Share" makes such a
//                link; a level opened with the "level file" button or
//                dropped on the page is played by going to one.
//   ?level=URL   a level file fetched from URL (or a Tiled map; one saved
//                as XML is turned into JSON, and the tilesets it names are
//                not fetched).
//   neither      the bundled MainMap.map.
// It lies where the bundled one did, "MainMap.map" in the working folder
// ("MainMap.tmj" for a Tiled map, which the game then reads as one),
// written once every download is in, just before the program starts, so the
// game reads it with the same checks and errors. A level that cannot be had
// shows why in the error box, and the program does not start.
(function () {
  // Far above any level a player draws, and enough to keep a wrong address,
  // an endless answer or a compression bomb from filling the tab's memory.
  var Limit = 16 << 20;
  var Patience = 15000; // ms a download may take
  // Chromium takes addresses up to 2 MB; a level whose code is longer cannot
  // be carried in one.
  var LinkLimit = 2000000;
  // Pictures opened with a level are kept in the tab with its code, so that
  // they come back with the link that plays it (a link carries no picture).
  var PicturesKey = 'tilewalk-pictures';

  // The page's error box (#error), or an alert on a page without one; a
  // second message while it is open joins the first. The box's handle
  // (Module.tilewalkBoxId, new for each box opened), 0 for an alert, which
  // is gone once it returns.
  Module.tilewalkBox = function (Title, Message) {
    var Box = document.getElementById('error');
    if (!Box) {
      alert(Title + '\n\n' + Message);
      return 0;
    }
    Box.querySelector('.title').textContent = Title;
    var Text = Box.querySelector('.message');
    if (!Box.open) {
      Module.tilewalkBoxId = (Module.tilewalkBoxId || 0) + 1;
      Text.textContent = '';
    }
    var Line = document.createElement('p');
    Line.textContent = Message;
    Text.appendChild(Line);
    if (!Box.open) Box.showModal();
    return Module.tilewalkBoxId;
  };
  // The tab's storage, where a page may have none (storage turned off):
  // then pictures opened with a level are not kept.
  var kept = function (Do) {
    try {
      return Do(window.sessionStorage);
    } catch (E) {
      return null;
    }
  };
  var fail = function (Message) {
    Module.tilewalkBox('tilewalk', Message);
  };
  // A browser too old for the game's WebAssembly (SIMD, its exceptions)
  // cannot compile it: the box says so, rather than an empty canvas.
  Module.onAbort = function (What) {
    var Compile = typeof WebAssembly !== 'object' || String(What).indexOf('CompileError') >= 0;
    fail(Compile ? 'this browser cannot run the game: it needs WebAssembly with SIMD (Chrome or Edge 95, Firefox 100, Safari 16.4 or later)'
      : 'the game stopped: ' + What);
  };

  // The bytes of Stream, refused ("too large") the moment they pass Limit.
  // (Promises, not async functions: Emscripten's optimizer reads this file
  // and knows no async.)
  var readAll = function (Stream) {
    var Reader = Stream.getReader(), Parts = [], Size = 0;
    var step = function () {
      return Reader.read().then(function (Step) {
        if (Step.done) {
          var All = new Uint8Array(Size), At = 0;
          Parts.forEach(function (P) {
            All.set(P, At);
            At += P.length;
          });
          return All;
        }
        Size += Step.value.length;
        if (Size > Limit) {
          Reader.cancel().catch(function () {});
          throw new Error('too large (more than 16 MiB)');
        }
        Parts.push(Step.value);
        return step();
      });
    };
    return step();
  };

  var toBase64Url = function (Bytes) {
    var S = '';
    for (var I = 0; I < Bytes.length; I += 0x8000) S += String.fromCharCode.apply(null, Bytes.subarray(I, I + 0x8000));
    return btoa(S).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  };
  var fromBase64 = function (Text) {
    var S = atob(Text.replace(/-/g, '+').replace(/_/g, '/'));
    var Bytes = new Uint8Array(S.length);
    for (var I = 0; I < S.length; ++I) Bytes[I] = S.charCodeAt(I);
    return Bytes;
  };
  var encode = function (Bytes) {
    return readAll(new Blob([Bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'))).then(toBase64Url);
  };
  var decode = function (Code) {
    var Packed;
    try {
      Packed = fromBase64(Code);
    } catch (E) {
      return Promise.reject(new Error('its code is not base64url'));
    }
    return readAll(new Blob([Packed]).stream().pipeThrough(new DecompressionStream('deflate-raw'))).catch(function (E) {
      throw E.message && E.message.startsWith('too large') ? E : new Error('its code is damaged');
    });
  };

  // The level file at Url, read as it arrives and cut at Limit; gives up
  // after Patience.
  var download = function (Url) {
    var Stop = new AbortController();
    var Timer = setTimeout(function () {
      Stop.abort();
    }, Patience);
    return fetch(Url, { signal: Stop.signal })
      .then(function (R) {
        if (!R.ok) throw new Error('HTTP ' + R.status);
        if (Number(R.headers.get('Content-Length')) > Limit) throw new Error('too large (more than 16 MiB)');
        return R.body ? readAll(R.body) : new Uint8Array(0);
      })
      .then(
        function (Bytes) {
          clearTimeout(Timer);
          return Bytes;
        },
        function (E) {
          clearTimeout(Timer);
          if (Stop.signal.aborted) throw new Error('timed out (no level within 15 s)');
          throw E;
        });
  };

  var Params = new URLSearchParams(location.search);
  var Code = new URLSearchParams(location.hash.slice(1)).get('level');
  var Url = Params.get('level');
  var Level = null; // the bytes to play, when not the bundled level's
  var Pictures = {}; // name in Data/: bytes
  var Failed = false;

  Module['preRun'] = (Module['preRun'] || []).concat(function () {
    if (Code === null && !Url) {
      kept(function (S) {
        S.removeItem(PicturesKey);
      });
      return;
    }
    addRunDependency('level');
    var Got = Code !== null ? decode(Code) : download(Url);
    Got.then(function (Bytes) {
      // A TMX map is played as the Tiled JSON map it makes; the tilesets it
      // names are not fetched (the game says so).
      Level = tilewalkTiled.isXml(Bytes) ? tilewalkTiled.oneFile('', Bytes, null, true) : Bytes;
      // The pictures kept with this very level, if any (a damaged entry
      // is dropped).
      var Ours = kept(function (S) {
        var Kept = JSON.parse(S.getItem(PicturesKey) || 'null');
        if (!Kept || Code === null || Kept.code !== Code) throw new Error('not this level\'s');
        var Got = {};
        Object.keys(Kept.pictures).forEach(function (Name) {
          if (/^[^\/]+\.bmp$/i.test(Name)) Got[Name] = fromBase64(Kept.pictures[Name]);
        });
        return Got;
      });
      if (Ours) Pictures = Ours;
      else
        kept(function (S) {
          S.removeItem(PicturesKey);
        });
      removeRunDependency('level');
    }).catch(function (E) {
      // The program never starts: its dependency stays open.
      Failed = true;
      var What = Code !== null ? 'the level in the link' : 'the level ' + JSON.stringify(Url);
      fail(What + ' was not loaded: ' + (E.message || String(E)));
    });
  });
  var tiled = function (Bytes) {
    for (var I = 0; I < Bytes.length; ++I)
      if (' \t\r\n\ufeff'.indexOf(String.fromCharCode(Bytes[I])) < 0) return Bytes[I] === 0x7b;
    return false;
  };
  Module['onRuntimeInitialized'] = function () {
    // A Tiled map (JSON, so its first byte past any blank is "{") is read
    // as one; a level file never starts so.
    if (Level) FS.writeFile(tiled(Level) ? '/MainMap.tmj' : '/MainMap.map', Level);
    Object.keys(Pictures).forEach(function (Name) {
      FS.writeFile('/Data/' + Name, Pictures[Name]);
    });
  };

  // Plays the level file Bytes (with Kept, name: bytes, as its pictures) by
  // going to the link that carries it.
  var play = function (Bytes, Kept) {
    return encode(Bytes).then(function (NewCode) {
    if (NewCode.length > LinkLimit) throw new Error('it is too large to carry in a link');
    var Names = Object.keys(Kept);
    if (Names.length) {
      var Stored = { code: NewCode, pictures: {} };
      Names.forEach(function (Name) {
        Stored.pictures[Name] = toBase64Url(Kept[Name]);
      });
      var Put = kept(function (S) {
        S.setItem(PicturesKey, JSON.stringify(Stored));
        return true;
      });
      if (!Put) throw new Error('its pictures cannot be kept in the tab (too large, or the browser keeps nothing)');
    } else
      kept(function (S) {
        S.removeItem(PicturesKey);
      });
    var Search = new URLSearchParams(location.search);
    Search.delete('level');
    var Query = Search.toString();
    history.replaceState(null, '', location.pathname + (Query ? '?' + Query : '') + '#level=' + NewCode);
    location.reload();
    });
  };

  // Files from the button or a drop: one level (a .map, or a Tiled map,
  // .tmj or .tmx, with its tilesets, .tsj or .tsx) and any pictures (.bmp).
  var open = function (Files) {
    var LevelFile = null, Kept = {}, Tilesets = {}, Reads = [];
    var Checked = new Promise(function (Done) {
      for (var I = 0; I < Files.length; ++I) {
        var F = Files[I], Name = F.name.replace(/^.*[\\/]/, '');
        var Dot = Name.lastIndexOf('.'), Kind = Dot < 0 ? '' : Name.slice(Dot + 1).toLowerCase();
        if (F.size > Limit) throw new Error('"' + Name + '" is too large (more than 16 MiB)');
        if (Kind === 'map' || Kind === 'tmj' || Kind === 'tmx') {
          if (LevelFile) throw new Error('open one level at a time ("' + LevelFile.name + '" and "' + Name + '")');
          LevelFile = F;
        } else if (Kind === 'bmp' || Kind === 'tsj' || Kind === 'tsx')
          Reads.push(F.arrayBuffer().then(function (Name, Into, B) {
            Into[Name] = new Uint8Array(B);
          }.bind(null, Name, Kind === 'bmp' ? Kept : Tilesets)));
        else throw new Error('"' + Name + '" is neither a level file (.map, .tmj, .tmx), a tileset (.tsj, .tsx) nor a picture (.bmp)');
      }
      if (!LevelFile) throw new Error('no level file (.map, .tmj, .tmx) among the files');
      Done();
    });
    Checked.then(function () {
      return Promise.all(Reads);
    }).then(function () {
      return LevelFile.arrayBuffer();
    }).then(function (B) {
      // A Tiled map goes as one JSON file, its tilesets taken in (a .tmx
      // turned into one).
      var Bytes = new Uint8Array(B), Tiled = /\.(tmj|tmx)$/i.exec(LevelFile.name);
      if (Tiled) Bytes = tilewalkTiled.oneFile(LevelFile.name.replace(/^.*[\\/]/, ''), Bytes, Tilesets, Tiled[1].toLowerCase() === 'tmx');
      return play(Bytes, Kept);
    }).catch(function (E) {
      fail('The level was not opened: ' + (E.message || String(E)));
    });
  };

  // The link that plays the level being played.
  var share = function () {
    var Field = document.getElementById('share-link');
    new Promise(function (Done) {
      Done(Code !== null && Level ? Code : encode(Level || FS.readFile('/MainMap.map')));
    }).then(function (NewCode) {
      if (NewCode.length > LinkLimit) throw new Error('it is too large to carry in a link');
      // The level alone: none of this page's other settings (?record, ?test).
      var Link = location.origin + location.pathname + '#level=' + NewCode;
      if (Field) {
        Field.value = Link;
        Field.hidden = false;
        Field.select();
      }
      if (navigator.clipboard) navigator.clipboard.writeText(Link).catch(function () {});
    }).catch(function (E) {
      fail('The level cannot be shared: ' + (E.message || String(E)));
    });
  };

  var Button = document.getElementById('open-level'), Picker = document.getElementById('level-file');
  if (Button && Picker) {
    Button.addEventListener('click', function () {
      Picker.click();
    });
    Picker.addEventListener('change', function () {
      if (Picker.files.length) open(Picker.files);
    });
  }
  var Share = document.getElementById('share');
  if (Share)
    Share.addEventListener('click', function () {
      if (Module.calledRun && !Failed) share();
    });
  var dragging = function (E) {
    if (!E.dataTransfer || Array.prototype.indexOf.call(E.dataTransfer.types, 'Files') < 0) return false;
    E.preventDefault();
    return true;
  };
  document.addEventListener('dragover', function (E) {
    if (dragging(E)) document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', function () {
    document.body.classList.remove('dropping');
  });
  document.addEventListener('drop', function (E) {
    document.body.classList.remove('dropping');
    if (dragging(E)) open(E.dataTransfer.files);
  });
})();
