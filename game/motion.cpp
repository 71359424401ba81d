#include "game/game.h"

int TargetX = 0;
bool GoLeft = false;
bool InAir = false;

void WalkHero() {}

void MoveHero() {}
