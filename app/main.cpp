// tilewalk: the game on the desktop.
#include "app/command_line.h"
#include "app/level_play.h"
#include "app/recording_options.h"
#include "game/game.h"
#include "platform/arguments.h"
#include "platform/desktop.h"

int main(int argc, char** argv) {
  RunErrorBoxProcess();
  TGameOptions Options;
  if (int Status = AnswerCommandLine(ProgramArguments(argc, argv), Options); Status >= 0)
    return Status;
  Application.Initialize(MakeDesktopBackend());
  if (int Status = PrepareRecording(Options); Status != 0)
    return Status;
  if (!Options.Level.empty() && !PlayLevelFile(Options.Level))
    return 1;
  Application.CreateForm(MainForm);
  if (!StartRecordingOptions(*MainForm))
    WatchLevelFile();
  return FinishRecordingOptions(Application.Run());
}
