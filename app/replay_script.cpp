// SPDX-License-Identifier: Zlib
#include "app/replay_script.h"

#include "platform/files.h"

#include <charconv>
#include <optional>
#include <vector>

namespace {

// Splits Line at runs of blanks and tabs, so " tick  30" gives "tick" and "30", and a blank line
// gives no words. The words are views into Line and must not outlive its text.
std::vector<std::string_view> Words(std::string_view Line) {
  std::vector<std::string_view> W;
  std::size_t I = 0;
  while (true) {
    I = Line.find_first_not_of(" \t", I);
    if (I == std::string_view::npos)
      return W;
    std::size_t E = Line.find_first_of(" \t", I);
    // The last word has no blank after it: a length of npos takes the rest of the line.
    W.push_back(Line.substr(I, E == std::string_view::npos ? E : E - I));
    if (E == std::string_view::npos)
      return W;
    I = E;
  }
}

// The decimal number T, when it lies in [Lo, Hi].
std::optional<std::int64_t> Number(std::string_view T, std::int64_t Lo, std::int64_t Hi) {
  std::int64_t V = 0;
  auto R = std::from_chars(T.data(), T.data() + T.size(), V);
  // from_chars stops quietly at the first character that is no digit, so "30x" is refused only
  // because R.ptr falls short of the end. An empty word or a value too large for 64 bits sets
  // R.ec.
  if (R.ec != std::errc() || R.ptr != T.data() + T.size() || V < Lo || V > Hi)
    return std::nullopt;
  return V;
}

TScriptCommand Repeat(const std::vector<std::string_view>& W) {
  TScriptCommand C;
  C.Kind = W[0] == "tick" ? TScriptCommand::Tick : TScriptCommand::Paint;
  std::optional<std::int64_t> N = 1;
  // The count is parsed only when there are exactly two words; a bare "tick" keeps 1, and "tick 0"
  // is valid.
  if (W.size() > 2 || (W.size() == 2 && !(N = Number(W[1], 0, MaxScriptCount))))
    throw TScriptError(Quoted(W[0]) + " takes a count from 0 to " + std::to_string(MaxScriptCount));
  C.Count = *N;
  return C;
}

// Sets the flag Word names among the words after a press's Y; false for a
// word that names none, or one already given.
bool TakeKey(std::string_view Word, TPressKeys& Keys) {
  bool* Flag = Word == "double"  ? &Keys.Double
               : Word == "shift" ? &Keys.Shift
               : Word == "ctrl"  ? &Keys.Ctrl
               : Word == "alt"   ? &Keys.Alt
                                 : nullptr;
  // A flag already set means the word came twice, as in "shift shift".
  if (!Flag || *Flag)
    return false;
  *Flag = true;
  return true;
}

TScriptCommand Press(const std::vector<std::string_view>& W, int Width, int Height) {
  TScriptCommand C;
  C.Kind = TScriptCommand::Press;
  // W[1] to W[3] are read below only because fewer than four words are refused first.
  bool Formed = W.size() >= 4;
  for (std::size_t I = 4; I < W.size() && Formed; ++I)
    Formed = TakeKey(W[I], C.Keys);
  if (!Formed)
    throw TScriptError("\"press\" takes BUTTON X Y [double] [shift] [ctrl] [alt]");
  if (W[1] == "left")
    C.Button = mbLeft;
  else if (W[1] == "right")
    C.Button = mbRight;
  else if (W[1] == "middle")
    C.Button = mbMiddle;
  else
    throw TScriptError("unknown button " + Quoted(W[1]) + " (left, right or middle)");
  // In a window of width 0 the range is 0 to -1, which holds no number, so every press is refused.
  std::optional<std::int64_t> X = Number(W[2], 0, Width - 1);
  std::optional<std::int64_t> Y = Number(W[3], 0, Height - 1);
  if (!X || !Y)
    throw TScriptError("press at " + Printable(W[2]) + ", " + Printable(W[3]) +
                       " lies outside the " + std::to_string(Width) + " x " +
                       std::to_string(Height) + " window");
  C.X = int(*X);
  C.Y = int(*Y);
  return C;
}

TScriptCommand Shot(std::string_view L) {
  TScriptCommand C;
  C.Kind = TScriptCommand::Shot;
  // Works on the whole line, not its words, so blanks inside a file name survive: "shot  my
  // map.bmp " names "my map.bmp". The first "shot" found is the command itself, since only blanks
  // come before it.
  std::size_t I = L.find("shot") + 4;
  std::size_t B = L.find_first_not_of(" \t", I);
  std::size_t E = L.find_last_not_of(" \t");
  if (B == std::string_view::npos)
    throw TScriptError("\"shot\" takes a file name");
  // The system would end the name at its first NUL and write another file.
  if (L.find('\0', B) != std::string_view::npos)
    throw TScriptError("\"shot\" takes a file name without a NUL byte");
  C.ShotFile = std::string(L.substr(B, E + 1 - B));
  return C;
}

} // namespace

TScriptCommand ParseScriptLine(std::string_view Line, int Width, int Height) {
  std::vector<std::string_view> W = Words(Line);
  // The empty test must come first, as W[0] needs a word. A "#" opens a comment only at the first
  // word: "tick #5" is malformed.
  if (W.empty() || W[0].starts_with("#"))
    return {};
  if (W[0] == "tick" || W[0] == "paint")
    return Repeat(W);
  if (W[0] == "press")
    return Press(W, Width, Height);
  if (W[0] == "shot")
    return Shot(Line);
  if (W[0] == "close") {
    if (W.size() != 1)
      throw TScriptError("\"close\" takes nothing");
    TScriptCommand C;
    C.Kind = TScriptCommand::Close;
    return C;
  }
  throw TScriptError("unknown command " + Quoted(W[0]));
}

void AppendPressLine(std::string& L, TMouseButton Button, int X, int Y, const TPressKeys& Keys) {
  L += "press ";
  // A button other than left or right is written as middle.
  L += Button == mbLeft ? "left " : Button == mbRight ? "right " : "middle ";
  char Number[16];
  // to_chars writes no ending NUL, so the pointer it returns marks where the digits stop.
  L.append(Number, std::to_chars(Number, Number + sizeof Number, X).ptr);
  L += ' ';
  L.append(Number, std::to_chars(Number, Number + sizeof Number, Y).ptr);
  // Each key word brings its own leading blank, giving lines such as "press left 12 40 double
  // shift".
  if (Keys.Double)
    L += " double";
  if (Keys.Shift)
    L += " shift";
  if (Keys.Ctrl)
    L += " ctrl";
  if (Keys.Alt)
    L += " alt";
}

std::string Quoted(std::string_view S) {
  std::string Q(1, '"');
  Q += Printable(S);
  Q += '"';
  return Q;
}

TShiftState PressShift(TMouseButton Button, const TPressKeys& Keys) {
  // The shift state holds no position, so 0, 0 will do for the event.
  return PressShift(PressEvent(Button, 0, 0, Keys));
}

TWindowEvent PressEvent(TMouseButton Button, int X, int Y, const TPressKeys& Keys) {
  return TWindowEvent{.Kind = TEventKind::Press,
                      .Button = Button,
                      .X = X,
                      .Y = Y,
                      .Double = Keys.Double,
                      .Shift = Keys.Shift,
                      .Ctrl = Keys.Ctrl,
                      .Alt = Keys.Alt};
}
