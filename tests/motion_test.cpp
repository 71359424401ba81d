// SPDX-License-Identifier: Zlib
// The hero's motion and the mouse, driven directly: a level built in memory,
// the game variables set by hand, then motion steps and presses.
#include "tests/game_fixture.h"

#include <climits>
#include <optional>
#include <ostream>

namespace {

using fixture::BuildMap;
using fixture::FlatLevel;

// ---- Levels (16 x 8 unless said; ground in row 7 unless said) --------------

const std::vector<std::string> Flat = FlatLevel();

// A wall one cell high in column 5, in the hero's row.
const std::vector<std::string> WallOne = {
    "................", "................", "................", "................",
    "................", "................", ".....#..........", "################",
};
// Rows 5 and 6 are solid, so the top edge is at 5 * 50 = 250 and a hero on it stands at Y 225, 25
// pixels above the edge. A jump from 325 reaches 245, already inside the height of the upper cell,
// so the first step is expected to set the hero on top at 225 instead of falling to 250.
const std::vector<std::string> WallTwo = {
    "................", "................", "................", "................",
    "................", ".....#..........", ".....#..........", "################",
};
// The top edge is at 200, so standing on it means Y 175, out of reach of one 80-pixel jump from
// 325. The cases expect the hero to be held at 225 with X still 226. A second jump gives 145, and
// six steps of 5 pixels bring it down to 175 while X grows to 238; the seventh step finds the
// ground, at X 240.
const std::vector<std::string> WallThree = {
    "................", "................", "................", "................",
    ".....#..........", ".....#..........", ".....#..........", "################",
};
// A cell in the hero's row in column 2, with ground beneath it.
const std::vector<std::string> LeftWall = {
    "................", "................", "................", "................",
    "................", "................", "..#.............", "################",
};
// The same cell with nothing beneath it, nor beside that gap to the left.
const std::vector<std::string> LeftWallOverGap = {
    "................", "................", "................", "................",
    "................", "................", "..#.............", "...#############",
};
// A cell in row 5, right above a hero standing in column 2.
const std::vector<std::string> Ceiling = {
    "................", "................", "................", "................",
    "................", "..#.............", "................", "################",
};
// A platform over columns 4 to 6 in row 4, and no ground.
const std::vector<std::string> Platform = {
    "................", "................", "................", "................",
    "....###.........", "................", "................", "................",
};
// Ground with a one-cell gap in column 5.
const std::vector<std::string> Gap = {
    "................", "................", "................", "................",
    "................", "................", "................", "#####.##########",
};
// Ground in row 1: the hero stands in the top row of cells.
const std::vector<std::string> TopRow = {
    "................", "################", "................", "................",
    "................", "................", "................", "................",
};
// Ground with a gap in column 2, the bottom row of the level.
const std::vector<std::string> BottomGap = {
    "................", "................", "................", "................",
    "................", "................", "................", "##.#############",
};
// Nine rows: below the gap in row 7, a cell in row 8.
const std::vector<std::string> NineRows = {
    "................", "................", "................",
    "................", "................", "................",
    "................", "##.#############", "..#.............",
};
// A single cell in the top row, column 2.
const std::vector<std::string> TopCell = {
    "..#.............", "................", "................", "................",
    "................", "................", "................", "................",
};
// A single cell in row 1, column 2.
const std::vector<std::string> SecondRowCell = {
    "................", "..#.............", "................", "................",
    "................", "................", "................", "................",
};
// A block over columns 6 to 9 in row 4, two rows above a standing hero's head.
const std::vector<std::string> HighBlock = {
    "................", "................", "................", "................",
    "......####......", "................", "................", "################",
};
// Each screen is 16 columns of 50 pixels. HeroX counts from the left edge of the view, so X 2 with
// ViewCol 16 is pixel 802 of the level, and a negative X there lies on the first screen.
const std::vector<std::string> TwoScreens = FlatLevel(2);
// The step count 753 of the second advance adds up like this: 376 steps from 0 to 752, one step
// that advances and ends at 2, 375 steps back up to 752, and one more that advances again.
const std::vector<std::string> ThreeScreens = FlatLevel(3);
// Two screens; the second screen's first column is solid in the hero's row.
const std::vector<std::string> SolidFirstColumn = [] {
  std::vector<std::string> L = FlatLevel(2);
  // Column 16 is the first one of the second screen, and row 6 covers Y 300 to 349, where a hero
  // standing at 325 is. After the advance this cell spans X 0 to 49 of the view, hence the
  // expected push to 50.
  L[6][16] = '#';
  return L;
}();
// Twenty columns: the view runs past the end of the map.
const std::vector<std::string> TwentyColumns = [] {
  // After the first advance only columns 16 to 19 hold ground, X 0 to 199 of the view. Starting
  // from X 750, step 101 brings the hero to X 200, where it starts to fall. By step 378 it has
  // fallen 278 times: 11 steps from 325 to 380, then rounds of 76 steps from 5 to 380. That leaves
  // 278 - 11 - 3 * 76 = 39 steps, and 39 * 5 is the expected Y of 195.
  std::vector<std::string> L(8, std::string(20, '.'));
  L[7] = std::string(20, '#');
  return L;
}();

// ---- State -------------------------------------------------------------------

struct TState {
  // 325 is the standing height on ground in row 7: the ground starts at 7 * 50 = 350 and the
  // hero's Y is 25 pixels above it. A case on another level has to give its own Y.
  int X = 0, Y = 325, Target = 0;
  bool Left = false, Air = false;
  // In the cases a step to the right ends with Dir 3 and a step to the left with Dir 1; a hero
  // that does not walk keeps the value it had.
  int Dir = 3, ViewCol = 0;
  // Compares all seven fields, so a case also fails on a variable it did not mean to change.
  bool operator==(const TState&) const = default;
};

// Lets a failed EXPECT_EQ print the state under the names of the game variables. It has to be in
// the same namespace as TState for the test library to find it. The flags print as 0 or 1.
std::ostream& operator<<(std::ostream& O, const TState& S) {
  return O << "{X " << S.X << ", Y " << S.Y << ", TargetX " << S.Target << ", GoLeft " << S.Left
           << ", InAir " << S.Air << ", HeroDir " << S.Dir << ", ViewCol " << S.ViewCol << "}";
}

// Writes exactly the variables that Read returns, so none of them carries over from the case
// before. A new field in TState has to be added to both functions.
void Apply(const TState& S) {
  HeroX = S.X;
  HeroY = S.Y;
  TargetX = S.Target;
  GoLeft = S.Left;
  InAir = S.Air;
  HeroDir = S.Dir;
  // Sets the column only and does not redraw the background; a test that looks at BG has to call
  // CreateBG itself.
  Map.ViewCol = S.ViewCol;
}

// The order of the values must match the order of the fields in TState. Several neighbours share
// the type int, so a swapped pair would still compile.
TState Read() {
  return TState{HeroX, HeroY, TargetX, GoLeft, InAir, HeroDir, Map.ViewCol};
}

// What happens between the start and the check: motion steps, or a press
// between two of them.
struct TAction {
  enum { Steps, LeftPress, RightPress } Kind;
  int N; // steps to run, or the press's window X
};
TAction Steps(int N) {
  // The enumerator needs its qualifier here, since the plain name means this function.
  return {TAction::Steps, N};
}
TAction PressLeft(int X) {
  return {TAction::LeftPress, X};
}
TAction Jump() {
  // The X of 0 has no effect on the result: the mouse cases show a right press changing neither
  // the target nor the marker.
  return {TAction::RightPress, 0};
}

// Runs the actions strictly in order on the global game state. A press takes effect at once and
// the steps after it see its result, so {Steps(5), PressLeft(100), Steps(1)} walks from 200 to
// 210, turns the hero, and ends at 208.
void RunScript(const std::vector<TAction>& Script) {
  for (const TAction& A : Script) {
    // Any kind other than Steps is sent to the form as a press; one that is not LeftPress becomes
    // a right press. A new kind needs its own branch here.
    if (A.Kind == TAction::Steps)
      for (int I = 0; I < A.N; ++I)
        MoveHero();
    else
      MainForm->FormMouseDown(*MainForm, A.Kind == TAction::LeftPress ? mbLeft : mbRight, {}, A.N,
                              300);
  }
}

// Gives each test a started game and resets it afterwards. The game state is global, so without
// the reset one test's hero and map would reach the next. The table tests run all their cases
// within one started game and therefore set what they need for each case themselves.
class Motion : public ::testing::Test {
protected:
  void SetUp() override { fixture::StartGame(); }
  void TearDown() override { ResetGame(); }
};

// ---- The table -----------------------------------------------------------------

struct TMotionCase {
  const char* Name;
  // Points to one of the level constants above, which live as long as the program. The table holds
  // no copy, so several cases can share a level.
  const std::vector<std::string>* Level;
  // Fields a case leaves out keep the defaults of TState: X 0, Y 325, target 0, facing right, on
  // the ground, first screen.
  TState Start;
  std::vector<TAction> Script;
  // Left-out fields are expectations too. A case that does not name Air claims that the hero ends
  // up on the ground, and one that does not name ViewCol claims that the view is at column 0.
  TState Want;
};

// The numbers follow from cells of 50 pixels, 2 pixels of walking and 5 of falling per step. In
// the names, c is the hero's column and w the wall's: before a wall in column 5 the hero is in
// column 4 and stops at 4 * 50 + 26 = 226, and right of a wall in column 2 it stops at 2 * 50 + 50
// = 150. Ground holds the hero if it lies under X or under X + 25, so a platform starting at 200
// still carries it at X 175 but not at 174.
const TMotionCase MotionCases[] = {
    // Walking on free ground
    {"at its target the hero stands and keeps its strip",
     &Flat,
     {.X = 200, .Target = 200, .Dir = 1},
     {Steps(5)},
     {.X = 200, .Target = 200, .Dir = 1}},
    {"300 pixels right take 150 steps",
     &Flat,
     {.X = 100, .Target = 400},
     {Steps(150)},
     {.X = 400, .Target = 400}},
    {"149 steps leave the last 2 pixels",
     &Flat,
     {.X = 100, .Target = 400},
     {Steps(149)},
     {.X = 398, .Target = 400}},
    {"an odd distance ends with a 1-pixel step",
     &Flat,
     {.X = 100, .Target = 401},
     {Steps(151)},
     {.X = 401, .Target = 401}},
    {"and the hero stays on its target",
     &Flat,
     {.X = 100, .Target = 401},
     {Steps(170)},
     {.X = 401, .Target = 401}},
    {"walking left faces left",
     &Flat,
     {.X = 400, .Target = 100, .Left = true},
     {Steps(150)},
     {.X = 100, .Target = 100, .Left = true, .Dir = 1}},
    {"on the wrong side of its target the hero walks away",
     &Flat,
     {.X = 200, .Target = 100, .Left = false},
     {Steps(10)},
     {.X = 220, .Target = 100}},
    {"a new target turns the hero at the next step",
     &Flat,
     {.X = 200, .Target = 400},
     {Steps(5), PressLeft(100), Steps(1)},
     {.X = 208, .Target = 100, .Left = true, .Dir = 1}},
    {"a cell above the head stops nothing",
     &Ceiling,
     {.X = 0, .Target = 300},
     {Steps(150)},
     {.X = 300, .Target = 300}},

    // Walls
    {"a wall on the right stops the hero at 50c + 26",
     &WallOne,
     {.X = 100, .Target = 700},
     {Steps(100)},
     {.X = 226, .Target = 700}},
    {"against that wall the hero is pinned at 50c + 24",
     &WallOne,
     {.X = 226, .Target = 0, .Left = true},
     {Steps(10)},
     {.X = 224, .Target = 0, .Left = true, .Dir = 1}},
    {"a jump lifts a pinned hero clear of the wall",
     &WallOne,
     {.X = 226, .Target = 0, .Left = true},
     {Steps(3), Jump(), Steps(3)},
     {.X = 218, .Y = 260, .Target = 0, .Left = true, .Air = true, .Dir = 1}},
    {"a wall on the left with ground under it stops at 50w + 50",
     &LeftWall,
     {.X = 300, .Target = 0, .Left = true},
     {Steps(100)},
     {.X = 150, .Target = 0, .Left = true, .Dir = 1}},
    {"from that wall the hero walks away freely",
     &LeftWall,
     {.X = 150, .Target = 300},
     {Steps(10)},
     {.X = 170, .Target = 300}},
    {"a wall on the left over a gap lets the hero in and down",
     &LeftWallOverGap,
     {.X = 200, .Target = 0, .Left = true},
     {Steps(60)},
     {.X = 88, .Y = 60, .Target = 0, .Left = true, .Air = true, .Dir = 1}},

    // Standing and falling at edges
    {"platform: the body beside its left end still stands",
     &Platform,
     {.X = 175, .Y = 175, .Target = 175},
     {Steps(1)},
     {.X = 175, .Y = 175, .Target = 175}},
    {"platform: one pixel further left falls",
     &Platform,
     {.X = 174, .Y = 175, .Target = 174},
     {Steps(1)},
     {.X = 174, .Y = 180, .Target = 174, .Air = true}},
    {"platform: the last column of its right end stands",
     &Platform,
     {.X = 349, .Y = 175, .Target = 349},
     {Steps(1)},
     {.X = 349, .Y = 175, .Target = 349}},
    {"platform: beyond its right end falls",
     &Platform,
     {.X = 350, .Y = 175, .Target = 350},
     {Steps(1)},
     {.X = 350, .Y = 180, .Target = 350, .Air = true}},
    {"gap: the column before it stands",
     &Gap,
     {.X = 249, .Target = 249},
     {Steps(1)},
     {.X = 249, .Target = 249}},
    {"gap: its first column falls",
     &Gap,
     {.X = 250, .Target = 250},
     {Steps(1)},
     {.X = 250, .Y = 330, .Target = 250, .Air = true}},
    {"gap: 24 pixels into it falls",
     &Gap,
     {.X = 274, .Target = 274},
     {Steps(1)},
     {.X = 274, .Y = 330, .Target = 274, .Air = true}},
    {"gap: 25 pixels into it stands",
     &Gap,
     {.X = 275, .Target = 275},
     {Steps(1)},
     {.X = 275, .Target = 275}},
    {"a hero walking across a one-cell gap drops through it",
     &Gap,
     {.X = 200, .Target = 400},
     {Steps(36)},
     {.X = 272, .Y = 5, .Target = 400, .Air = true}},

    // A hero 24 pixels into a row (off the 5-pixel grid) tells the probe
    // 25 pixels below its top from the one 26 pixels below.
    {"the ground probe under the first column is the second row beneath",
     &Platform,
     {.X = 340, .Y = 174, .Target = 340},
     {Steps(1)},
     {.X = 340, .Y = 175, .Target = 340}},
    {"so is the ground probe beyond the last column",
     &Platform,
     {.X = 180, .Y = 174, .Target = 180},
     {Steps(1)},
     {.X = 180, .Y = 175, .Target = 180}},
    {"the left-hand wall's lower probe is the first row beneath",
     &TopCell,
     {.X = 149, .Y = 24, .Target = 0, .Left = true},
     {Steps(1)},
     {.X = 150, .Y = 29, .Target = 0, .Left = true, .Air = true, .Dir = 1}},
    // And one 49 pixels into a row tells the hero's top row from the next.
    {"the right-hand wall's lower probe is in the hero's top row",
     &TopCell,
     {.X = 90, .Y = 49, .Target = 200},
     {Steps(1)},
     {.X = 76, .Y = 54, .Target = 200, .Air = true}},
    {"the left-hand wall's upper probe is in the hero's top row",
     &SecondRowCell,
     {.X = 149, .Y = 49, .Target = 0, .Left = true},
     {Steps(1)},
     {.X = 147, .Y = 25, .Target = 0, .Left = true, .Dir = 1}},

    // Jumps
    {"a right press lifts the hero 80 pixels at once",
     &Flat,
     {.X = 100, .Target = 100},
     {Jump()},
     {.X = 100, .Y = 245, .Target = 100}},
    {"after a jump the hero is 16 steps in the air",
     &Flat,
     {.X = 100, .Target = 100},
     {Jump(), Steps(16)},
     {.X = 100, .Y = 325, .Target = 100, .Air = true}},
    {"and lands in the 17th",
     &Flat,
     {.X = 100, .Target = 100},
     {Jump(), Steps(17)},
     {.X = 100, .Y = 325, .Target = 100}},
    {"a jump under a ceiling lands on top of it",
     &Ceiling,
     {.X = 100, .Target = 100},
     {Jump(), Steps(1)},
     {.X = 100, .Y = 225, .Target = 100}},
    {"a jump against a step: the sixth step reaches its height",
     &WallOne,
     {.X = 226, .Target = 700},
     {Jump(), Steps(6)},
     {.X = 238, .Y = 275, .Target = 700, .Air = true}},
    {"and the seventh stands on it",
     &WallOne,
     {.X = 226, .Target = 700},
     {Jump(), Steps(7)},
     {.X = 240, .Y = 275, .Target = 700}},
    {"a jump against a two-cell wall lands on it at once",
     &WallTwo,
     {.X = 226, .Target = 700},
     {Jump(), Steps(1)},
     {.X = 228, .Y = 225, .Target = 700}},
    {"a jump against a three-cell wall is held at its top cell",
     &WallThree,
     {.X = 226, .Target = 700},
     {Jump(), Steps(5)},
     {.X = 226, .Y = 225, .Target = 700}},
    {"and a second jump takes it over",
     &WallThree,
     {.X = 226, .Target = 700},
     {Jump(), Steps(5), Jump(), Steps(7)},
     {.X = 240, .Y = 175, .Target = 700}},
    {"a jump from the top row rises above the buffer",
     &TopRow,
     {.X = 100, .Y = 25, .Target = 100},
     {Jump()},
     {.X = 100, .Y = -55, .Target = 100}},
    {"and falls back through cells above the map for 16 steps",
     &TopRow,
     {.X = 100, .Y = 25, .Target = 100},
     {Jump(), Steps(16)},
     {.X = 100, .Y = 25, .Target = 100, .Air = true}},
    {"to land in the 17th",
     &TopRow,
     {.X = 100, .Y = 25, .Target = 100},
     {Jump(), Steps(17)},
     {.X = 100, .Y = 25, .Target = 100}},

    // Out of the bottom
    {"the last fall step probes below the map",
     &BottomGap,
     {.X = 100, .Y = 370, .Target = 100, .Air = true},
     {Steps(2)},
     {.X = 100, .Y = 380, .Target = 100, .Air = true}},
    {"out of the bottom, back at the top and falling",
     &BottomGap,
     {.X = 100, .Y = 370, .Target = 100, .Air = true},
     {Steps(3)},
     {.X = 100, .Y = 5, .Target = 100, .Air = true}},
    {"a ninth row holds the hero at 375",
     &NineRows,
     {.X = 100, .Y = 360, .Target = 100, .Air = true},
     {Steps(10)},
     {.X = 100, .Y = 375, .Target = 100}},

    // Screen advance
    {"at 750 the view does not advance",
     &TwoScreens,
     {.X = 750, .Target = 750},
     {Steps(5)},
     {.X = 750, .Target = 750}},
    {"the advance frame draws the hero at 752",
     &TwoScreens,
     {.X = 750, .Target = 760},
     {Steps(1)},
     {.X = 752, .Target = 760}},
    {"and ends it at 2 on the new screen",
     &TwoScreens,
     {.X = 750, .Target = 760},
     {Steps(2)},
     {.X = 2, .Target = 760, .ViewCol = 16}},
    {"the last screen stops the hero at 760",
     &TwoScreens,
     {.X = 750, .Target = 760},
     {Steps(400)},
     {.X = 760, .Target = 760, .ViewCol = 16}},
    {"three screens: the second advance",
     &ThreeScreens,
     {.X = 0, .Target = 760},
     {Steps(753)},
     {.X = 2, .Target = 760, .ViewCol = 32}},
    {"three screens: no third advance",
     &ThreeScreens,
     {.X = 0, .Target = 760},
     {Steps(1200)},
     {.X = 760, .Target = 760, .ViewCol = 32}},
    {"on the last screen the hero walks on to 799",
     &Flat,
     {.X = 700, .Target = 799},
     {Steps(100)},
     {.X = 799, .Target = 799}},
    {"a jump under a block two rows up pushes the hero past its target",
     &HighBlock,
     {.X = 320, .Target = 322},
     {Jump(), Steps(1)},
     {.X = 326, .Y = 250, .Target = 322, .Air = true}},
    {"so on the last screen it walks on past 799 and out of the level",
     &HighBlock,
     {.X = 320, .Target = 322},
     {Jump(), Steps(300)},
     {.X = 924, .Y = 260, .Target = 322, .Air = true}},
    {"an advance onto a solid first column pushes the hero to 50",
     &SolidFirstColumn,
     {.X = 752, .Target = 790},
     {Steps(1)},
     {.X = 50, .Target = 790, .ViewCol = 16}},
    {"a left press before the advance walks the hero off the left",
     &TwoScreens,
     {.X = 752, .Target = 760},
     {PressLeft(700), Steps(1)},
     {.X = -2, .Target = 700, .Left = true, .Dir = 1, .ViewCol = 16}},
    {"left of the view it stands on the previous screen's cells",
     &TwoScreens,
     {.X = 752, .Target = 760},
     {PressLeft(700), Steps(101)},
     {.X = -202, .Target = 700, .Left = true, .Dir = 1, .ViewCol = 16}},
    {"off the first screen's left edge the body still stands",
     &Flat,
     {.X = 0, .Target = 100, .Left = true},
     {Steps(37)},
     {.X = -74, .Target = 100, .Left = true, .Dir = 1}},
    {"until nothing of the map is beneath it",
     &Flat,
     {.X = 0, .Target = 100, .Left = true},
     {Steps(38)},
     {.X = -76, .Y = 330, .Target = 100, .Left = true, .Air = true, .Dir = 1}},
    {"a level of 20 columns advances past its end",
     &TwentyColumns,
     {.X = 750, .Target = 760},
     {Steps(378)},
     {.X = 2, .Y = 195, .Target = 760, .Air = true, .ViewCol = 32}},

    // The ends of the int range
    {"walking left stops at the bottom of the int range",
     &Flat,
     {.X = INT_MIN + 1, .Y = 0, .Target = 0, .Left = true},
     {Steps(3)},
     {.X = INT_MIN, .Y = 15, .Target = 0, .Left = true, .Air = true, .Dir = 1}},
    {"walking right stops at the top of the int range",
     &Flat,
     {.X = INT_MAX - 1, .Y = 0, .Target = 0},
     {Steps(3)},
     {.X = INT_MAX, .Y = 15, .Target = 0, .Air = true}},
    {"a hero far above the map falls",
     &Flat,
     {.X = 100, .Y = INT_MIN, .Target = 100},
     {Steps(2)},
     {.X = 100, .Y = INT_MIN + 10, .Target = 100, .Air = true}},
    {"the view never advances past the int range",
     &Flat,
     {.X = 752, .Target = 760, .ViewCol = INT_MAX - 10},
     {Steps(1)},
     {.X = 754, .Y = 330, .Target = 760, .Air = true, .ViewCol = INT_MAX - 10}},
};

TEST_F(Motion, Table) {
  // The checks below are EXPECT and not ASSERT, so a failing case does not keep the later ones
  // from running.
  for (const TMotionCase& C : MotionCases) {
    // Adds the case's name to failures reported from inside the helpers too, where the table entry
    // would otherwise be unknown.
    SCOPED_TRACE(C.Name);
    BuildMap(*C.Level);
    // Comes after the map is built, so that the case's own values, ViewCol among them, are the
    // ones in force when the script starts.
    Apply(C.Start);
    RunScript(C.Script);
    EXPECT_EQ(Read(), C.Want) << C.Name;
  }
}

// ---- Sequences -----------------------------------------------------------------

TEST_F(Motion, StartUpFallLandsInThe66thStep) {
  BuildMap(Flat);
  Apply({.X = 0, .Y = 0, .Target = 0, .Left = true});
  // 65 steps of 5 pixels reach the standing height, 325, yet InAir is still expected to be true
  // after the last of them. Landing shows only in the next step, when the hero finds ground and
  // stays where it is.
  for (int Step = 1; Step <= 65; ++Step) {
    MoveHero();
    // ASSERT ends the test at the first wrong step; one early error would otherwise be reported
    // again for each step that follows.
    ASSERT_EQ(HeroY, 5 * Step) << "step " << Step;
    ASSERT_TRUE(InAir) << "step " << Step;
  }
  MoveHero();
  EXPECT_EQ(HeroY, 325);
  EXPECT_FALSE(InAir);
  // The target equals X, so the hero must not have walked during the fall, and with GoLeft set its
  // strip must not have turned to the left either.
  EXPECT_EQ(HeroX, 0);
  EXPECT_EQ(HeroDir, 3);
}

TEST_F(Motion, AdvanceRecomposesTheBackground) {
  std::vector<std::string> L = FlatLevel(2);
  L[0][16] = '1'; // a picture only in the second screen's top-left cell
  BuildMap(L);
  // Gives picture 1 a plain colour that differs from the white background, so that a single pixel
  // tells which screen was drawn.
  fixture::InstallTile(1, 50, 50, fixture::Solid(50, 50, RGBColor(1, 2, 3)), false);
  MainForm->CreateBG();
  // Pixel (10, 10) lies in the top-left cell of the view, which is empty on the first screen.
  // White here proves that the colour checked at the end was not there before the advance.
  ASSERT_EQ(BG->Canvas.Pixel(10, 10), clWhite);
  Apply({.X = 752, .Target = 760});
  // One step is enough: X 752 is past 750, so this step advances the view.
  MoveHero();
  EXPECT_EQ(Map.ViewCol, 16);
  // The test does not call CreateBG a second time, so the new colour can only come from the step
  // itself. Column 16 is now the top-left cell.
  EXPECT_EQ(BG->Canvas.Pixel(10, 10), RGBColor(1, 2, 3));
}

TEST_F(Motion, ProbesOfAnUnsizedMapReadFree) {
  // A start-up that failed before the level was read leaves an empty map.
  Apply({.X = 0, .Y = 0});
  MoveHero();
  // The fall of 5 pixels is the evidence: a probe that read solid would have kept the hero at 0.
  EXPECT_EQ(HeroY, 5);
  EXPECT_TRUE(InAir);
}

// Long runs: a hero that walks away from its target forever.
TEST_F(Motion, MillionStepsOffTheLeftEdge) {
  BuildMap(Flat);
  // The hero starts left of its target with GoLeft set, so each step takes it further away and it
  // never arrives.
  Apply({.X = 0, .Y = 325, .Target = 100, .Left = true});
  for (int I = 0; I < 1'000'000; ++I)
    MoveHero();
  // 1'000'000 steps of 2 pixels from 0, with no wall and no advance on the way.
  EXPECT_EQ(HeroX, -2'000'000);
  // Once past the map the hero falls without end, leaving at the bottom and coming back at the
  // top. The height is therefore checked as a range: 380 is the last value before the return, as
  // in the table's case that goes from 380 to 5.
  EXPECT_GE(HeroY, 0);
  EXPECT_LE(HeroY, 380);
  EXPECT_EQ(Map.ViewCol, 0);
}

TEST_F(Motion, MillionStepsOffTheRightEndOfTheLastScreen) {
  BuildMap(TwoScreens);
  // The target lies behind a hero that walks right, so the target never stops it. X 752 makes the
  // very first step an advance to the last screen.
  Apply({.X = 752, .Y = 325, .Target = -100, .Left = false});
  for (int I = 0; I < 1'000'000; ++I)
    MoveHero();
  EXPECT_EQ(Map.ViewCol, 16);
  // The first step ends at X 2 on the new screen and the other 999'999 add 2 each, which gives 2 +
  // 1'999'998 = 2'000'000. Another advance on the way would have set X back.
  EXPECT_EQ(HeroX, 2 * 1'000'000);
}

// ---- Mouse ---------------------------------------------------------------------

struct TPress {
  TMouseButton Button;
  int X, Y;
  // Empty unless a case says otherwise; only the double-click case sets it.
  TShiftState Shift{};
};

// What a press may change. The defaults are the values MouseTable sets before the presses, so an
// empty Want means that nothing changed. The two places have to be kept in step.
struct TMouseState {
  int Target = 400;
  bool Left = false;
  // Does not follow the case's starting height: a case that starts at another Y has to name the
  // expected Y even if the presses leave it alone.
  int Y = 325;
  int MarkX = -25, MarkY = -25;
  bool operator==(const TMouseState&) const = default;
};

std::ostream& operator<<(std::ostream& O, const TMouseState& S) {
  return O << "{TargetX " << S.Target << ", GoLeft " << S.Left << ", HeroY " << S.Y << ", MarkX "
           << S.MarkX << ", MarkY " << S.MarkY << "}";
}

struct TMouseCase {
  const char* Name;
  bool Air; // InAir when the presses arrive; the hero stands at X 100
  int Y;    // HeroY then
  std::vector<TPress> Presses;
  TMouseState Want;
};

// The hero is at X 100 in all cases, so a left press at 50 sets GoLeft, one at 300 clears it, and
// one at exactly 100 keeps the old target of 400. A right press on the ground takes 80 off Y. It
// leaves InAir alone, which is why two presses with no step between them give 325 - 160 = 165.
// Near INT_MIN the results stop at the end of the range instead of wrapping round.
const TMouseCase MouseCases[] = {
    {"a left press right of the hero",
     false,
     325,
     {{mbLeft, 300, 250}},
     {.Target = 300, .Left = false, .MarkX = 300, .MarkY = 250}},
    {"a left press left of the hero",
     false,
     325,
     {{mbLeft, 50, 250}},
     {.Target = 50, .Left = true, .MarkX = 50, .MarkY = 250}},
    {"a left press at the hero's X moves only the marker",
     false,
     325,
     {{mbLeft, 100, 200}},
     {.Target = 400, .Left = false, .MarkX = 100, .MarkY = 200}},
    {"a left press in the band above the buffer",
     false,
     325,
     {{mbLeft, 30, 50}},
     {.Target = 30, .Left = true, .MarkX = 30, .MarkY = 50}},
    {"a left press while in the air",
     true,
     300,
     {{mbLeft, 30, 150}},
     {.Target = 30, .Left = true, .Y = 300, .MarkX = 30, .MarkY = 150}},
    {"a right press lifts a standing hero", false, 325, {{mbRight, 300, 250}}, {.Y = 245}},
    {"a right press in the air does nothing", true, 325, {{mbRight, 300, 250}}, {.Y = 325}},
    {"two right presses between frames lift it twice",
     false,
     325,
     {{mbRight, 300, 250}, {mbRight, 300, 250}},
     {.Y = 165}},
    {"the second press of a double click counts",
     false,
     325,
     {{mbRight, 300, 250}, {mbRight, 300, 250, {ssDouble}}},
     {.Y = 165}},
    {"a middle press changes nothing", false, 325, {{mbMiddle, 300, 250}}, {}},
    {"a lift stops at the top of the int range",
     false,
     INT_MIN + 10,
     {{mbRight, 300, 250}},
     {.Y = INT_MIN}},
    {"a press at the far left of the int range",
     false,
     325,
     {{mbLeft, INT_MIN, INT_MIN}},
     {.Target = INT_MIN, .Left = true, .MarkX = INT_MIN + 112, .MarkY = INT_MIN + 112}},
};

// Calls the handler with no motion step in between, so the results come from the presses alone. No
// level is built, as no case depends on one.
TEST_F(Motion, MouseTable) {
  for (const TMouseCase& C : MouseCases) {
    SCOPED_TRACE(C.Name);
    HeroX = 100;
    HeroY = C.Y;
    TargetX = 400;
    GoLeft = false;
    InAir = C.Air;
    // Needed for each case: only left presses move the marker, so a right-press case would
    // otherwise see the position left by an earlier one.
    MarkX = MarkY = -25;
    for (const TPress& P : C.Presses)
      MainForm->FormMouseDown(*MainForm, P.Button, P.Shift, P.X, P.Y);
    // The extra parentheses keep the macro from taking the commas between the braces as separators
    // of its own arguments.
    EXPECT_EQ((TMouseState{TargetX, GoLeft, HeroY, MarkX, MarkY}), C.Want) << C.Name;
    // TMouseState has no X, so this checks separately that a press never moves the hero sideways.
    EXPECT_EQ(HeroX, 100) << C.Name;
  }
}

// Uses no fixture: MakeMarker is called directly and the test releases the picture itself.
TEST(Marker, IsAWhiteSquareWithABlackCross) {
  MakeMarker();
  // ASSERT, because the lines below dereference Marker. The size checks are ASSERT for a similar
  // reason: the loops read pixels up to (24, 24).
  ASSERT_TRUE(Marker);
  ASSERT_EQ(Marker->Width(), 25);
  ASSERT_EQ(Marker->Height(), 25);
  EXPECT_FALSE(Marker->Transparent);
  int Wrong = 0;
  for (int Y = 0; Y < 25; ++Y)
    for (int X = 0; X < 25; ++X) {
      // 12 is the middle of 0 to 24, so the cross has 12 pixels on either side of each line.
      const TColor Want = (X == 12 || Y == 12) ? clBlack : clWhite;
      // Wrong goes up for each differing pixel, since the increment is reached only after a
      // mismatch, but only the first five are reported. A picture that is wrong throughout gives
      // five messages and a total instead of 625 messages.
      if (Marker->Canvas.Pixel(X, Y) != Want && Wrong++ < 5)
        ADD_FAILURE() << "pixel (" << X << ", " << Y << ") is " << std::hex
                      << Marker->Canvas.Pixel(X, Y) << ", want " << Want;
    }
  EXPECT_EQ(Wrong, 0);
  // Marker is global, so the picture would otherwise stay in place for whichever test runs next.
  Marker.reset();
}

} // namespace
