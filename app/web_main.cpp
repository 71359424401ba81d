// SPDX-License-Identifier: Zlib
// tilewalk in a web page: the game on the browser's window system.
#include "app/web_level.h"
#include "app/web_recording.h"
#include "game/game.h"
#include "platform/web/web_backend.h"

int main() {
  UsePageLevel();
  Application.Initialize(MakeWebBackend());
  Application.CreateForm(MainForm);
  StartPageRecording(*MainForm);
  return Application.Run();
}
