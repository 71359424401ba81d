// SPDX-License-Identifier: Zlib
#include "app/desktop_game.h"

#include "app/command_line.h"
#include "app/level_play.h"
#include "app/recording_options.h"
#include "game/game.h"
#include "platform/arguments.h"
#include "platform/desktop.h"

// Runs the game from arguments to exit status, returning early once a step settles the status. The
// command line is answered first, so --help makes no backend. Recording and level are prepared
// before CreateForm, because start-up reads the level.
int RunDesktopGame(int argc, char** argv,
                   std::unique_ptr<TBackend> (*MakeBackend)(const TDesktopOptions& Options),
                   std::span<const TIconPicture> Icon) {
  RunErrorBoxProcess();
  TGameOptions Options;
  if (int Status = AnswerCommandLine(ProgramArguments(argc, argv), Options); Status >= 0)
    return Status;
  // The class names the window as the menu entry does (StartupWMClass).
  Application.Initialize(
      MakeBackend({.Scale = Options.Scale, .WindowClass = "tilewalk", .Icon = Icon}));
  if (int Status = PrepareRecording(Options); Status != 0)
    return Status;
  if (!Options.Level.empty() && !PlayLevelFile(Options.Level))
    return 1;
  Application.CreateForm(MainForm);
  // A save reloads the level only when no recording option took effect.
  if (!StartRecordingOptions(*MainForm))
    WatchLevelFile();
  return FinishRecordingOptions(Application.Run());
}
