// tilewalk: the game on the Windows desktop.
#include "game/game.h"
#include "platform/win32/win32_backend.h"

int main() {
  Application.Initialize(MakeWin32Backend());
  Application.CreateForm(MainForm);
  return Application.Run();
}
