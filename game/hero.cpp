#include "game/game.h"

std::array<TSprite, 5> HeroSprites;
int HeroX = 0;
int HeroY = 0;
int HeroDir = 0;
int DrawnSlot = 0;
int DrawnFrame = 0;

void LoadHeroSprites() {}

void DrawHero() {}
