// SPDX-License-Identifier: Zlib
// Golden replays: the whole game run by tilewalk-replay on a small level and
// hero strips written here, its frame lines compared with stored ones.
#include "tests/command_lines.h"
#include "tests/game_fixture.h"

#include <cstdio>
#include <map>

namespace {

// Plays scripted games in the replay program as a child process and checks chosen frames of its
// text output against stored lines. For each golden, WriteGame fills a fresh folder, RunReplay
// plays the script there and files the output under its frame numbers, and the test compares exit
// status, line count and the stored frames. The level and strips must be on disk before the
// program starts. The folder goes away with its golden, so no run meets the files of another.
const std::string Replay = std::string(TILEWALK_OUT) + "/tilewalk-replay" + ProgramSuffix;

// Writes the level and the four hero strips, LastFrame + 1 frames of 25 x 25.
void WriteGame(const TTempDir& Folder) {
  Folder.Write("MainMap.map", GroundLevel(2));
  // Slot 0 gets no file here. S also serves as the blue part of the painted colour, so the strips
  // of different slots differ in their pixels.
  for (std::size_t S = 1; S < StripSlots.size(); ++S) {
    const int W = HeroSize * (StripSlots[S].LastFrame + 1);
    std::vector<std::uint32_t> P = fixture::Solid(W, HeroSize, RGBColor(255, 0, 255));
    fixture::Paint(P, W, 5, 5, W - 5, 20, RGBColor(0, 0, std::uint8_t(S)));
    Folder.Write(StripSlots[S].FileName, Bmp24(W, HeroSize, P));
  }
}

struct TRun {
  int Status = -1;
  // The text keeps its "frame N " prefix. If a number were printed twice, the later line would
  // replace the earlier one.
  std::map<int, std::string> Frames; // frame lines by frame number
  int Lines = 0;
};

// Runs Script in the scratch folder and collects the frame lines.
TRun RunReplay(const TTempDir& Folder, const std::string& Script) {
  const std::string ScriptFile = Folder.Write("script.txt", Script);
  const std::string Command = ShellLine({Replay, "--dir", Folder.Path.string(), ScriptFile});
  TRun R;
  R.Status = ForEachOutputLine(Command, [&](const std::string& L) {
    // Counted before the line is parsed, so a line that is no frame line raises the count too and
    // makes the comparison with the golden's number fail.
    ++R.Lines;
    int N = 0;
    // sscanf gives 1 only when the literal word matched and a number was read; other lines stay
    // out of the map.
    if (std::sscanf(L.c_str(), "frame %d ", &N) == 1)
      R.Frames[N] = L;
  });
  return R;
}

struct TGolden {
  const char* Name;
  std::string Script;
  // One more than the ticks of the script, because presses add no line: 66 + 50 + 3 + 2 ticks give
  // 122.
  int Lines; // frame lines in all
  std::vector<std::pair<int, std::string>> Want;
};

// The numbers follow from the step sizes. Falling is 5 a step, so frame 65 is at 65 * 5 = 325, and
// InAir drops one step later. Walking is 2 a step: the walk begins after frame 67, so frame 443 is
// at (443 - 67) * 2 = 752, and frame 444 starts again at 2 with ViewCol 16. In the turning case
// Sprite trails HeroDir by one frame: frame 118 has direction 1 but still shows slot 3.
const TGolden Goldens[] = {
    {"start-up: the hero falls from Y 0 and lands in the 66th step",
     "tick 66\n",
     67,
     {
         {1, "HeroX=0 HeroY=5 HeroDir=3 Sprite=3:0 ViewCol=0 InAir=1 TargetX=0 GoLeft=1 "
             "MarkX=-25 MarkY=-25"},
         {2, "HeroX=0 HeroY=10 HeroDir=3 Sprite=3:1 ViewCol=0 InAir=1 TargetX=0 GoLeft=1 "
             "MarkX=-25 MarkY=-25"},
         {10, "HeroX=0 HeroY=50 HeroDir=3 Sprite=3:9 ViewCol=0 InAir=1 TargetX=0 GoLeft=1 "
              "MarkX=-25 MarkY=-25"},
         {11, "HeroX=0 HeroY=55 HeroDir=3 Sprite=3:1 ViewCol=0 InAir=1 TargetX=0 GoLeft=1 "
              "MarkX=-25 MarkY=-25"},
         {65, "HeroX=0 HeroY=325 HeroDir=3 Sprite=3:1 ViewCol=0 InAir=1 TargetX=0 GoLeft=1 "
              "MarkX=-25 MarkY=-25"},
         {66, "HeroX=0 HeroY=325 HeroDir=3 Sprite=3:2 ViewCol=0 InAir=0 TargetX=0 GoLeft=1 "
              "MarkX=-25 MarkY=-25"},
         {67, "HeroX=0 HeroY=325 HeroDir=3 Sprite=3:3 ViewCol=0 InAir=0 TargetX=0 GoLeft=1 "
              "MarkX=-25 MarkY=-25"},
     }},
    {"a walk right advances the view once and stops at 760 on the last screen",
     "tick 66\npress left 760 150\ntick 800\n",
     867,
     {
         {68, "HeroX=2 HeroY=325 HeroDir=3 Sprite=3:4 ViewCol=0 InAir=0 TargetX=760 GoLeft=0 "
              "MarkX=760 MarkY=150"},
         {443, "HeroX=752 HeroY=325 HeroDir=3 Sprite=3:1 ViewCol=0 InAir=0 TargetX=760 "
               "GoLeft=0 MarkX=760 MarkY=150"},
         {444, "HeroX=2 HeroY=325 HeroDir=3 Sprite=3:2 ViewCol=16 InAir=0 TargetX=760 GoLeft=0 "
               "MarkX=760 MarkY=150"},
         {822, "HeroX=758 HeroY=325 HeroDir=3 Sprite=3:2 ViewCol=16 InAir=0 TargetX=760 "
               "GoLeft=0 MarkX=760 MarkY=150"},
         {823, "HeroX=760 HeroY=325 HeroDir=3 Sprite=3:3 ViewCol=16 InAir=0 TargetX=760 "
               "GoLeft=0 MarkX=760 MarkY=150"},
         {867, "HeroX=760 HeroY=325 HeroDir=3 Sprite=3:2 ViewCol=16 InAir=0 TargetX=760 "
               "GoLeft=0 MarkX=760 MarkY=150"},
     }},
    {"turning: slot 1 starts at frame 0, slot 3 goes on where it stopped",
     "tick 66\npress left 300 200\ntick 50\npress left 40 200\ntick 3\npress left 300 210\n"
     "tick 2\n",
     122,
     {
         {117, "HeroX=100 HeroY=325 HeroDir=3 Sprite=3:8 ViewCol=0 InAir=0 TargetX=300 "
               "GoLeft=0 MarkX=300 MarkY=200"},
         {118, "HeroX=98 HeroY=325 HeroDir=1 Sprite=3:9 ViewCol=0 InAir=0 TargetX=40 GoLeft=1 "
               "MarkX=40 MarkY=200"},
         {119, "HeroX=96 HeroY=325 HeroDir=1 Sprite=1:0 ViewCol=0 InAir=0 TargetX=40 GoLeft=1 "
               "MarkX=40 MarkY=200"},
         {120, "HeroX=94 HeroY=325 HeroDir=1 Sprite=1:1 ViewCol=0 InAir=0 TargetX=40 GoLeft=1 "
               "MarkX=40 MarkY=200"},
         {121, "HeroX=96 HeroY=325 HeroDir=3 Sprite=1:2 ViewCol=0 InAir=0 TargetX=300 "
               "GoLeft=0 MarkX=300 MarkY=210"},
         {122, "HeroX=98 HeroY=325 HeroDir=3 Sprite=3:1 ViewCol=0 InAir=0 TargetX=300 "
               "GoLeft=0 MarkX=300 MarkY=210"},
     }},
    {"a jump from the ground and the fall back, with a refused jump in the air",
     "tick 66\npress right 10 10\npress right 10 10\ntick 1\npress right 10 10\ntick 32\n",
     100,
     {
         {68, "HeroX=0 HeroY=170 HeroDir=3 Sprite=3:4 ViewCol=0 InAir=1 TargetX=0 GoLeft=1 "
              "MarkX=-25 MarkY=-25"},
         {99, "HeroX=0 HeroY=325 HeroDir=3 Sprite=3:8 ViewCol=0 InAir=1 TargetX=0 GoLeft=1 "
              "MarkX=-25 MarkY=-25"},
         {100, "HeroX=0 HeroY=325 HeroDir=3 Sprite=3:9 ViewCol=0 InAir=0 TargetX=0 GoLeft=1 "
               "MarkX=-25 MarkY=-25"},
     }},
};

TEST(Replay, Goldens) {
  // The checks below are EXPECT ones, so a golden that differs reports all its wrong frames and
  // the goldens after it still run.
  for (const TGolden& G : Goldens) {
    SCOPED_TRACE(G.Name);
    TGameFolder Folder;
    WriteGame(Folder);
    const TRun R = RunReplay(Folder, G.Script);
    EXPECT_EQ(R.Status, 0);
    EXPECT_EQ(R.Lines, G.Lines);
    for (const auto& [N, Line] : G.Want) {
      const std::string Want = "frame " + std::to_string(N) + " " + Line;
      // Looked up with find, as R is const and a missing frame should show as such in the failure
      // message, not as an empty line.
      const auto It = R.Frames.find(N);
      EXPECT_EQ(It == R.Frames.end() ? std::string("(no such frame)") : It->second, Want);
    }
  }
}

} // namespace
