// SPDX-License-Identifier: Zlib
#include "app/web_recording.h"

#include "app/recording.h"

#include <emscripten.h>

#include <string>

// Only the parameter's presence counts, so "?record=0" records too. Events are hooked to the form
// only once the recording has started; a failure leaves F untouched.
void StartPageRecording(TForm& F) {
  const bool Asked =
      EM_ASM_INT({ return new URLSearchParams(location.search).has('record') ? 1 : 0; }) != 0;
  if (!Asked)
    return;
  std::string Why;
  if (!StartRecording(PageRecordingFile, "MainMap.map", Why)) {
    Application.ShowError("The game is not recorded: " + Why);
    return;
  }
  RecordEvents(F);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tilewalk_recording_flush() {
  FlushRecording();
}
