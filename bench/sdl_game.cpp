// SPDX-License-Identifier: Zlib
#include "bench/sdl_game.h"

#include "bench/compare.h"
#include "game/game.h"

#include <string>

namespace {

// HeroDir indexes Sheets and CurFrame directly, so their entry 0 stays unfilled. An empty surface
// in Tiles or Sheets means that slot is not drawn.
struct TSdlGame {
  TSurface BG, Marker;
  TSurface Tiles[5], Sheets[5];
  int CurFrame[5] = {};
  // Where SdlFrame drew the hero and the marker on the window, clipped to
  // the view (empty: nothing drawn).
  SDL_Rect Hero{}, Mark{};
};
TSdlGame Peer;

// A surface of Image keyed on Key, run-length encoded on its first blit.
TSurface KeyedSurface(const TBitmap& Image, TColor Key) {
  TSurface S = SurfaceOf(Image);
  SDL_SetColorKey(S.get(), SDL_TRUE, Key);
  SDL_SetSurfaceRLE(S.get(), 1);
  return S;
}

} // namespace

void MakeSdlGame() {
  Peer.BG = NewSurface(800, 400);
  for (int Slot = 0; Slot < 5; ++Slot) {
    const TBitmap* Tile = TileSet[Slot].Pic.get();
    if (!Tile || Tile->Empty())
      continue;
    Peer.Tiles[Slot] = Tile->Transparent && Tile->TransparentColor != clNone
                           ? KeyedSurface(*Tile, Tile->TransparentColor)
                           : SurfaceOf(*Tile);
  }
  for (int Slot = 1; Slot <= 4; ++Slot) {
    const TSprite& S = HeroSprites[Slot];
    if (S.Frame)
      Peer.Sheets[Slot] = KeyedSurface(*S.Sheet, S.Frame->TransparentColor);
  }
  Peer.Marker = SurfaceOf(*Marker);
  SyncSdlAnimation();
}

void SdlCreateBG() {
  SDL_Surface* BG = Peer.BG.get();
  SDL_FillRect(BG, nullptr, clWhite);
  for (int C = 0; C <= ViewLastCol; ++C) {
    for (int R = 0; R <= ViewLastRow; ++R) {
      // A value outside 0 to 4, such as -1, or a slot without a picture leaves the white fill
      // showing.
      int V = Map.Pics[C + Map.ViewCol][R + Map.ViewRow];
      if (V < 0 || V > 4 || !Peer.Tiles[V])
        continue;
      // Column 3, row 2 lands at (150, 100). The blit reads only the position, so the zero size
      // does no harm.
      SDL_Rect At{50 * C, 50 * R, 0, 0};
      SDL_BlitSurface(Peer.Tiles[V].get(), nullptr, BG, &At);
    }
  }
}

// Peer keeps ownership, and the pointer dies when MakeSdlGame replaces the surface.
SDL_Surface* SdlBG() {
  return Peer.BG.get();
}

namespace {

constexpr SDL_Rect View{0, 100, 800, 400};

// The hero's frame and the marker onto Screen, clipped to the view; notes
// where they went.
void SdlSprites(SDL_Surface* Screen) {
  SDL_SetClipRect(Screen, &View);
  SDL_Rect At;
  // Cleared first, so that a direction without a sheet leaves an empty rectangle, not the last
  // frame's.
  Peer.Hero = Peer.Mark = SDL_Rect{};
  const TSprite& S = HeroSprites[HeroDir];
  if (SDL_Surface* Sheet = Peer.Sheets[HeroDir].get()) {
    int& Cur = Peer.CurFrame[HeroDir];
    SDL_Rect From{S.FrameW * Cur, 0, S.FrameW, S.FrameH};
    At = {HeroX, HeroY + 100, 0, 0};
    SDL_BlitSurface(Sheet, &From, Screen, &At);
    Peer.Hero = At; // the part drawn, as the blit clipped it
    // The strip wraps to frame 1, not 0: with LastFrame 3 it runs 1, 2, 3, 1.
    Cur = Cur == S.LastFrame ? 1 : Cur + 1;
  }
  At = {MarkX - 12, MarkY - 12, 0, 0};
  SDL_BlitSurface(Peer.Marker.get(), nullptr, Screen, &At);
  Peer.Mark = At;
  SDL_SetClipRect(Screen, nullptr);
}

} // namespace

void SdlFrame(SDL_Surface* Screen) {
  SDL_Rect At{0, 100, 0, 0};
  SDL_SetClipRect(Screen, &View);
  SDL_BlitSurface(Peer.BG.get(), nullptr, Screen, &At);
  SdlSprites(Screen);
}

void SdlDamageFrame(SDL_Window* Window, SDL_Surface* Screen) {
  SDL_Rect Rects[4];
  int N = 0;
  // Both old places are restored before either sprite is drawn; otherwise restoring one could wipe
  // out the other where they overlap.
  for (const SDL_Rect& Was : {Peer.Hero, Peer.Mark}) {
    if (Was.w <= 0 || Was.h <= 0)
      continue;
    // The background surface starts at the view's corner: window point (60, 250) is its point (60,
    // 150).
    SDL_Rect From{Was.x - View.x, Was.y - View.y, Was.w, Was.h}, At = Was;
    SDL_BlitSurface(Peer.BG.get(), &From, Screen, &At);
    Rects[N++] = Was;
  }
  SdlSprites(Screen);
  // SdlSprites has overwritten both rectangles by now, so these are the new places. With the old
  // ones they fill at most the four entries.
  for (const SDL_Rect& Now : {Peer.Hero, Peer.Mark})
    if (Now.w > 0 && Now.h > 0)
      Rects[N++] = Now;
  if (Window)
    SDL_UpdateWindowSurfaceRects(Window, Rects, N);
}

void SdlFullFrame(SDL_Window* Window, SDL_Surface* Screen) {
  SdlFrame(Screen);
  SDL_UpdateWindowSurface(Window);
}

void SdlAdvanceFrame(SDL_Window* Window, SDL_Surface* Screen) {
  SdlCreateBG();
  SdlFrame(Screen);
  SDL_UpdateWindowSurfaceRects(Window, &View, 1);
}

// Each drawn frame moves the peer's animation on by itself, so the two drift apart unless both
// have drawn equally often.
void SyncSdlAnimation() {
  for (int Slot = 1; Slot <= 4; ++Slot)
    Peer.CurFrame[Slot] = HeroSprites[Slot].CurFrame;
}

SDL_Surface* OpenSdlPeerWindow(int Left, int Top, SDL_Window*& Window) {
  Window =
      SDL_CreateWindow("peer", Left, Top, MainForm->Width, MainForm->Height, SDL_WINDOW_BORDERLESS);
  SDL_Surface* Screen = Window ? SDL_GetWindowSurface(Window) : nullptr;
  if (!Screen)
    Fail(std::string("cannot open the peer's window: ") + SDL_GetError());
  if (Screen->format->format != SDL_PIXELFORMAT_XRGB8888)
    Fail(std::string("the peer's window surface is ") +
         SDL_GetPixelFormatName(Screen->format->format));
  // This fills the surface without presenting it. The frame functions draw only inside the view,
  // so the bands keep this colour, and SdlFullFrame is what brings them to the screen.
  SDL_FillRect(Screen, nullptr, MainForm->Color);
  return Screen;
}
