#include "bench/sdl_game.h"

#include "bench/compare.h"
#include "game/game.h"

namespace {

struct TSdlGame {
  TSurface BG, Marker;
  TSurface Tiles[5], Sheets[5];
  int CurFrame[5] = {};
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
      int V = Map.Pics[C + Map.ViewCol][R + Map.ViewRow];
      if (V < 0 || V > 4 || !Peer.Tiles[V])
        continue;
      SDL_Rect At{50 * C, 50 * R, 0, 0};
      SDL_BlitSurface(Peer.Tiles[V].get(), nullptr, BG, &At);
    }
  }
}

SDL_Surface* SdlBG() {
  return Peer.BG.get();
}

void SdlFrame(SDL_Surface* Screen) {
  const SDL_Rect View{0, 100, 800, 400};
  SDL_SetClipRect(Screen, &View);
  SDL_Rect At{0, 100, 0, 0};
  SDL_BlitSurface(Peer.BG.get(), nullptr, Screen, &At);
  const TSprite& S = HeroSprites[HeroDir];
  if (SDL_Surface* Sheet = Peer.Sheets[HeroDir].get()) {
    int& Cur = Peer.CurFrame[HeroDir];
    SDL_Rect From{S.FrameW * Cur, 0, S.FrameW, S.FrameH};
    At = {HeroX, HeroY + 100, 0, 0};
    SDL_BlitSurface(Sheet, &From, Screen, &At);
    Cur = Cur == S.LastFrame ? 1 : Cur + 1;
  }
  At = {MarkX - 12, MarkY - 12, 0, 0};
  SDL_BlitSurface(Peer.Marker.get(), nullptr, Screen, &At);
  SDL_SetClipRect(Screen, nullptr);
}

void SyncSdlAnimation() {
  for (int Slot = 1; Slot <= 4; ++Slot)
    Peer.CurFrame[Slot] = HeroSprites[Slot].CurFrame;
}
