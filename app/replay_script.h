// SPDX-License-Identifier: Zlib
// The replay script language of docs/replay.md, one command a line: what a
// line says, and the line that says a press. tilewalk-replay runs these
// commands on the headless window system; tilewalk --play runs a recording's
// in the real window; tilewalk --record writes them.
#pragma once

#include "platform/forms.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Largest N of tick and paint.
constexpr std::int64_t MaxScriptCount = 1'000'000'000;
// Longest script line, in bytes.
constexpr std::size_t MaxScriptLine = 4096;

// A malformed line; what() says what is wrong with it.
class TScriptError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What a press line says besides its button and place.
struct TPressKeys {
  bool Double = false; // the second press of a double click
  bool Shift = false;  // keys held down
  bool Ctrl = false;
  bool Alt = false;
};
// The Shift the game's handler is given for a press of Button with Keys:
// the button itself, ssDouble for the second press of a double click, and
// ssShift, ssCtrl, ssAlt for the keys held.
TShiftState PressShift(TMouseButton Button, const TPressKeys& Keys);
// The same with no key held.
inline TShiftState PressShift(TMouseButton Button, bool Double) {
  return PressShift(Button, TPressKeys{.Double = Double});
}
// The window system's press of Button with Keys at window client (X, Y).
TWindowEvent PressEvent(TMouseButton Button, int X, int Y, const TPressKeys& Keys);

// One script line.
struct TScriptCommand {
  enum TKind { Nothing, Tick, Paint, Press, Shot, Close } Kind = Nothing;
  std::int64_t Count = 1;       // Tick, Paint: how many
  TMouseButton Button = mbLeft; // Press: at window client (X, Y)
  int X = 0, Y = 0;
  TPressKeys Keys;      // Press: double, and the keys held
  std::string ShotFile; // Shot: the file name, as written
};

// What Line says (Nothing for a blank line or a comment), in a window of
// Width x Height, the bounds of a press. Raises TScriptError for a malformed
// line.
TScriptCommand ParseScriptLine(std::string_view Line, int Width, int Height);

// Appends to Text the line (without its line end) of a press, as
// ParseScriptLine reads it; nothing is allocated while Text has the room.
void AppendPressLine(std::string& Text, TMouseButton Button, int X, int Y, const TPressKeys& Keys);

// S between double quotes, each control byte shown as \xHH.
std::string Quoted(std::string_view S);
