// SPDX-License-Identifier: Zlib
// The game in the test site's page: tilewalk's web page (app/web_main.cpp)
// with the window system watched by the tests' probes, and on their clock
// when the address asks for it (web_probes.h).
#include "app/web_level.h"
#include "app/web_recording.h"
#include "game/game.h"
#include "tests/web/web_probes.h"

int main() {
  UsePageLevel();
  Application.Initialize(MakeProbedWebBackend());
  Application.CreateForm(MainForm);
  StartPageRecording(*MainForm);
  return Application.Run();
}
