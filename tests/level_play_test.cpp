// SPDX-License-Identifier: Zlib
// The game's command line, the level it names, the watch on that level's
// file and the reload a save brings, on the headless window system.
#include "app/command_line.h"
#include "app/level_play.h"
#include "app/levels/tiled.h"
#include "engine/map_reader.h"
#include "platform/file_watch.h"
#include "platform/headless/headless.h"
#include "tests/game_fixture.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---- The command line ----------------------------------------------------------

TEST(GameCommandLine, TakesRecordOrPlayFirstWithItsFileAndALevel) {
  struct TRow {
    const char* Name;
    std::vector<std::string> Args;
    bool Taken;
    std::string Record, Play, Level;
  };
  // The option must come first and take a file name that is neither empty nor an option. In "an
  // option for the file", reading --play as the name would leave a.replay as a level and be
  // accepted; the row pins that it is not.
  const TRow Rows[] = {
      {"a recording", {"--record", "a.replay"}, true, "a.replay", "", ""},
      {"a recording of a level",
       {"--record", "a.replay", "my.tmx"},
       true,
       "a.replay",
       "",
       "my.tmx"},
      {"a play", {"--play", "a.replay"}, true, "", "a.replay", ""},
      {"a play on a level", {"--play", "a.replay", "my.map"}, true, "", "a.replay", "my.map"},
      {"no file", {"--record"}, false, "", "", ""},
      {"an empty file name", {"--play", ""}, false, "", "", ""},
      {"an option for the file", {"--record", "--play", "a.replay"}, false, "", "", ""},
      {"two levels", {"--record", "a.replay", "b.map", "c.map"}, false, "", "", ""},
      {"record after the level", {"my.map", "--record", "a.replay"}, false, "", "", ""},
      {"record and play", {"--record", "a.replay", "--play", "b.replay"}, false, "", "", ""},
      {"with --help", {"--record", "a.replay", "--help"}, false, "", "", ""},
  };
  for (const TRow& R : Rows) {
    TGameOptions O;
    const bool Taken = ParseGameArguments(R.Args, O);
    EXPECT_EQ(Taken, R.Taken) << R.Name;
    // The options are compared only when the arguments were taken, as they were meant to be; a
    // wrong verdict has already been reported above.
    if (Taken && R.Taken) {
      EXPECT_EQ(O.Record, R.Record) << R.Name;
      EXPECT_EQ(O.Play, R.Play) << R.Name;
      EXPECT_EQ(O.Level, R.Level) << R.Name;
    }
  }
}

TEST(GameCommandLine, TakesOneLevelOrHelpOrVersionAlone) {
  struct TRow {
    const char* Name;
    std::vector<std::string> Args;
    bool Taken;
    std::string Level;
    bool Help, Version;
  };
  // --help and --version stand alone, so even a second --help is refused. No arguments at all are
  // accepted and leave Level empty.
  const TRow Rows[] = {
      {"nothing plays MainMap.map", {}, true, "", false, false},
      {"a level", {"my.tmx"}, true, "my.tmx", false, false},
      {"a level in a folder", {"../levels/a b.map"}, true, "../levels/a b.map", false, false},
      {"--help", {"--help"}, true, "", true, false},
      {"--version", {"--version"}, true, "", false, true},
      {"two levels", {"a.map", "b.map"}, false, "", false, false},
      {"an unknown option", {"--zoom"}, false, "", false, false},
      {"a lone dash", {"-"}, false, "", false, false},
      {"an empty name", {""}, false, "", false, false},
      {"--help with a level", {"--help", "a.map"}, false, "", false, false},
      {"a level with --version", {"a.map", "--version"}, false, "", false, false},
      {"--help twice", {"--help", "--help"}, false, "", false, false},
  };
  for (const TRow& R : Rows) {
    TGameOptions O;
    const bool Taken = ParseGameArguments(R.Args, O);
    EXPECT_EQ(Taken, R.Taken) << R.Name;
    if (Taken && R.Taken) {
      EXPECT_EQ(O.Level, R.Level) << R.Name;
      EXPECT_EQ(O.Help, R.Help) << R.Name;
      EXPECT_EQ(O.Version, R.Version) << R.Name;
    }
  }
}

TEST(GameCommandLine, TakesOneScaleFromOneToFourOrAutoBesideTheLevel) {
  struct TRow {
    const char* Name;
    std::vector<std::string> Args;
    bool Taken;
    int Scale;
    std::string Level;
  };
  // Refused rows carry a Scale of 0 only as filler, which is never compared. The value must be
  // spelt exactly, so 02 and AUTO fail, and --scale takes whatever follows it: in "--scale a.map"
  // the level's name is used up as a bad value.
  const TRow Rows[] = {
      {"no --scale is 1", {"a.map"}, true, 1, "a.map"},
      {"--scale 1", {"--scale", "1"}, true, 1, ""},
      {"--scale 4 before the level", {"--scale", "4", "a.map"}, true, 4, "a.map"},
      {"--scale 2 after the level", {"a.map", "--scale", "2"}, true, 2, "a.map"},
      {"--scale auto", {"--scale", "auto"}, true, AutoScale, ""},
      {"--scale without its value", {"--scale"}, false, 0, ""},
      {"--scale 0", {"--scale", "0"}, false, 0, ""},
      {"--scale 5", {"--scale", "5"}, false, 0, ""},
      {"--scale 02", {"--scale", "02"}, false, 0, ""},
      {"--scale -1", {"--scale", "-1"}, false, 0, ""},
      {"--scale 1.5", {"--scale", "1.5"}, false, 0, ""},
      {"--scale AUTO", {"--scale", "AUTO"}, false, 0, ""},
      {"--scale twice", {"--scale", "2", "--scale", "2"}, false, 0, ""},
      {"--scale taking the level as its value", {"--scale", "a.map"}, false, 0, ""},
      {"--scale with --help", {"--scale", "2", "--help"}, false, 0, ""},
      {"the value alone", {"2"}, true, 1, "2"}, // a level named 2
      {"--scale after --record FILE",
       {"--record", "r.txt", "--scale", "2", "a.map"},
       true,
       2,
       "a.map"},
      {"--scale after --play FILE and the level",
       {"--play", "r.txt", "a.map", "--scale", "3"},
       true,
       3,
       "a.map"},
      {"--scale before --record", {"--scale", "2", "--record", "r.txt"}, false, 0, ""},
  };
  for (const TRow& R : Rows) {
    TGameOptions O;
    const bool Taken = ParseGameArguments(R.Args, O);
    EXPECT_EQ(Taken, R.Taken) << R.Name;
    if (Taken && R.Taken) {
      EXPECT_EQ(O.Scale, R.Scale) << R.Name;
      EXPECT_EQ(O.Level, R.Level) << R.Name;
    }
  }
}

// ---- Where the pictures come from -------------------------------------------------

TEST(PicturesFolder, IsTheLevelsOwnWhenItHasADataFolderElseTheGames) {
  TTempDir Dir;
  // An empty picture is enough here: the choice depends on the folder being there, not on what its
  // files hold.
  Dir.Write("with/Data/Tree.bmp", "");
  Dir.Write("with/my.map", "");
  Dir.Write("without/my.map", "");
  Dir.Write("file/Data", ""); // a file named Data is no folder of pictures
  Dir.Write("file/my.map", "");
  // Joining an empty name to the path adds the separator at the end, so the folder is expected in
  // the same form as "/game/", ready to have a file name put after it.
  EXPECT_EQ(PicturesFolder(Dir / "with/my.map", "/game/"), (Dir.Path / "with" / "").string());
  EXPECT_EQ(PicturesFolder(Dir / "without/my.map", "/game/"), "/game/");
  EXPECT_EQ(PicturesFolder(Dir / "file/my.map", "/game/"), "/game/");
}

// ---- The watch on a file ----------------------------------------------------------

// Replaces File's bytes the way most editors and Tiled save: a new file
// beside it, renamed over it.
void RenameOver(const std::string& File, const std::string& Bytes) {
  const std::string New = File + ".new";
  // The stream is a temporary, closed at the end of this statement, so all the bytes are in the
  // new file before it is renamed.
  std::ofstream(New, std::ios::binary) << Bytes;
  // The name now belongs to another file than the one that was there when the watch began, so
  // following the old file alone would miss this save.
  fs::rename(New, File);
}

// Writes File's bytes in place: truncated, then written.
void WriteInPlace(const std::string& File, const std::string& Bytes) {
  std::ofstream(File, std::ios::binary | std::ios::trunc) << Bytes;
}

TEST(FileWatch, ReportsASaveOnceItHasSettledWhicheverWayTheFileIsWritten) {
  struct TRow {
    const char* Name;
    std::function<void(const TTempDir& Dir)> Change; // on Dir/"a/level.map"
    bool Save;
  };
  // The rows with Save false are changes that must not cause a reload. In the symbolic link row
  // the link in a/ stays as it is and only the folder of its target changes, so looking at the
  // level's own folder would not be enough.
  const TRow Rows[] = {
      {"written in place", [](const TTempDir& D) { WriteInPlace(D / "a/level.map", "2"); }, true},
      {"renamed over", [](const TTempDir& D) { RenameOver(D / "a/level.map", "2"); }, true},
      {"removed, then made again",
       [](const TTempDir& D) {
         fs::remove(D / "a/level.map");
         WriteInPlace(D / "a/level.map", "2");
       },
       true},
      {"written through the symbolic link it is",
       [](const TTempDir& D) { RenameOver(D / "b/target.map", "2"); }, true},
      {"another file of its folder written",
       [](const TTempDir& D) { WriteInPlace(D / "a/other.map", "2"); }, false},
      {"removed for good", [](const TTempDir& D) { fs::remove(D / "a/level.map"); }, false},
      {"only read", [](const TTempDir& D) { ReadFile(D / "a/level.map"); }, false},
  };
  for (const TRow& R : Rows) {
    TTempDir Dir;
    Dir.Write("a/other.map", "1");
    // The row's name chooses its setup. Renamed without the word "symbolic", the row would have no
    // folder b, and the rename in its change would throw.
    if (std::string(R.Name).find("symbolic") != std::string::npos) {
      Dir.Write("b/target.map", "1");
      fs::create_directories(Dir.Path / "a");
      fs::create_symlink(Dir / "b/target.map", Dir / "a/level.map");
    } else {
      Dir.Write("a/level.map", "1");
    }
    TFileWatch Watch(Dir / "a/level.map");
    ASSERT_TRUE(Watch.Watching()) << R.Name;
    // The files written before the watch was made must not count as a save.
    EXPECT_FALSE(Watch.Saved()) << R.Name << ": before the change";
    R.Change(Dir);
    // The braces are evaluated from left to right, so these are three looks in order with nothing
    // happening between them. A save gives false, true, false: the first look notices it, the
    // second finds the file quiet and reports it, the third has nothing new. For the other changes
    // all three are false.
    const bool Looks[] = {Watch.Saved(), Watch.Saved(), Watch.Saved()};
    EXPECT_FALSE(Looks[0]) << R.Name << ": the look that sees the change";
    EXPECT_EQ(Looks[1], R.Save) << R.Name << ": the look after it";
    EXPECT_FALSE(Looks[2]) << R.Name << ": a save is reported once";
  }
}

TEST(FileWatch, WaitsForASaveWrittenInStepsToEnd) {
  TTempDir Dir;
  const std::string File = Dir.Write("level.map", "1");
  TFileWatch Watch(File);
  std::ofstream Out(File, std::ios::binary | std::ios::trunc);
  // Each flush pushes the bytes out to the file, so the watch has a fresh write to notice at each
  // of the next two looks.
  Out << "16" << std::flush;
  EXPECT_FALSE(Watch.Saved());
  Out << "\n8\n" << std::flush;
  EXPECT_FALSE(Watch.Saved()) << "still being written";
  // Closing still counts as activity: the look right after it holds back, and only the next one,
  // with nothing new, reports the save. A reload before that could read half a level.
  Out.close();
  EXPECT_FALSE(Watch.Saved()) << "closed at this look";
  EXPECT_TRUE(Watch.Saved());
}

// ---- A level read anew -----------------------------------------------------------

// The text a test's level reader hands the game.
std::string LevelText;

void ReadLevelText(TMap& M) {
  // The span views LevelText's own bytes without copying them, so the text must not change while
  // the level is being read.
  LoadMapFromMemory(
      M, std::span(reinterpret_cast<const std::uint8_t*>(LevelText.data()), LevelText.size()));
}

TEST(ReloadLevel, KeepsTheScreenWhenTheNewLevelHasItAndStartsTheHeroAgain) {
  struct TRow {
    const char* Name;
    int ViewCol;    // the screen shown before the save
    int NewScreens; // the screens of the level saved
    int ViewAfter;
  };
  // The view is kept when its first column still exists in the new level. With two screens the
  // last column is 31, so a view at 16 stays, while one at 32 goes back to 0, not to the nearest
  // screen left.
  const TRow Rows[] = {
      {"first screen, level as long", 0, 2, 0},
      {"second screen, level as long", 16, 2, 16},
      {"third screen, level longer", 32, 4, 32},
      {"third screen, level now two screens", 32, 2, 0},
      {"second screen, level now one screen", 16, 1, 0},
  };
  for (const TRow& R : Rows) {
    fixture::StartGame();
    fixture::BuildMap(fixture::FlatLevel(3));
    Map.ViewCol = R.ViewCol;
    // Each value here and on the next line differs from its start-up value, so a variable that the
    // reload forgot would show in the comparison below.
    HeroX = 300, HeroY = 125, TargetX = 10, GoLeft = false, HeroDir = WalkLeftStrip, InAir = true;
    MarkX = 310, MarkY = 225;
    LevelText = GroundLevel(R.NewScreens);
    LevelReader = ReadLevelText;
    ReloadLevel();
    EXPECT_EQ(Map.LastCol, 16 * R.NewScreens - 1) << R.Name;
    EXPECT_EQ(Map.ViewCol, R.ViewAfter) << R.Name;
    EXPECT_EQ(Map.Blocks[0][7], 1) << R.Name << ": the level saved is played";
    // Gathered in one vector, so that a failure prints all eight values side by side.
    const std::vector<int> Got = {HeroX, HeroY, TargetX, GoLeft, HeroDir, InAir, MarkX, MarkY};
    const std::vector<int> Start = {0, 0, 0, true, WalkRightStrip, false, -25, -25};
    EXPECT_EQ(Got, Start) << R.Name << ": hero, walk and marker as at start-up";
  }
  // Map and the hero's variables are shared by all the tests, so the game is reset before the next
  // one runs.
  ResetGame();
}

TEST(ReloadLevel, ALevelThatCannotBeReadLeavesTheOnePlayedWhole) {
  fixture::StartGame();
  fixture::BuildMap(fixture::FlatLevel(2));
  Map.ViewCol = 16;
  HeroX = 300;
  // Taken before the failed reload, to compare the whole layer with afterwards.
  const TLayer Blocks = Map.Blocks;
  // The size lines are valid and the first picture value is not, so the reading fails when the new
  // level's size is already known. None of that may reach the level being played.
  LevelText = "16\n8\n\nabc\n";
  LevelReader = ReadLevelText;
  EXPECT_THROW(ReloadLevel(), EInOutError);
  EXPECT_EQ(Map.Blocks, Blocks);
  EXPECT_EQ(Map.ViewCol, 16);
  EXPECT_EQ(HeroX, 300) << "the hero plays on";
  ResetGame();
}

// ---- The whole way: a level named, played, saved -----------------------------------

// The game started as its program starts it with Level on the command line,
// on a headless window system whose error lines go to Errors.
class TNamedLevelGame {
public:
  // Follows the program's start in order: the application gets its window system, the level is
  // read, then the form is made, the watch is set and the application runs. A level that cannot be
  // read ends this early with Played false and no form. Run returns here without waiting for the
  // game to end; the tests then move time on with RunFor.
  TNamedLevelGame(const fs::path& WorkingFolder, const std::string& Level, std::ostream& Errors)
      : Here(WorkingFolder) {
    // Application, game and level are shared state, so what an earlier test left is cleared before
    // anything new is set up.
    Application.Reset();
    ResetGame();
    ResetLevelPlay();
    auto Backend = std::make_unique<THeadlessBackend>(Errors);
    // The plain pointer is taken before the backend is moved into Application, since Backend is
    // empty after that.
    Window = Backend.get();
    Application.Initialize(std::move(Backend));
    Played = PlayLevelFile(Level);
    if (!Played)
      return;
    Application.CreateForm(MainForm);
    WatchLevelFile();
    Played = Application.Run() == 0;
  }
  ~TNamedLevelGame() {
    // Runs before the members are destroyed, so the game is taken down first and the folder guards
    // Program and Here go after it, in that order.
    ResetLevelPlay();
    Application.Reset();
    ResetGame();
  }
  // Runs the game for Ms virtual milliseconds.
  void RunFor(int Ms) {
    const std::int64_t Until = Window->Now() + Ms;
    // Time is the backend's virtual clock, so no real waiting is needed. The loop also ends when
    // Tick returns 0 or less, which keeps it from spinning for ever on a clock that no longer
    // moves.
    while (Window->Now() < Until && Window->Tick() > 0) {
    }
  }

  // Declared first, so the working folder is set before the constructor's body hands over Level,
  // which the tests give relative to it.
  TChangeDir Here;
  TProgramFolder Program{TILEWALK_OUT}; // the game's own pictures
  // Not owned: Application holds the backend, and this must not be used after Application.Reset().
  THeadlessBackend* Window = nullptr;
  bool Played = false;
};

// A watch look comes every 100 ms and a save is taken one look after its
// last write: this is time enough for either.
constexpr int SaveTime = 250;

TEST(NamedLevel, IsPlayedFromAnotherFolderWithTheGamesPicturesAndReloadedOnEachSave) {
  TTempDir Dir;
  const std::string Level = Dir.Write("levels/my.map", GroundLevel(2));
  std::ostringstream Errors;
  // The level is named relative to the working folder, yet the watch must still find it after the
  // start has moved to the game's folder, as checked below.
  TNamedLevelGame Game(Dir.Path, "levels/my.map", Errors);
  ASSERT_TRUE(Game.Played) << Errors.str();
  EXPECT_EQ(Map.LastCol, 31);
  EXPECT_TRUE(TileSet[0].Pic) << "the game's own tree";
  EXPECT_TRUE(fs::equivalent(fs::current_path(), TILEWALK_OUT))
      << "the pictures are read from the game's folder, not " << fs::current_path();

  Map.ViewCol = 16; // as if walked to the second screen
  // A run without a save first, so that the changes seen later can only come from the saves.
  Game.RunFor(SaveTime);
  EXPECT_EQ(Map.LastCol, 31) << "no save, no reload";
  EXPECT_EQ(Map.ViewCol, 16);

  RenameOver(Level, GroundLevel(3));
  Game.RunFor(SaveTime);
  EXPECT_EQ(Map.LastCol, 47) << "the save was played";
  EXPECT_EQ(Map.ViewCol, 16) << "on the same screen";
  EXPECT_EQ(Errors.str(), "");

  // A broken save shows its error each time, and the last good level plays on.
  for (int Try = 1; Try <= 2; ++Try) {
    // The second try writes the very same bytes again and must still give its error: a save is
    // noticed by the writing, not by a difference in content. Errors is never emptied, so the
    // message is expected twice by then.
    WriteInPlace(Level, "48\n8\n\nabc\n");
    Game.RunFor(SaveTime);
    EXPECT_EQ(Errors.str(), Try == 1 ? "error Invalid numeric input\n"
                                     : "error Invalid numeric input\n"
                                       "error Invalid numeric input\n")
        << "try " << Try;
    // The header asked for 48 columns, which the level being played has as well, so the solid cell
    // checked next is what shows that the old blocks are still there.
    EXPECT_EQ(Map.LastCol, 47);
    EXPECT_EQ(Map.Blocks[47][7], 1);
  }

  // One screen ends at column 15, so the view at 16 no longer fits and goes back to 0.
  WriteInPlace(Level, GroundLevel(1));
  Game.RunFor(SaveTime);
  EXPECT_EQ(Map.LastCol, 15) << "a good save after a broken one";
  EXPECT_EQ(Map.ViewCol, 0) << "the screen it was on is gone";
}

TEST(NamedLevel, ATiledMapIsPlayedWithTheDataFolderBesideIt) {
  TTempDir Dir;
  TMap M;
  const std::string Ground = GroundLevel(1);
  LoadMapFromMemory(M,
                    std::span(reinterpret_cast<const std::uint8_t*>(Ground.data()), Ground.size()));
  // A tree in the air at column 3, row 2 sets the pictures apart from plain ground, so the
  // comparison below shows that the map came through the Tiled file intact.
  M.Pics[3][2] = 0;
  fs::create_directories(Dir.Path / "levels/Data");
  WriteTiledMap(M, Dir / "levels/my.tmx");
  // A layer the game does not read, for the reader's note on it.
  std::string Tmx = ReadFile(Dir / "levels/my.tmx");
  // Put in just before the last closing tag, so the new layer is a direct child of the map.
  Tmx.insert(Tmx.rfind("</map>"), "<objectgroup id=\"9\" name=\"notes\"/>\n");
  Dir.Write("levels/my.tmx", Tmx);
  // Its own tree: a 4 x 2 picture, so it cannot be the game's.
  Dir.Write("levels/Data/Tree.bmp", Bmp24(Filled(4, 2, RGBColor(0, 200, 0))));
  std::ostringstream Errors;
  // The capture must start before the game is made, because the note is written while its
  // constructor reads the level. It ends before the first ASSERT, which could leave the test with
  // the capture still on.
  testing::internal::CaptureStderr();
  TNamedLevelGame Game(Dir.Path / "levels", "my.tmx", Errors);
  const std::string Stderr = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(Game.Played) << Errors.str();
  // The note names the level by its full path, although the game was given only "my.tmx".
  const std::string Note = Application.Title + ": " + (Dir / "levels/my.tmx") + ": warning: ";
  EXPECT_EQ(Stderr.substr(0, Note.size()), Note) << Stderr;
  EXPECT_NE(Stderr.find("notes"), std::string::npos) << Stderr;
  EXPECT_EQ(Map.Pics, M.Pics);
  EXPECT_EQ(Map.Blocks, M.Blocks);
  // An ASSERT, since the next line goes through the picture.
  ASSERT_TRUE(TileSet[0].Pic);
  EXPECT_EQ(TileSet[0].Pic->Width(), 4) << "the tree beside the level";
  // The folder beside the level holds a tree and nothing else. Once it is chosen, the game's own
  // folder does not fill the gaps.
  EXPECT_FALSE(TileSet[1].Pic) << "missing beside the level: none";
}

TEST(NamedLevel, ThatCannotBeReadStopsTheStartWithItsErrorNamingItsFullPath) {
  TTempDir Dir;
  // The folder must exist for "sub/.." to lead back to the working folder, so that the missing
  // file is the only thing wrong.
  fs::create_directories(Dir.Path / "sub");
  std::ostringstream Errors;
  TNamedLevelGame Game(Dir.Path, "sub/../missing.tmj", Errors);
  EXPECT_FALSE(Game.Played);
  EXPECT_TRUE(Application.StartFailed);
  // The path is expected in full and with "sub/.." resolved, not as it was typed.
  EXPECT_NE(Errors.str().find("error Cannot open file \"" + (Dir / "missing.tmj") + "\""),
            std::string::npos)
      << Errors.str();
}

} // namespace
