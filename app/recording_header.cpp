// SPDX-License-Identifier: Zlib
#include "app/recording.h"

#include "app/replay_script.h"
#include "app/sha256.h"
#include "app/version.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

constexpr const char* ByLine = "# recorded by tilewalk ";
constexpr const char* LevelLine = "# level ";
constexpr const char* ShaLine = "# level sha256 ";
constexpr std::size_t MaxHashed = std::size_t(64) << 20;

} // namespace

std::string FileSha256(const std::string& Path) {
  // A pipe read here would be read no more by the game.
  if (!FileExists(SystemPath(Path)))
    return "unknown";
  try {
    TFileBytes B = ReadFileBytes(Path, MaxHashed + 1);
    if (B.Size > MaxHashed)
      return "unknown";
    TSha256 H;
    H.Update(std::span(B.Data.get(), B.Size));
    return H.HexDigest();
  } catch (const Exception&) {
    return "unknown"; // the game's own read of it says why
  }
}

std::string RecordingHeader(const std::string& LevelFile) {
  // Quoted: a name holding a line end must not start a line of its own.
  return std::string(ByLine) + TILEWALK_VERSION + "\n" + LevelLine +
         Quoted(ExpandFileName(LevelFile)) + "\n" + ShaLine + FileSha256(LevelFile) + "\n";
}

void ReadHeaderLine(std::string_view Line, TRecordingHeader& H) {
  if (Line.starts_with(ShaLine))
    H.LevelSha256 = Line.substr(std::string_view(ShaLine).size());
  else if (Line.starts_with(ByLine))
    H.Version = Line.substr(std::string_view(ByLine).size());
}
