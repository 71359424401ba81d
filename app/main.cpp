// tilewalk: the game on the desktop.
#include "game/game.h"
#include "platform/desktop.h"

int main() {
  Application.Initialize(MakeDesktopBackend());
  Application.CreateForm(MainForm);
  return Application.Run();
}
