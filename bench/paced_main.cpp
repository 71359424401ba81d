// SPDX-License-Identifier: Zlib
// tilewalk-paced: the game as players run it, on the desktop's window system
// wrapped to log the time of every tick to the file TILEWALK_TICK_LOG names
// (bench/pacing.sh; the no-display test watches it to see the loop run).
#include "app/desktop_game.h"
#include "bench/tick_log.h"
#include "platform/desktop.h"

#include <cstdlib>

namespace {
std::unique_ptr<TBackend> MakePacedBackend(const TDesktopOptions& Options) {
  const char* Log = std::getenv("TILEWALK_TICK_LOG");
  return WithTickLog(MakeDesktopBackend(Options), Log ? Log : "");
}
} // namespace

int main(int argc, char** argv) {
  return RunDesktopGame(argc, argv, MakePacedBackend);
}
