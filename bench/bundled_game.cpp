// SPDX-License-Identifier: Zlib
#include "bench/bundled_game.h"

#include "bench/compare.h"
#include "game/game.h"
#include "platform/files.h"
#include "platform/headless/headless.h"

#include <iostream>
#include <memory>

#include <unistd.h>

namespace {

struct TState {
  int HeroX, HeroY, HeroDir, TargetX, ViewCol, MarkX, MarkY;
  bool GoLeft, InAir;
};
TState Saved;

} // namespace

void StartBundledGame() {
  static bool Started = false;
  if (Started)
    return;
  Started = true;
  // The game finds its level in the working directory and its pictures in
  // the program's folder; the bundled data lies beside this program.
  if (chdir(SystemPath(ProgramFolder()).c_str()) != 0)
    Fail("cannot enter " + ProgramFolder());
  if (!FileExists("MainMap.map"))
    Fail("no bundled level MainMap.map in " + ProgramFolder());
  Application.Initialize(std::make_unique<THeadlessBackend>(std::cerr));
  Application.CreateForm(MainForm);
  // Shows the window and paints it once; the frames then run on our call.
  if (Application.Run() != 0)
    Fail("the game's start-up failed on the bundled level");

  // Let the hero fall onto the ground beneath its start and stand there.
  for (int Frame = 0; Frame < 200 && (Frame < 2 || InAir); ++Frame)
    MainForm->_ReDraw();
  if (InAir)
    Fail("the hero found no ground beneath its start in 200 frames");
  TargetX = HeroX;
  // The marker in the middle of the view, where a press would put it.
  MarkX = 400;
  MarkY = 300;
  Saved = {HeroX, HeroY, HeroDir, TargetX, Map.ViewCol, MarkX, MarkY, GoLeft, InAir};
}

void RestoreGameState() {
  HeroX = Saved.HeroX;
  HeroY = Saved.HeroY;
  HeroDir = Saved.HeroDir;
  TargetX = Saved.TargetX;
  Map.ViewCol = Saved.ViewCol;
  MarkX = Saved.MarkX;
  MarkY = Saved.MarkY;
  GoLeft = Saved.GoLeft;
  InAir = Saved.InAir;
}

void SetPhase(int Phase) {
  RestoreGameState();
  if (Phase & 1) {
    HeroX += 6;
    MarkX += 40;
  }
}

void SetAdvancePhase(int Phase) {
  SetPhase(Phase);
  Map.ViewCol = Phase & 1 ? ViewLastCol + 1 : 0;
}
