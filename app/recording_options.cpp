// SPDX-License-Identifier: Zlib
#include "app/recording_options.h"

#include "app/recording.h"
#include "game/layout.h"
#include "platform/files.h"

#include <cstdio>
#include <string>

namespace {

enum TMode { Neither, Recording, Playing };
// PrepareRecording sets this and the two later steps act on it, so PrepareRecording must run
// first. It becomes Recording or Playing only after the start or the load has succeeded; a refusal
// leaves it at Neither.
TMode Mode = Neither;

int Refuse(const std::string& Why) {
  std::fprintf(stderr, "%s: %s\n", Printable(Application.Title).c_str(), Why.c_str());
  return 2;
}

} // namespace

int PrepareRecording(const TGameOptions& Options) {
  Mode = Neither;
  const std::string Level = Options.Level.empty() ? "MainMap.map" : Options.Level;
  std::string Why;
  if (!Options.Record.empty()) {
    if (!StartRecording(Options.Record, Level, Why))
      return Refuse(Why);
    Mode = Recording;
  } else if (!Options.Play.empty()) {
    if (!LoadPlayback(Options.Play, Level, WindowWidth, WindowHeight, Why))
      return Refuse(Why);
    Mode = Playing;
  }
  return 0;
}

bool StartRecordingOptions(TForm& F) {
  if (Mode == Recording)
    RecordEvents(F);
  else if (Mode == Playing)
    PlayOnForm(F, stdout);
  return Mode != Neither;
}

int FinishRecordingOptions(int Status) {
  // FinishRecording stands before the test of Status, so a recording is finished even after a
  // failed run. A nonzero Status is returned unchanged, whether or not a write failed.
  if (Mode == Recording && !FinishRecording() && Status == 0)
    return 1;
  return Status;
}
