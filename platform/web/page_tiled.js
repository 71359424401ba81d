// SPDX-License-Identifier: Zlib
// A Tiled map as the page plays it: one Tiled JSON file (.tmj) holding every
// tileset it names, so that a link carries the whole map (linked ahead of
// page_level.js with --pre-js). A map or tileset saved as XML (.tmx, .tsx)
// is turned, with the browser's XML parser, into the JSON Tiled saves for
// it, taken as the game's Tiled reader (app/levels/tiled_import.cpp) takes
// XML: the attributes, properties and layer data it reads (CSV, base64, a
// <tile> a cell), nothing it ignores, so that the JSON reads back to the
// very level the XML does. What only the XML holds (its syntax, numbers
// written as text, CSV) is refused here in the reader's words; the rest
// (the map's size, base64 data, compressed layers, tile values) is passed on
// for the reader to refuse, and where the reader would stop at a fault the
// JSON stops too. A map with several faults may be refused for another of
// them than the desktop names first.
var tilewalkTiled = (function () {
  // The Tiled reader's limits: the largest file it reads (the map the page
  // writes included), all of one map's tilesets together, the tilesets a
  // map may list, the ignored layers it names one by one.
  var Limit = 16 << 20;
  var TilesetLimit = 64 << 20;
  var MaxTilesets = 64;
  var ShownIgnoredLayers = 10;
  // The game's levels (engine/engn.h, game/layout.h): at most 256 cells a
  // side, a whole number of 16-column views wide, 50-pixel cells.
  var MaxMapSide = 256, ViewCols = 16, CellSize = 50;
  var Blanks = ' \t\r\n';

  // Set where the reader stops at a fault of the JSON made so far (a tile
  // id out of range, say): nothing after it is read, so nothing more is
  // made, and none of its faults is named before the reader's.
  var Stopped = false;

  var fail = function (Message) {
    throw new Error(Message);
  };
  var quoted = function (S) {
    return '"' + S + '"';
  };

  // A whole number written into the JSON by its digits, exact past 2^53.
  var Whole = function (Digits) {
    this.Digits = Digits;
    this.Value = Number(Digits);
  };
  // The whole decimal number S (an optional '-' first) as the reader takes
  // one (std::from_chars into a long long), or refused naming What. (No
  // regular expression: S may be megabytes of digits or blanks.)
  var number = function (S, What) {
    var I = S.charAt(0) === '-' ? 1 : 0, First = I;
    for (var J = I; J < S.length; ++J)
      if (S.charCodeAt(J) < 48 || S.charCodeAt(J) > 57) fail(What + ' is not a whole number: ' + quoted(S.slice(0, 40)));
    if (First === S.length) fail(What + ' is not a whole number: ' + quoted(S.slice(0, 40)));
    while (I < S.length - 1 && S.charAt(I) === '0') ++I;
    var Digits = S.slice(I), Negative = First === 1 && Digits !== '0';
    var Max = Negative ? '9223372036854775808' : '9223372036854775807';
    if (Digits.length > 19 || (Digits.length === 19 && Digits > Max)) fail(What + ' is out of range: ' + quoted(S.slice(0, 40)));
    return new Whole(Negative ? '-' + Digits : Digits);
  };
  // True when V is from Low to High: where it is not, the reader stops.
  var within = function (V, Low, High) {
    if (V.Value >= Low && V.Value <= High) return true;
    Stopped = true;
    return false;
  };
  var MaxTile = 4294967295; // tile ids and global ids: 32 bits

  // The attribute Key of the element E as a number, Default when it has none.
  var numberAt = function (E, Key, Default, What) {
    return E.hasAttribute(Key) ? number(E.getAttribute(Key), What + ' ' + Key) : new Whole(String(Default));
  };
  var textAt = function (E, Key) {
    return E.hasAttribute(Key) ? E.getAttribute(Key) : '';
  };
  var child = function (E, Name) {
    for (var C = E.firstElementChild; C; C = C.nextElementSibling)
      if (C.nodeName === Name) return C;
    return null;
  };
  var blank = function (S) {
    for (var I = 0; I < S.length; ++I)
      if (Blanks.indexOf(S.charAt(I)) < 0) return false;
    return true;
  };
  // The text of the element E as the reader takes it: its first run of
  // character data that is not all blanks, or its first CDATA section
  // (comments and processing instructions are no nodes to the reader).
  var textOf = function (E) {
    var Run = '';
    for (var N = E.firstChild; N; N = N.nextSibling) {
      if (N.nodeType === 3) {
        Run += N.data;
        continue;
      }
      if (!blank(Run)) return Run;
      Run = '';
      if (N.nodeType === 4) return N.data;
    }
    return blank(Run) ? '' : Run;
  };

  // ---- XML ------------------------------------------------------------------

  var ErrorSpace;
  // The document Text, whose root element must be Root; What names it in
  // a refusal ("the map", "tileset file ...").
  var parseXml = function (Text, Root, What) {
    // The reader expands no entity a document declares (it leaves "&name;"
    // as it is written); the browser's parser would, a few bytes of them
    // to gigabytes.
    if (Text.indexOf('<!ENTITY') >= 0) fail(What + ' declares XML entities (<!ENTITY), which the game does not read');
    if (ErrorSpace === undefined)
      ErrorSpace = new DOMParser().parseFromString('<', 'application/xml').getElementsByTagName('parsererror')[0].namespaceURI;
    var Doc = new DOMParser().parseFromString(Text, 'application/xml');
    var Error = Doc.getElementsByTagNameNS(ErrorSpace, 'parsererror')[0];
    if (Error) {
      var Line = Error.getElementsByTagName('div')[0] || Error;
      fail(What + ' is not valid XML: ' + Line.textContent.trim().slice(0, 200));
    }
    var E = Doc.documentElement;
    if (!E || E.nodeName !== Root) return null;
    return E;
  };
  // The text of a Tiled file's Bytes, UTF-8 unless a byte order mark says
  // UTF-16.
  var textOfBytes = function (Bytes) {
    var Code = Bytes[0] === 0xff && Bytes[1] === 0xfe ? 'utf-16le' : Bytes[0] === 0xfe && Bytes[1] === 0xff ? 'utf-16be' : 'utf-8';
    return new TextDecoder(Code).decode(Bytes);
  };

  // The tile's level value, if its properties give one: the first property
  // named "value".
  var valueProperty = function (Tile, What) {
    var Props = child(Tile, 'properties');
    if (!Props) return null;
    for (var P = Props.firstElementChild; P; P = P.nextElementSibling)
      if (P.nodeName === 'property' && P.getAttribute('name') === 'value') return number(textAt(P, 'value'), What + ' value');
    return null;
  };
  // The <tileset> element N into Into as Tiled's JSON tileset: its name,
  // tile count, whether it has a tileset image, and the tiles whose level
  // value the reader takes (every tile of a collection, and those with a
  // "value").
  var xmlTileset = function (N, Into) {
    var Name = textAt(N, 'name'), What = 'tileset ' + quoted(Name);
    Into.name = Name;
    var Image = !!child(N, 'image');
    if (Image) Into.image = ''; // only whether there is one is read
    Into.tilecount = numberAt(N, 'tilecount', 0, What);
    if (!within(Into.tilecount, 0, MaxTile)) return;
    Into.tiles = [];
    for (var Tile = N.firstElementChild; Tile; Tile = Tile.nextElementSibling) {
      if (Tile.nodeName !== 'tile') continue;
      var Out = { id: numberAt(Tile, 'id', -1, What + ' tile') };
      if (!within(Out.id, 0, MaxTile)) return Into.tiles.push(Out);
      var Value = valueProperty(Tile, What + ' tile ' + Out.id.Digits);
      if (Value) Out.properties = [{ name: 'value', value: Value }];
      if (!Value && Image) continue;
      Into.tiles.push(Out);
      if (!within(Value || Out.id, -32768, 32767)) return;
    }
  };

  // Refuses the layer Layer for holding Got tiles where the map has Cells.
  var failTileCount = function (Got, Cells, Layer) {
    fail('layer ' + quoted(Layer) + ': holds ' + Got + ' tiles, the map has ' + Cells + ' cells');
  };
  var tileNumber = function (V, What) {
    if (V.Value < 0 || V.Value > MaxTile) fail(What + ' ' + V.Digits + ' is out of range');
    return V.Value;
  };
  var csv = function (Text, Cells, Layer) {
    var Gids = [], I = 0;
    for (;;) {
      while (I < Text.length && Blanks.indexOf(Text.charAt(I)) >= 0) ++I;
      var Start = I;
      I = Text.indexOf(',', I);
      if (I < 0) I = Text.length;
      var End = I;
      while (End > Start && Blanks.indexOf(Text.charAt(End - 1)) >= 0) --End;
      if (End === Start && I >= Text.length && !Gids.length) break;
      if (Gids.length === Cells) fail('layer ' + quoted(Layer) + ': holds more tiles than the map has cells (' + Cells + ')');
      Gids.push(tileNumber(number(Text.slice(Start, End), 'layer ' + quoted(Layer) + ': a tile'), 'layer ' + quoted(Layer) + ': tile'));
      if (I >= Text.length) break;
      ++I; // the comma
    }
    if (Gids.length !== Cells) failTileCount(Gids.length, Cells, Layer);
    return Gids;
  };
  // The <data> element Data of the tile layer Name into the JSON layer L.
  var layerData = function (L, Data, Cells, Name) {
    if (!Data) return; // the reader: "has no data"
    if (child(Data, 'chunk')) {
      L.chunks = []; // the reader: "is stored in chunks"
      return;
    }
    var Encoding = textAt(Data, 'encoding');
    if (Encoding === 'csv') L.data = csv(textOf(Data), Cells, Name);
    else if (Encoding === 'base64') {
      // Decoded by the reader, as in a .tmj, which refuses compression
      // where the build has none.
      L.data = textOf(Data);
      if (textAt(Data, 'compression')) L.compression = textAt(Data, 'compression');
    } else if (Encoding) fail('layer ' + quoted(Name) + ': unknown encoding ' + quoted(Encoding));
    else {
      L.data = [];
      for (var Tile = Data.firstElementChild; Tile; Tile = Tile.nextElementSibling) {
        if (Tile.nodeName !== 'tile') continue;
        if (L.data.length === Cells) fail('layer ' + quoted(Name) + ': holds more tiles than the map has cells');
        var What = 'layer ' + quoted(Name) + ' tile';
        L.data.push(tileNumber(numberAt(Tile, 'gid', 0, What), What));
      }
      if (L.data.length !== Cells) failTileCount(L.data.length, Cells, Name);
    }
  };

  // True when the reader takes a map of this header (the JSON map Out), and
  // so goes on to its tilesets and layers.
  var levelSized = function (Out) {
    return (Out.orientation === undefined || Out.orientation === 'orthogonal') && Out.infinite.Value === 0 &&
      Out.width.Value >= 1 && Out.width.Value <= MaxMapSide && Out.height.Value >= 1 && Out.height.Value <= MaxMapSide &&
      Out.width.Value % ViewCols === 0 && Out.tilewidth.Value === CellSize && Out.tileheight.Value === CellSize;
  };
  var LayerTypes = { layer: 'tilelayer', objectgroup: 'objectgroup', imagelayer: 'imagelayer', group: 'group' };

  // The TMX document Text as Tiled's JSON map; Tileset(Source) gives the
  // tileset file Source names as a JSON tileset, or null to leave the
  // reference as it is.
  var xmlMap = function (Text, Tileset) {
    var M = parseXml(Text, 'map', 'the map');
    if (!M) fail('the file holds no Tiled <map>');
    var Out = {};
    if (M.hasAttribute('orientation')) Out.orientation = M.getAttribute('orientation');
    ['infinite', 'width', 'height', 'tilewidth', 'tileheight'].forEach(function (Key) {
      Out[Key] = numberAt(M, Key, 0, 'map');
    });
    // The reader refuses a map it cannot hold before anything but its
    // header is read.
    if (!levelSized(Out)) return Out;
    var Cells = Out.width.Value * Out.height.Value, Ignored = 0, Read = {};
    Out.tilesets = [];
    Out.layers = [];
    for (var N = M.firstElementChild; N && !Stopped; N = N.nextElementSibling) {
      var Kind = N.nodeName, Name = textAt(N, 'name');
      if (Kind === 'tileset') {
        // The reader refuses one more tileset than it takes, unread.
        if (Out.tilesets.length === MaxTilesets) {
          Out.tilesets.push({});
          break;
        }
        var Set = { firstgid: numberAt(N, 'firstgid', 0, 'tileset') };
        Out.tilesets.push(Set);
        if (!within(Set.firstgid, 0, MaxTile)) break;
        if (!N.hasAttribute('source')) xmlTileset(N, Set);
        else {
          var Body = Tileset(N.getAttribute('source'));
          if (!Body) Set.source = N.getAttribute('source');
          else
            Object.keys(Body).forEach(function (Key) {
              if (Key !== 'firstgid' && Key !== 'source') Set[Key] = Body[Key];
            });
        }
      } else if (Kind === 'layer' && (Name === 'pictures' || Name === 'blocks')) {
        var L = { type: 'tilelayer', name: Name };
        Out.layers.push(L);
        // The reader refuses a second layer of one name before its data.
        if (Read[Name]) break;
        Read[Name] = true;
        layerData(L, child(N, 'data'), Cells, Name);
      } else if (LayerTypes.hasOwnProperty(Kind))
        // Past the ones named, the reader only counts them.
        Out.layers.push(Ignored++ < ShownIgnoredLayers ? { type: LayerTypes[Kind], name: Name } : {});
    }
    return Out;
  };

  // ---- JSON, written ------------------------------------------------------

  var tooLarge = function () {
    fail('the map comes to more than 16 MiB as one Tiled JSON file with its tilesets, more than the game reads');
  };
  // V as JSON text, refused once it passes Limit (64 copies of one tileset
  // file would).
  var write = function (V) {
    var Parts = [], Part = '', Size = 0;
    var put = function (S) {
      Size += S.length;
      if (Size > Limit) tooLarge();
      Part += S;
      if (Part.length > 65536) {
        Parts.push(Part);
        Part = '';
      }
    };
    var each = function (V) {
      if (V instanceof Whole) put(V.Digits);
      else if (Array.isArray(V)) {
        put('[');
        V.forEach(function (E, I) {
          if (I) put(',');
          each(E === undefined || typeof E === 'function' ? null : E);
        });
        put(']');
      } else if (V !== null && typeof V === 'object') {
        put('{');
        var First = true;
        Object.keys(V).forEach(function (Key) {
          if (V[Key] === undefined || typeof V[Key] === 'function') return;
          put((First ? '' : ',') + JSON.stringify(Key) + ':');
          First = false;
          each(V[Key]);
        });
        put('}');
      } else put(JSON.stringify(V));
    };
    each(V);
    var Bytes = new TextEncoder().encode(Parts.join('') + Part);
    if (Bytes.length > Limit) tooLarge();
    return Bytes;
  };

  // ---- The page's side ----------------------------------------------------

  // The tilesets of the map Name from Files (name: bytes; null when the page
  // has none, and a reference is left as it is): TSX, or Tiled's JSON when it
  // starts with "{", as the reader tells them; each file parsed once, and
  // refused once the map's come to more than the reader takes.
  var tilesetsFrom = function (Name, Files) {
    var Parsed = {}, Size = 0;
    return function (Source) {
      if (!Files) return null;
      var File = Source.replace(/^.*[\\/]/, '');
      if (!Object.prototype.hasOwnProperty.call(Files, File))
        fail(quoted(Name) + ' names the tileset ' + quoted(Source) + ': open it with the map');
      if (Object.prototype.hasOwnProperty.call(Parsed, File)) return Parsed[File];
      Size += Files[File].length;
      if (Size > TilesetLimit) fail('tileset file ' + quoted(Source) + ': the map\'s tilesets come to more than 64 MiB');
      var Text = textOfBytes(Files[File]), What = 'tileset file ' + quoted(Source);
      var Body = Parsed[File] = {};
      var First = 0;
      while (First < Text.length && Blanks.indexOf(Text.charAt(First)) >= 0) ++First;
      if (Text.charAt(First) === '{') {
        var J;
        try {
          J = JSON.parse(Text);
        } catch (E) {
          fail(What + ' is not valid JSON');
        }
        if (!J || typeof J !== 'object' || Array.isArray(J)) fail(What + ' is not valid JSON');
        return Parsed[File] = J;
      }
      var Root = parseXml(Text, 'tileset', What);
      if (!Root) fail(What + ' holds no <tileset>');
      xmlTileset(Root, Body);
      return Body;
    };
  };

  // A Tiled map Bytes named Name as one Tiled JSON file, the tilesets it
  // names taken from Files (see tilesetsFrom); a JSON map naming none is
  // kept byte for byte. Xml: a TMX map.
  var oneFile = function (Name, Bytes, Files, Xml) {
    Stopped = false;
    var Tileset = tilesetsFrom(Name, Files);
    if (Xml) return write(xmlMap(textOfBytes(Bytes), Tileset));
    var Map = JSON.parse(new TextDecoder().decode(Bytes));
    if (!Map || !Array.isArray(Map.tilesets)) return Bytes;
    var Named = false;
    Map.tilesets = Map.tilesets.map(function (T) {
      if (Stopped || !T || typeof T.source !== 'string') return T;
      var Own = Tileset(T.source);
      if (!Own) return T;
      Named = true;
      var Taken = { firstgid: T.firstgid };
      Object.keys(Own).forEach(function (K) {
        if (K !== 'firstgid' && K !== 'source') Taken[K] = Own[K];
      });
      return Taken;
    });
    return Named ? write(Map) : Bytes;
  };

  // True when Bytes hold XML: their first character past any blank or byte
  // order mark is "<" (a level file's and a JSON map's never are).
  var isXml = function (Bytes) {
    for (var I = 0; I < Bytes.length; ++I)
      if ([0x20, 0x09, 0x0d, 0x0a, 0x00, 0xef, 0xbb, 0xbf, 0xfe, 0xff].indexOf(Bytes[I]) < 0) return Bytes[I] === 0x3c;
    return false;
  };

  return { oneFile: oneFile, isXml: isXml };
})();
