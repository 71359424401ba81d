#include "app/recording_options.h"

#include "app/recording.h"
#include "game/game.h"
#include "platform/files.h"

#include <cstdio>
#include <string>
#include <string_view>

const char RecordingUsage[] = "       tilewalk --record FILE [LEVEL]\n"
                              "       tilewalk --play FILE\n";

namespace {

enum TMode { Neither, Recording, Playing };
TMode Mode = Neither;

int Refuse(const std::string& Why) {
  std::fprintf(stderr, "%s: %s\n", Printable(Application.Title).c_str(), Why.c_str());
  return 2;
}

} // namespace

std::optional<int> ReadRecordingOptions(int Argc, char** Argv) {
  Mode = Neither;
  if (Argc < 2)
    return std::nullopt;
  const std::string_view Option = Argv[1];
  if (Option != "--record" && Option != "--play")
    return std::nullopt;
  const bool Record = Option == "--record";
  if (Argc < 3 || Argc > (Record ? 4 : 3)) {
    std::fprintf(stderr, "usage:%s", RecordingUsage + std::string_view("      ").size());
    return 2;
  }
  std::string Why;
  if (Record) {
    if (Argc == 4)
      LevelFileName = Argv[3];
    if (!StartRecording(Argv[2], LevelFileName, Why))
      return Refuse(Why);
    Mode = Recording;
  } else {
    if (!LoadPlayback(Argv[2], LevelFileName, WindowWidth, WindowHeight, Why))
      return Refuse(Why);
    Mode = Playing;
  }
  return 0;
}

void StartRecordingOptions(TForm& F) {
  if (Mode == Recording)
    RecordEvents(F);
  else if (Mode == Playing)
    PlayOnForm(F, stdout);
}

int FinishRecordingOptions(int Status) {
  if (Mode == Recording && !FinishRecording() && Status == 0)
    return 1;
  return Status;
}
