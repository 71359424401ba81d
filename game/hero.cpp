#include "game/game.h"

std::array<TSprite, 5> HeroSprites;
int HeroX = 0;
int HeroY = 0;
int HeroDir = 0;
int DrawnSlot = 0;
int DrawnFrame = 0;

void LoadHeroSprites() {
  LoadSprite(HeroSprites[1], "Data\\MainHeroStep1.bmp", 9, 25, 25);
  LoadSprite(HeroSprites[2], "Data\\MainHeroJump1.bmp", 8, 25, 25);
  LoadSprite(HeroSprites[3], "Data\\MainHeroStep2.bmp", 9, 25, 25);
  LoadSprite(HeroSprites[4], "Data\\MainHeroJump2.bmp", 8, 25, 25);
}

void DrawHero() {
  DrawnSlot = 0;
  DrawnFrame = 0;
  if (HeroDir < 1 || HeroDir > 4)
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
