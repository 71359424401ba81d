// SPDX-License-Identifier: Zlib
// A small pixel canvas for drawing the bundled pictures by code, and the one
// palette they share.
#pragma once

#include "tools/art.h"

#include <cstdint>

// ---- Palette -------------------------------------------------------------------
// Colours of DawnBringer's 32-colour palette, plus the key colours that stand
// for "no pixel". No figure uses a key colour.

inline constexpr std::uint32_t Ink = 0x222034; // outlines
inline constexpr std::uint32_t Plum = 0x45283c;
inline constexpr std::uint32_t Umber = 0x663931;
inline constexpr std::uint32_t Brown = 0x8f563b;
inline constexpr std::uint32_t Tan = 0xd9a066;
inline constexpr std::uint32_t Skin = 0xeec39a;
inline constexpr std::uint32_t Yellow = 0xfbf236;
inline constexpr std::uint32_t Lime = 0x99e550;
inline constexpr std::uint32_t Green = 0x6abe30;
inline constexpr std::uint32_t Teal = 0x37946e;
inline constexpr std::uint32_t Moss = 0x4b692f;
inline constexpr std::uint32_t Indigo = 0x3f3f74;
inline constexpr std::uint32_t Navy = 0x306082;
inline constexpr std::uint32_t Blue = 0x5b6ee1;
inline constexpr std::uint32_t Sky = 0x639bff;
inline constexpr std::uint32_t Mist = 0xcbdbfc;
inline constexpr std::uint32_t White = 0xffffff;
inline constexpr std::uint32_t Silver = 0x9badb7;
inline constexpr std::uint32_t Grey = 0x847e87;
inline constexpr std::uint32_t Stone = 0x696a6a;
inline constexpr std::uint32_t Red = 0xac3232;
inline constexpr std::uint32_t Rose = 0xd95763;

inline constexpr std::uint32_t Magenta = 0xff00ff;  // key of the tiles
inline constexpr std::uint32_t KeyGreen = 0x00ff00; // key of the hero strips

// ---- Canvas --------------------------------------------------------------------

// A picture being drawn: pixels of Key are background.
struct TCanvas {
  TPicture P;
  std::uint32_t Key = 0;
};

// A W x H canvas of background.
TCanvas NewCanvas(int W, int H, std::uint32_t Key);
// The pixel at (X, Y); Key outside the canvas.
std::uint32_t Get(const TCanvas& C, int X, int Y);
// Sets the pixel at (X, Y); nothing outside the canvas.
void Set(TCanvas& C, int X, int Y, std::uint32_t Colour);
// Fills the rectangle from (X0, Y0) to (X1, Y1), both corners included.
void Rect(TCanvas& C, int X0, int Y0, int X1, int Y1, std::uint32_t Colour);
// Fills an ellipse around (Cx, Cy); half-pixel centres give even widths.
void Ellipse(TCanvas& C, double Cx, double Cy, double Rx, double Ry, std::uint32_t Colour);
// Fills a ball lit from the upper left: Light on a spot near the top-left
// rim, Dark on a crescent along the lower right, Base between.
void Ball(TCanvas& C, double Cx, double Cy, double R, std::uint32_t Base, std::uint32_t Light,
          std::uint32_t Dark);
// Draws a line of square dots Thick pixels wide.
void Line(TCanvas& C, double X0, double Y0, double X1, double Y1, int Thick, std::uint32_t Colour);
// Rings the figure: every background pixel beside a figure pixel (4-neighbourhood) becomes Colour.
void Outline(TCanvas& C, std::uint32_t Colour);
// Fills with Colour every background pixel that no run of background joins to
// the edge: such pinholes between outlined parts would show as specks.
void FillPinholes(TCanvas& C, std::uint32_t Colour);

// Repaints pixels of colour From with To where Where(X, Y) holds.
template <typename F>
void Shade(TCanvas& C, std::uint32_t From, std::uint32_t To, F Where) {
  for (int Y = 0; Y < C.P.H; ++Y)
    for (int X = 0; X < C.P.W; ++X)
      if (Get(C, X, Y) == From && Where(X, Y))
        Set(C, X, Y, To);
}

// A fixed hash of a position, for texture that looks scattered but is the
// same on every run.
unsigned Hash(int X, int Y);
