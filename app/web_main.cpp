// tilewalk in a web page: the game on the browser's window system.
#include "game/game.h"
#include "platform/web/web_backend.h"

int main() {
  Application.Initialize(MakeWebBackend());
  Application.CreateForm(MainForm);
  return Application.Run();
}
