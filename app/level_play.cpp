// SPDX-License-Identifier: Zlib
#include "app/level_play.h"

#include "app/levels/tiled.h"
#include "game/game.h"
#include "platform/errors.h"
#include "platform/file_watch.h"
#include "platform/files.h"
#include "platform/forms.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

namespace fs = std::filesystem;

std::string LevelPath;                  // the level named, as a full path; empty for none
std::unique_ptr<TFileWatch> LevelWatch; // its watch while it is played
TTimer WatchTimer;                      // looks at the watch

// How often the watch is looked at: a save is taken one look after its last
// write, so it is played again within two of these.
constexpr int WatchInterval = 100;

// A UTF-8 name as a path, and back: names on Windows are UTF-8 in the program.
fs::path PathOf(const std::string& Name) {
  return fs::path(std::u8string(Name.begin(), Name.end()));
}
std::string NameOf(const fs::path& P) {
  std::u8string S = P.u8string();
  return std::string(S.begin(), S.end());
}

void ReadTiledLevel(TMap& M, const std::string& FileName) {
  std::vector<std::string> Warnings;
  ReadingFile(FileName, [&] { LoadTiledMap(M, FileName, Warnings); });
  for (const std::string& W : Warnings)
    std::fprintf(stderr, "%s: %s: warning: %s\n", Printable(Application.Title).c_str(),
                 Printable(FileName).c_str(), Printable(W).c_str());
}

void LookAtWatch() {
  if (!LevelWatch || !LevelWatch->Saved())
    return;
  // Each save is a new try of the user's: its error is shown even when an
  // earlier save failed the same way.
  try {
    ReloadLevel();
  } catch (const Exception& E) {
    Application.ShowException(E);
  }
}

} // namespace

void ReadLevelFile(TMap& M, const std::string& FileName) {
  if (IsTiledMapName(FileName))
    ReadTiledLevel(M, FileName);
  else
    LoadMap(M, FileName);
}

std::string PicturesFolder(const std::string& LevelPath, const std::string& Program) {
  fs::path Folder = PathOf(LevelPath).parent_path();
  std::error_code Error;
  if (fs::is_directory(Folder / "Data", Error))
    return NameOf(Folder / "");
  return Program;
}

bool PlayLevelFile(const std::string& Name) {
  // Named by its folder's real path: the messages say "/home/me/levels/a.tmx",
  // not ".../elsewhere/../levels/a.tmx", and no link on the way is undone by a
  // "..". The level keeps its own name, a link or not, so that a save that
  // replaces the link is still seen.
  std::error_code Error;
  fs::path Full = fs::absolute(PathOf(Name), Error);
  if (Error) {
    Full = PathOf(Name);
  } else {
    fs::path Folder = fs::canonical(Full.parent_path(), Error);
    if (!Error)
      Full = Folder / Full.filename();
    Error.clear();
  }
  LevelPath = NameOf(Full);
  const std::string Folder = PicturesFolder(LevelPath, ProgramFolder());
  fs::current_path(PathOf(Folder), Error);
  if (Error) {
    std::fprintf(stderr, "%s: cannot enter the folder of the pictures \"%s\": %s\n",
                 Printable(Application.Title).c_str(), Printable(Folder).c_str(),
                 Printable(Error.message()).c_str());
    return false;
  }
  SetProgramFolder(Folder);
  LevelReader = [](TMap& M) { ReadLevelFile(M, LevelPath); };
  // Watched from before its first read, so that no save is missed.
  LevelWatch = std::make_unique<TFileWatch>(LevelPath);
  return true;
}

void WatchLevelFile() {
  if (!LevelWatch || Application.StartFailed || !MainForm)
    return;
  // Out of inotify watches, say: the level plays, but saving it does nothing,
  // which the user must not take for a broken save.
  if (!LevelWatch->Watching())
    std::fprintf(stderr, "%s: %s: its folder cannot be watched: a save will not be played\n",
                 Printable(Application.Title).c_str(), Printable(LevelPath).c_str());
  WatchTimer.Interval = WatchInterval;
  WatchTimer.Enabled = true;
  WatchTimer.OnTimer = [](TObject&) { LookAtWatch(); };
  MainForm->Timers.push_back(&WatchTimer);
}

void ResetLevelPlay() {
  LevelWatch.reset();
  LevelPath.clear();
  WatchTimer.OnTimer = nullptr;
}
