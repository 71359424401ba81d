// tilewalk's command line for recording and playing (docs/replay.md):
//   tilewalk --record FILE [LEVEL]   plays as usual, recording into FILE
//   tilewalk --play FILE             shows the recording FILE in the window
// The entry calls these around the application's own steps.
#pragma once

#include "platform/forms.h"

#include <optional>

// The two forms, as lines of a usage text.
extern const char RecordingUsage[];

// When Argv asks to record or to play (Argv[1] is --record or --play),
// prepares it before any window opens: the recording's file is created and
// its header written (LEVEL, when given, becomes the level start-up reads),
// or the recording to play is read and checked. nullopt when Argv asks for
// neither; 0 when ready; 2 when refused, the reason said on standard error.
std::optional<int> ReadRecordingOptions(int Argc, char** Argv);
// After CreateForm: F records, or plays, as the command line asked.
void StartRecordingOptions(TForm& F);
// After Run, with its Status: the status to exit with, 1 in place of 0 when
// the recording could not be written to its end.
int FinishRecordingOptions(int Status);
