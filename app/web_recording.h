// SPDX-License-Identifier: Zlib
// The page's recording (docs/replay.md): "?record" in the page's address
// records the game from its first frame into a file of the page's memory,
// which the page's "download recording" link (web_recording.js) offers.
#pragma once

#include "platform/forms.h"

// Where the page's recording is written.
constexpr const char* PageRecordingFile = "/recording.replay";

// After CreateForm: when the page's address asks for it, F records into
// PageRecordingFile; a recording that cannot be made is shown in the error
// box, and the game plays on.
void StartPageRecording(TForm& F);

extern "C" {
// Writes out the recording so far, for the download link to take.
void tilewalk_recording_flush();
}
