// SPDX-License-Identifier: Zlib
#include "app/frame_line.h"

#include "game/game.h"

#include <charconv>

namespace {

// Appends the decimal form of V.
void Put(std::string& S, std::int64_t V) {
  // Room for any 64-bit value: the longest, -9223372036854775808, takes 20 characters, so to_chars
  // cannot run out and its error code needs no look.
  char Buf[24];
  auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
  S.append(Buf, R.ptr);
}

} // namespace

void MakeFrameLine(std::int64_t Frame, std::string& Line) {
  Line.assign("frame ");
  Put(Line, Frame);
  Line += " HeroX=";
  Put(Line, HeroX);
  Line += " HeroY=";
  Put(Line, HeroY);
  Line += " HeroDir=";
  Put(Line, HeroDir);
  Line += " Sprite=";
  // Slot 0 is written as a bare '-' and DrawnFrame is left out; slot 2 with frame 5 gives
  // "Sprite=2:5".
  if (DrawnSlot == 0) {
    Line += '-';
  } else {
    Put(Line, DrawnSlot);
    Line += ':';
    Put(Line, DrawnFrame);
  }
  Line += " ViewCol=";
  Put(Line, Map.ViewCol);
  Line += " InAir=";
  Line += InAir ? '1' : '0';
  Line += " TargetX=";
  Put(Line, TargetX);
  Line += " GoLeft=";
  Line += GoLeft ? '1' : '0';
  Line += " MarkX=";
  Put(Line, MarkX);
  Line += " MarkY=";
  Put(Line, MarkY);
  Line += '\n';
}
