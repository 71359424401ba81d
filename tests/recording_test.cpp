// SPDX-License-Identifier: Zlib
// Recording real play and playing it back: the digest that names the level,
// the script lines a recording is written in, the writer's runs and flushes,
// a session recorded on the headless backend replayed by tilewalk-replay
// frame for frame, the player showing the same frames, and tilewalk's
// --record and --play command line (on SDL's offscreen driver: no display).
#include "app/command_line.h"
#include "app/frame_line.h"
#include "app/recording.h"
#include "app/replay_script.h"
#include "app/sha256.h"
#include "app/version.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "tests/script_events.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

// ---- The level's digest ---------------------------------------------------------

TEST(Sha256, KnownDigestsWhateverTheChunks) {
  // SHA-256 pads a message with at least nine bytes, one marker and eight of length, to a multiple
  // of 64. So 55 bytes fill one block exactly (55 + 9 = 64), 56 spill into a second, and 64 need a
  // second block that holds nothing but padding.
  struct TCase {
    const char* Name;
    std::string Message;
    const char* Digest;
  } Cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks of text", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"55 bytes: the length fits the block", std::string(55, 'a'),
       "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {"56 bytes: the length needs a block more", std::string(56, 'a'),
       "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {"one whole block", std::string(64, 'a'),
       "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {"a million bytes", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const TCase& C : Cases) {
    const auto* Bytes = reinterpret_cast<const std::uint8_t*>(C.Message.data());
    // The first size hands over every message here in one piece, the second byte by byte. Since 7
    // does not divide 64, the tenth chunk straddles a block's end (bytes 63 to 69), so the hash
    // has to carry a part block between updates.
    for (std::size_t Chunk : {std::size_t(1000000), std::size_t(1), std::size_t(7)}) {
      SCOPED_TRACE(std::string(C.Name) + ", in chunks of " + std::to_string(Chunk));
      TSha256 H;
      // The empty message never enters this loop, so its digest is that of a hash that got no
      // update at all. The min shortens the last chunk: 55 bytes in sevens end with 6 bytes at
      // offset 49.
      for (std::size_t I = 0; I < C.Message.size(); I += Chunk)
        H.Update(std::span(Bytes + I, std::min(Chunk, C.Message.size() - I)));
      EXPECT_EQ(H.HexDigest(), C.Digest);
    }
  }
}

TEST(Sha256, OfAFileIsUnknownUnlessItIsARegularFile) {
  TTempDir Dir;
  EXPECT_EQ(FileSha256(Dir.Write("level", "abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(FileSha256(Dir / "missing"), "unknown");
  EXPECT_EQ(FileSha256(Dir.Path.string()), "unknown") << "a folder";
  // A pipe is not read: the game reads its level from it after.
  ASSERT_EQ(::mkfifo((Dir / "pipe").c_str(), 0600), 0);
  // Nothing holds the other end of the pipe, so a plain blocking open for reading would wait here
  // for ever: a regression shows as a hang, not as a wrong digest.
  EXPECT_EQ(FileSha256(Dir / "pipe"), "unknown");
}

// ---- Script lines -----------------------------------------------------------------

TEST(ScriptLine, APressCarriesItsDoubleAndKeysInAnyOrder) {
  struct TCase {
    const char* Line;
    TPressKeys Keys;
  } Cases[] = {
      {"press left 1 2", {}},
      {"press left 1 2 double", {.Double = true}},
      {"press left 1 2 shift", {.Shift = true}},
      {"press left 1 2 alt ctrl", {.Ctrl = true, .Alt = true}},
      {"press left 1 2 alt shift double ctrl", {true, true, true, true}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Line);
    TScriptCommand Got = ParseScriptLine(C.Line, 800, 600);
    EXPECT_EQ(Got.Kind, TScriptCommand::Press);
    // Both sides go through PressShift, so what is compared is the shift state a handler would
    // get, whatever the order of the words in the line.
    EXPECT_EQ(PressShift(Got.Button, Got.Keys), PressShift(mbLeft, C.Keys));
  }
  // In turn: a key named twice, double named twice, a word that is no key, and a key standing
  // where Y belongs.
  for (const char* Bad : {"press left 1 2 shift shift", "press left 1 2 double double",
                          "press left 1 2 meta", "press left 1 shift"}) {
    SCOPED_TRACE(Bad);
    EXPECT_THROW(ParseScriptLine(Bad, 800, 600), TScriptError);
  }
}

TEST(ScriptLine, EveryPressLineReadsBackAsThePress) {
  // Three buttons with sixteen sets of flags make 48 lines, each written by AppendPressLine and
  // read back by ParseScriptLine, so a change to one side of the format fails here.
  for (TMouseButton B : {mbLeft, mbRight, mbMiddle})
    for (int Bits = 0; Bits < 16; ++Bits) {
      // The bits follow the order of the fields: 1 is Double, 2 Shift, 4 Ctrl, 8 Alt. Bits = 5
      // therefore gives a double press with Ctrl held.
      const TPressKeys Keys{(Bits & 1) != 0, (Bits & 2) != 0, (Bits & 4) != 0, (Bits & 8) != 0};
      std::string Line;
      // 799, 0 is the top right corner pixel, the largest X and the smallest Y that an 800 x 600
      // window takes.
      AppendPressLine(Line, B, 799, 0, Keys);
      SCOPED_TRACE(Line);
      TScriptCommand Got = ParseScriptLine(Line, 800, 600);
      EXPECT_EQ(Got.Kind, TScriptCommand::Press);
      EXPECT_EQ(Got.Button, B);
      EXPECT_EQ(Got.X, 799);
      EXPECT_EQ(Got.Y, 0);
      EXPECT_EQ(PressShift(Got.Button, Got.Keys), PressShift(B, Keys));
    }
}

// ---- The writer ---------------------------------------------------------------------

std::int64_t FakeMs = 0;
// Time stands still unless a test changes FakeMs, so the half-second rule is tested without
// waiting. The value outlives a test, so each one that makes a writer sets it first.
std::int64_t FakeClock() {
  return FakeMs;
}

TEST(RecordWriter, WritesRunsAndWholeLinesEveryHalfSecondAndAtTheClose) {
  TTempDir Dir;
  const std::string File = Dir / "rec";
  FakeMs = 1000;
  TRecordWriter W(CreateForWriting(File), FakeClock);
  W.Text("# header\n");
  // An explicit flush does not wait for the half second: the header is in the file while the clock
  // still reads 1000.
  ASSERT_TRUE(W.Flush());
  EXPECT_EQ(ReadFile(File), "# header\n");
  W.Tick();
  W.Tick();
  // A different event ends the run under way: the two ticks before become "tick 2", and the paints
  // after the press start a run of their own.
  W.Press(mbRight, 400, 300, {.Double = true});
  W.Paint();
  W.Paint();
  W.Tick();
  FakeMs += 499;
  W.Tick();
  EXPECT_EQ(ReadFile(File), "# header\n") << "nothing is written before half a second";
  // The clock goes from 1499 to 1500, exactly 500 ms after the flush, and that is enough: the
  // limit is inclusive. The tick that notices it is itself written, as the third of "tick 3".
  FakeMs += 1;
  W.Tick();
  // The run under way is cut where the writing falls, so no tick waits.
  EXPECT_EQ(ReadFile(File), "# header\ntick 2\npress right 400 300 double\npaint 2\ntick 3\n");
  // No time has passed since the last write, so this tick stays in memory until Close writes it.
  // It becomes "tick 1" on a line of its own, since the "tick 3" before it is already in the file.
  W.Tick();
  W.Close();
  EXPECT_EQ(ReadFile(File),
            "# header\ntick 2\npress right 400 300 double\npaint 2\ntick 3\ntick 1\nclose\n");
  EXPECT_EQ(W.Error(), 0);
}

TEST(RecordWriter, AFailedWriteIsKeptAndSaid) {
  FakeMs = 0;
  // On Linux /dev/full can be opened for writing, but every write to it fails with ENOSPC. The
  // failure therefore comes at the flush and not at the open.
  TRecordWriter W(::open("/dev/full", O_WRONLY | O_CLOEXEC), FakeClock);
  W.Tick();
  EXPECT_FALSE(W.Flush());
  EXPECT_EQ(W.Error(), ENOSPC);
  W.Tick();
  EXPECT_FALSE(W.Flush()) << "a writer that failed stays failed";
}

// ---- A headless session, recorded, replayed and played -------------------------

// The game on the headless backend over the bundled level, its handlers
// rewired by Wire between CreateForm and Run (the order the program uses).
template <class F>
THeadlessBackend* StartWired(std::ostream& Errors, F&& Wire) {
  // The application and the game's state are global and outlast a test, so both are reset before a
  // new game starts. Otherwise the hero would begin where the last game left him and the frames
  // would differ.
  Application.Reset();
  ResetGame();
  auto Backend = std::make_unique<THeadlessBackend>(Errors);
  // Taken before the move leaves Backend empty. Run returns at once on this backend, and the
  // caller then drives the game through this pointer, until EndGame.
  THeadlessBackend* Window = Backend.get();
  Application.Initialize(std::move(Backend));
  Application.CreateForm(MainForm);
  Wire(*MainForm);
  EXPECT_EQ(Application.Run(), 0);
  return Window;
}

void EndGame() {
  Application.Reset();
  ResetGame();
}

// Events with keys held now and then, on top of RandomScript's.
std::vector<TEvent> Session(unsigned Seed) {
  std::vector<TEvent> Events = RandomScript(Seed, 600);
  // The walkthrough's first press sends the hero across the screen.
  Events.insert(Events.begin(), TEvent{TEvent::Press, mbLeft, 790, 400, false});
  return Events;
}

// Runs tilewalk-replay on the bundled level with Script; its standard output.
std::string Replayed(const std::string& Script, const TTempDir& Dir) {
  // The script's path is put between single quotes for the shell, so it must not hold a single
  // quote itself.
  TCommandRun R = RunCommand(
      "'" TILEWALK_OUT "/tilewalk-replay' --dir '" TILEWALK_OUT "' '" + Script + "'", Dir);
  EXPECT_EQ(R.Status, 0) << R.Err;
  EXPECT_EQ(R.Err, "");
  return R.Out;
}

// Members are initialised in the order they are declared: Dir has to stand before File, which is
// built from it. In makes the bundled folder the current one, which is why the tests can name the
// level as plain "MainMap.map".
class RecordedSession : public ::testing::Test {
protected:
  // Plays Events on a recorded headless game, closes it, and gives the
  // frame lines the window showed.
  std::string Record(const std::vector<TEvent>& Events) {
    std::string Why;
    // The recording is opened before the game is wired to it, and RecordEvents is attached before
    // Run, so no event can come before there is a file to take it.
    EXPECT_TRUE(StartRecording(File, "MainMap.map", Why)) << Why;
    std::ostringstream Errors;
    THeadlessBackend* Window = StartWired(Errors, [](TForm& F) { RecordEvents(F); });
    std::string Shown, Line;
    std::int64_t Frame = 0;
    // Adds one numbered line for each frame that ran. MakeFrameLine is given only the number and
    // takes the rest from the game's current state, so this must be called right after the event,
    // before the next one changes that state.
    auto Note = [&](int Frames) {
      for (int I = 0; I < Frames; ++I) {
        MakeFrameLine(++Frame, Line);
        Shown += Line;
      }
    };
    // tilewalk-replay prints frame 1 before it carries out any command, so this list has to start
    // with that frame as well.
    Note(1); // the first paint
    // Counts the presses, and its low three bits choose the keys: press 5 (binary 101) holds Shift
    // and Alt, press 7 all three, press 8 none. Braced initialisers are evaluated from left to
    // right, so the increment in .Shift is done before .Ctrl and .Alt read the count.
    int Keys = 0;
    for (const TEvent& E : Events) {
      // Tick tells how many frames it ran, Paint only whether it painted. A press adds no line,
      // for its effect is seen in the next frame.
      if (E.Kind == TEvent::Tick)
        Note(Window->Tick());
      else if (E.Kind == TEvent::Paint)
        Note(Window->Paint() ? 1 : 0);
      else // every key held with some press, each the way the window says it
        Window->Press(PressEvent(E.Button, E.X, E.Y,
                                 {.Double = E.Double,
                                  .Shift = (++Keys & 1) != 0,
                                  .Ctrl = (Keys & 2) != 0,
                                  .Alt = (Keys & 4) != 0}));
    }
    // Closing the window comes first so that the recording ends with its "close" line. Finishing
    // it comes before the return because the callers read the file straight away.
    Window->Close();
    EXPECT_TRUE(FinishRecording());
    EXPECT_EQ(Errors.str(), "");
    EndGame();
    return Shown;
  }

  TTempDir Dir;
  const std::string File = Dir / "session.replay";
  TChangeDir In{TILEWALK_OUT};
  TProgramFolder Program{TILEWALK_OUT};
};

TEST_F(RecordedSession, ReplaysToTheSameFramesInTheSameOrder) {
  for (unsigned Seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    const std::string Shown = Record(Session(Seed));
    const std::string Text = ReadFile(File);
    // rfind from position 0 can only match at the very start, so this is a test of the prefix.
    // Each seed records to the same file, so it also shows that a new recording replaces the old
    // one and is not appended to it.
    EXPECT_EQ(Text.rfind("# recorded by tilewalk " TILEWALK_VERSION "\n# level \"" TILEWALK_OUT
                         "/MainMap.map\"\n# level sha256 " +
                             FileSha256("MainMap.map") + "\n",
                         0),
              0u)
        << Text;
    EXPECT_TRUE(Text.ends_with("\nclose\n")) << Text;
    // This needs a seventh press in the session, the first with all three keys held.
    EXPECT_NE(Text.find(" shift ctrl alt\n"), std::string::npos) << "keys are written";
    EXPECT_EQ(Replayed(File, Dir), Shown);
  }
}

TEST_F(RecordedSession, PlaysToTheSameFramesIgnoringTheWindowsOwnPresses) {
  const std::string Shown = Record(Session(4));
  std::string Why;
  // The script is loaded before the game starts, since PlayOnForm, called while the form is being
  // wired, is not given it. The window's size is passed to bound the presses.
  ASSERT_TRUE(LoadPlayback(File, "MainMap.map", WindowWidth, WindowHeight, Why)) << Why;
  std::FILE* Lines = std::tmpfile();
  ASSERT_TRUE(Lines);
  std::ostringstream Errors;
  THeadlessBackend* Window = StartWired(Errors, [&](TForm& F) { PlayOnForm(F, Lines); });
  int Ticks = 0;
  // The playback closes the form when the script is over, and Form() is then null. There is no
  // other way out of the loop but a failed assertion.
  while (Window->Form()) {
    // A press of the player's own moves nothing; a repaint of the window
    // shows the last frame again without running one.
    const int MarkWas = MarkX, HeroWas = HeroX;
    // A copy, because the repaint below may draw on the same surface.
    std::vector<std::uint32_t> Before(MainForm->Surface.Pixels().begin(),
                                      MainForm->Surface.Pixels().end());
    // If this press got through, MarkX would become 123.
    Window->Press(mbLeft, 123, 321, false);
    Window->Paint();
    ASSERT_EQ(MarkX, MarkWas);
    ASSERT_EQ(HeroX, HeroWas);
    ASSERT_TRUE(std::equal(Before.begin(), Before.end(), MainForm->Surface.Pixels().begin()))
        << "after tick " << Ticks;
    // Recorded ticks and paints alike are played one frame per tick of the window, so only this
    // call may move the script on.
    Window->Tick();
    ++Ticks;
  }
  EndGame();
  // The stream was written to until now, and C asks for a repositioning before it is read.
  std::rewind(Lines);
  std::string Played;
  // C is an int so that EOF stays distinct from every byte value.
  for (int C; (C = std::fgetc(Lines)) != EOF;)
    Played += char(C);
  std::fclose(Lines);
  // The repaints made in the loop must add no lines of their own, or this would differ.
  EXPECT_EQ(Played, Shown);
  // One tick a frame after the first paint, and one that finds the end.
  EXPECT_EQ(Ticks, std::count(Shown.begin(), Shown.end(), '\n'));
  EXPECT_EQ(Errors.str(), "");
}

// ---- tilewalk --record and --play ------------------------------------------------

class CommandLine : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test's body from running.
    if (!FileExists(TILEWALK_OUT "/tilewalk"))
      GTEST_SKIP() << "no desktop game in this build";
  }
  // tilewalk with Args in the bundled data's folder, on SDL's offscreen
  // driver, with no display.
  TCommandRun Game(const std::string& Args) {
    // Args goes to the shell as it is, so that it can hold several words; callers quote the paths
    // in it. The time limit turns a game that never ends into a failed status.
    return RunCommand("cd '" TILEWALK_OUT "' && XDG_RUNTIME_DIR='" + Dir.Path.string() +
                          "' DISPLAY= SDL_VIDEODRIVER=offscreen timeout 60 ./tilewalk " + Args,
                      Dir);
  }
  TTempDir Dir;
};

TEST_F(CommandLine, ARecordingThatCannotBeMadeOrReadIsRefusedBeforeTheWindow) {
  Dir.Write("folder/x", "");
  const std::string Mine = Dir.Write("mine.map", GroundLevel());
  Dir.Write("bad.replay", "tick 2\njump\n");
  // One byte more than the longest line allowed, 4096.
  Dir.Write("long.replay", "tick\n" + std::string(4097, '#') + "\n");
  const std::string D = Dir.Path.string();
  struct TCase {
    const char* Name;
    std::string Args;
    std::string Err; // the whole of standard error
  } Cases[] = {
      {"a file in a missing folder", "--record '" + D + "/no/such'",
       "tilewalk: cannot create \"" + D + "/no/such\": No such file or directory\n"},
      {"a folder", "--record '" + D + "/folder'",
       "tilewalk: cannot create \"" + D + "/folder\": Is a directory\n"},
      {"a full disk", "--record /dev/full",
       "tilewalk: cannot write \"/dev/full\": No space left on device\n"},
      {"the level itself", "--record MainMap.map",
       "tilewalk: will not record over the level \"MainMap.map\"\n"},
      {"a level of its own named twice", "--record '" + D + "/mine.map' '" + D + "/mine.map'",
       "tilewalk: will not record over the level \"" + D + "/mine.map\"\n"},
      {"no file", "--record", GameUsage},
      {"a word too many", "--play a b c", GameUsage},
      {"a missing recording", "--play '" + D + "/none'",
       "tilewalk: Cannot open file \"" + D + "/none\". No such file or directory\n"},
      {"a malformed line", "--play '" + D + "/bad.replay'",
       "tilewalk: \"" + D + "/bad.replay\": line 2: unknown command \"jump\"\n"},
      {"a line too long", "--play '" + D + "/long.replay'",
       "tilewalk: \"" + D + "/long.replay\": line 2: longer than 4096 bytes\n"},
  };
  // An exact standard error and an empty standard output show that the game stopped at its
  // message, before it printed any frame line.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCommandRun R = Game(C.Args);
    EXPECT_EQ(R.Status, 2);
    EXPECT_EQ(R.Err, C.Err);
    EXPECT_EQ(R.Out, "");
  }
  // The message alone would not prove this: opening the file for writing before comparing the
  // names would already have emptied it.
  EXPECT_EQ(ReadFile(Mine), GroundLevel()) << "the level was written over";
  EXPECT_EQ(FileSha256(TILEWALK_OUT "/MainMap.map"), FileSha256(TILEWALK_DATA_SRC "/MainMap.map"))
      << "the bundled level was written over";
}

TEST_F(CommandLine, PlayWarnsOfAnotherVersionOrLevelAndPlaysOn) {
  // The file has the same name as the bundled level, so only the digest can tell the two apart.
  const std::string Level = Dir.Write("other/MainMap.map", GroundLevel());
  const std::string Ours = "# level sha256 " + FileSha256(TILEWALK_OUT "/MainMap.map") + "\n";
  const std::string Other = "# level sha256 " + FileSha256(Level) + "\n";
  const std::string Version = "# recorded by tilewalk " TILEWALK_VERSION "\n";
  struct TCase {
    const char* Name;
    std::string Header;
    std::string Err;
  } Cases[] = {
      {"this version, this level", Version + Ours, ""},
      {"no header", "", ""},
      {"another version", "# recorded by tilewalk 0.0.1\n" + Ours,
       "tilewalk: warning: \"REC\" was recorded by tilewalk 0.0.1, this is " TILEWALK_VERSION
       "; playing on\n"},
      {"another level", Version + Other,
       "tilewalk: warning: \"REC\" was recorded on another level than \"" TILEWALK_OUT
       "/MainMap.map\"; playing on\n"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // With the first paint this makes 1 + 2 + 1 = 4 frames. There is no "close": the end of the
    // script also ends the game with status 0.
    const std::string Rec = Dir.Write("rec", C.Header + "tick 2\npress left 5 5\ntick\n");
    TCommandRun R = Game("--play '" + Rec + "'");
    EXPECT_EQ(R.Status, 0);
    std::string Err = C.Err;
    // REC stands for the recording's path in the table. The cases that expect no warning do not
    // hold it and are left as they are.
    if (std::size_t At = Err.find("REC"); At != std::string::npos)
      Err.replace(At, 3, Rec);
    EXPECT_EQ(R.Err, Err);
    // Also holds for the recording from another level: after the warning, its script runs on the
    // bundled one.
    EXPECT_EQ(R.Out, Replayed(Rec, Dir));
  }
}

TEST_F(CommandLine, RecordWithALevelNamesItAndPlaysIt) {
  const std::string Level = Dir.Write("mine/MainMap.map", GroundLevel());
  const std::string Rec = Dir / "rec";
  TCommandRun R =
      RunCommand("cd '" TILEWALK_OUT "' && { XDG_RUNTIME_DIR='" + Dir.Path.string() +
                     "' DISPLAY= SDL_VIDEODRIVER=offscreen timeout 60 ./tilewalk --record '" + Rec +
                     "' '" + Level + "' & pid=$!; sleep 3; kill -TERM $pid; wait $pid; }",
                 Dir);
  // wait gives the status of the game that got SIGTERM. Dying of the signal would give 143 (128 +
  // 15), so 0 means that it shut down in the normal way.
  EXPECT_EQ(R.Status, 0) << R.Err;
  const std::string Text = ReadFile(Rec);
  // The first command follows the header directly and is a tick: the first paint is not written,
  // since a replay makes it unasked.
  EXPECT_EQ(Text.rfind("# recorded by tilewalk " TILEWALK_VERSION "\n# level \"" + Level +
                           "\"\n# level sha256 " + FileSha256(Level) + "\ntick ",
                       0),
            0u)
      << Text;
  EXPECT_TRUE(Text.ends_with("\nclose\n")) << "a signal ends it properly: " << Text;
  // The level it names, in a folder with the pictures, replays: the hero
  // stands on its ground.
  TCommandRun Replay = RunCommand("cp -r '" TILEWALK_OUT "/Data' '" + Dir / "mine" +
                                      "' && '" TILEWALK_OUT "/tilewalk-replay' --dir '" +
                                      Dir / "mine" + "' '" + Rec + "'",
                                  Dir);
  EXPECT_EQ(Replay.Status, 0) << Replay.Err;
  // Takes the last frame line, when the hero has had the whole recording to land. Without any
  // frame line rfind gives npos and substr throws.
  const std::string Last = Replay.Out.substr(Replay.Out.rfind("frame "));
  EXPECT_NE(Last.find(" HeroY=325 "), std::string::npos) << Last;
  EXPECT_NE(Last.find(" InAir=0 "), std::string::npos) << Last;

  // Played on that level, it shows the replay's frames without a word; on
  // the bundled one, it says it was recorded on another.
  const std::string Short = Dir.Write("short", Text.substr(0, Text.find("tick ")) + "tick 3\n");
  // Short keeps the real header, digest included, but has "tick 3" for a body, so that the
  // playback is four frames long however much was recorded.
  TCommandRun OnIt = Game("--play '" + Short + "' '" + Level + "'");
  EXPECT_EQ(OnIt.Status, 0);
  EXPECT_EQ(OnIt.Err, "");
  EXPECT_EQ(OnIt.Out, RunCommand("'" TILEWALK_OUT "/tilewalk-replay' --dir '" + Dir / "mine" +
                                     "' '" + Short + "'",
                                 Dir)
                          .Out);
  // With no level named the game loads the bundled one, whose digest is not the one in the header.
  TCommandRun Elsewhere = Game("--play '" + Short + "'");
  EXPECT_EQ(Elsewhere.Status, 0);
  EXPECT_EQ(Elsewhere.Err, "tilewalk: warning: \"" + Short +
                               "\" was recorded on another level than \"" TILEWALK_OUT
                               "/MainMap.map\"; playing on\n");
}

} // namespace
