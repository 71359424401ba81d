// tilewalk: the game on the desktop.
#include "game/game.h"
#include "platform/sdl/sdl_backend.h"

int main() {
  Application.Initialize(MakeSdlBackend());
  Application.CreateForm(MainForm);
  return Application.Run();
}
