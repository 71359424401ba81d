// tilewalk: the game on the desktop.
#include "app/recording_options.h"
#include "game/game.h"
#include "platform/desktop.h"

int main(int Argc, char** Argv) {
  Application.Initialize(MakeDesktopBackend());
  if (std::optional<int> Refused = ReadRecordingOptions(Argc, Argv); Refused && *Refused != 0)
    return *Refused;
  Application.CreateForm(MainForm);
  StartRecordingOptions(*MainForm);
  return FinishRecordingOptions(Application.Run());
}
