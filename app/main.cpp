#include "game/game.h"

int main() {
  return 0;
}
