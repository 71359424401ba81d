// SPDX-License-Identifier: Zlib
// tilewalk: the game on the desktop.
#include "app/desktop_game.h"
#include "app/game_icon.h"
#include "platform/desktop.h"

int main(int argc, char** argv) {
  return RunDesktopGame(argc, argv, MakeDesktopBackend, GameIcon());
}
