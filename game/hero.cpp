// SPDX-License-Identifier: Zlib
#include "game/game.h"

std::array<TSprite, StripSlots.size()> HeroSprites;
int HeroX = 0;
int HeroY = 0;
int HeroDir = 0;
int DrawnSlot = 0;
int DrawnFrame = 0;

void LoadHeroSprites() {
  for (std::size_t Slot = 1; Slot < StripSlots.size(); ++Slot)
    LoadSprite(HeroSprites[Slot], StripSlots[Slot].FileName, StripSlots[Slot].LastFrame, HeroSize,
               HeroSize);
}

void StartHero() {
  HeroDir = WalkRightStrip;
  GoLeft = true;
  HeroX = 0;
  HeroY = 0;
  TargetX = HeroX;
}

void ResetHero() {
  for (TSprite& S : HeroSprites)
    S = TSprite{};
  HeroX = HeroY = HeroDir = 0;
  DrawnSlot = DrawnFrame = 0;
}

void DrawHero() {
  DrawnSlot = 0;
  DrawnFrame = 0;
  if (HeroDir < 1 || HeroDir >= static_cast<int>(HeroSprites.size()))
    return;
  TSprite& S = HeroSprites[static_cast<std::size_t>(HeroDir)];
  // A strip that never loaded has nothing to show; its counter is left
  // alone so that it cannot run on without bound.
  if (!S.Frame)
    return;
  const int Shown = S.CurFrame;
  DrawSprite(S, HeroX, HeroY);
  ++S.CurFrame;
  DrawnSlot = HeroDir;
  DrawnFrame = Shown;
}
