// SPDX-License-Identifier: Zlib
// What tilewalk's command line asks of recording and playing (docs/replay.md):
//   tilewalk --record FILE [LEVEL]   plays as usual, recording into FILE
//   tilewalk --play FILE [LEVEL]     shows the recording FILE in the window
// The entry calls these around the application's own steps.
#pragma once

#include "app/command_line.h"
#include "platform/forms.h"

// After Initialize, before the level's folder is entered (PlayLevelFile):
// for --record, FILE is created and its header written; for --play, the
// recording is read and checked (a warning when it was made by another
// version or on another level). Names are taken against the working folder
// the game was started in. 0 when ready, or when neither is asked for; 2
// when refused, the reason said on standard error.
int PrepareRecording(const TGameOptions& Options);
// After CreateForm: F records, or plays, as the command line asked. False
// when it does neither (a level named may then be watched for its saves: a
// save played anew midway would leave a recording that replays no more).
bool StartRecordingOptions(TForm& F);
// After Run, with its Status: the status to exit with, 1 in place of 0 when
// the recording could not be written to its end.
int FinishRecordingOptions(int Status);
