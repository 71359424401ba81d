// SPDX-License-Identifier: Zlib
// The SDL2 backend presents only what changed: the game plays the bundled
// level on the headless backend while the SDL2 backend presents its window
// after every event to the X server of DISPLAY, and the screen must show the
// window's pixels exactly each time. Run by present_test.sh on an Xvfb of
// its own. It runs twice: through XShm on a connection of the backend's own,
// and with TILEWALK_NO_XSHM through plain XPutImage (the path of a display
// where XShm cannot be used); present_test.sh runs the second again on a
// 16-bit screen, where the pixels are converted (and shown as near as 5 and
// 6 bits a channel hold). The first runs at scale 2 too, where the screen
// must show every pixel as a 2 x 2 square: the walk alone, and read after
// every third of its 1500 events, since each read is of four times the
// pixels (a rectangle a present left out stays wrong until it is read).
// Besides, what the backend's X11 start leaves undone: the segment's life
// and the compose table.
#include "game/game.h"
#include "platform/sdl/sdl_backend.h"
#include "tests/script_events.h"
#include "tests/test_files.h"
#include "tests/xvfb/screen_check.h"

// After the headers above: Xlib's macros (Status) would take their names.
#include "platform/sdl/x11/xshm_present.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <sys/shm.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

struct TPresentPath {
  const char* Name;
  const char* NoXShm; // TILEWALK_NO_XSHM
  int Scale = 1;
};

// Out: Image with every pixel a Scale x Scale square.
void ScaleUp(const TBitmap& Image, int Scale, TBitmap& Out) {
  Out.SetWidth(Image.Width() * Scale);
  Out.SetHeight(Image.Height() * Scale);
  for (int Y = 0; Y < Out.Height(); ++Y) {
    std::uint32_t* To = Out.ScanLine(Y); // once a row: each call notes a change
    const std::uint32_t* From = Image.ScanLine(Y / Scale);
    for (int X = 0; X < Out.Width(); ++X)
      To[X] = From[X / Scale];
  }
}

class PresentTest : public ::testing::TestWithParam<TPresentPath> {
protected:
  void SetUp() override { setenv("TILEWALK_NO_XSHM", GetParam().NoXShm, 1); }
  void TearDown() override {
    Application.Reset();
    ResetGame();
    unsetenv("TILEWALK_NO_XSHM");
  }
  TChangeDir In{TILEWALK_OUT};
  TProgramFolder Program{TILEWALK_OUT};
};

INSTANTIATE_TEST_SUITE_P(Paths, PresentTest,
                         ::testing::Values(TPresentPath{"XShm", ""}, TPresentPath{"XPutImage", "1"},
                                           TPresentPath{"XShmScale2", "", 2}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_P(PresentTest, TheScreenShowsTheWindowAfterEveryEvent) {
  Display* D = XOpenDisplay(nullptr);
  ASSERT_NE(D, nullptr) << "no X server (present_test.sh starts one)";
  std::vector<TEvent> Events = ReadScript(TILEWALK_SCRIPTS "/walkthrough.replay");
  const std::vector<TEvent> Random = RandomScript(7, 300);
  if (GetParam().Scale == 1)
    Events.insert(Events.end(), Random.begin(), Random.end());

  std::ostringstream Errors;
  THeadlessBackend* Started = StartHeadlessGame(Errors);
  ASSERT_TRUE(Started) << Errors.str();
  THeadlessBackend& Window = *Started;
  TDesktopOptions Options;
  Options.Scale = GetParam().Scale;
  std::unique_ptr<TBackend> Sdl = MakeSdlBackend(Options);
  TBitmap Big; // the window's pixels at a scale
  std::string Why;
  ASSERT_TRUE(Sdl->OpenWindow(*MainForm, Why)) << Why;
  for (std::size_t I = 0; I <= Events.size(); ++I) {
    if (I > 0)
      Deliver(Window, Events[I - 1]);
    Sdl->Present(*MainForm);
    const int N = Options.Scale;
    if (N != 1 && I % 3 != 0 && I != Events.size())
      continue;
    if (N != 1)
      ScaleUp(MainForm->Surface, N, Big);
    const std::string Diff =
        ScreenShows(D, N == 1 ? MainForm->Surface : Big, MainForm->Left * N, MainForm->Top * N);
    ASSERT_EQ(Diff, "") << "after event " << I << " (0: the first paint)";
  }
  EXPECT_EQ(Errors.str(), "");
  EXPECT_GT(Map.ViewCol, 0) << "the walk never left the first screen";
  Sdl->CloseWindow();
  XCloseDisplay(D);
}

// The segment made before the window goes with the game however it ends,
// killed before the X server has attached it too: it is marked for removal
// from the first (the present above attaches one so marked).
TEST(ShmSegment, IsMarkedForRemovalFromTheFirst) {
  const TShmSegmentPtr Segment = PrepareShmSegment(800, 600);
  ASSERT_TRUE(Segment) << "no segment for a local display";
  shmid_ds Info{};
  ASSERT_EQ(shmctl(Segment->Id, IPC_STAT, &Info), 0);
  EXPECT_NE(Info.shm_perm.mode & SHM_DEST, 0u);
}

// What the process has read from files and sockets (/proc/self/io).
long long BytesRead() {
  std::ifstream Io("/proc/self/io");
  std::string Key;
  long long Value = -1;
  while (Io >> Key >> Value)
    if (Key == "rchar:")
      return Value;
  return -1;
}

// SDL's start reads no compose table (x11/compose_table.h): a 4 MB one of
// the user's is left unread wherever it is named, and XCOMPOSEFILE is as the
// user had it afterwards.
TEST(SdlStart, ReadsNoComposeTable) {
  ASSERT_GE(BytesRead(), 0) << "no /proc/self/io";
  const TTempDir Home;
  const std::string Table = Home.Write(".XCompose", std::string(4 << 20, '#') + "\n");
  const std::string KeptHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", Home.Path.c_str(), 1);
  struct {
    const char* Name;
    const char* ComposeFile; // XCOMPOSEFILE, or null: unset
  } const Rows[] = {{"~/.XCompose", nullptr}, {"XCOMPOSEFILE", Table.c_str()}};
  for (const auto& Row : Rows) {
    if (Row.ComposeFile)
      setenv("XCOMPOSEFILE", Row.ComposeFile, 1);
    else
      unsetenv("XCOMPOSEFILE");
    const long long Before = BytesRead();
    { const std::unique_ptr<TBackend> Sdl = MakeSdlBackend(); }
    EXPECT_LT(BytesRead() - Before, 1 << 20) << Row.Name;
    const char* After = std::getenv("XCOMPOSEFILE");
    EXPECT_EQ(std::string(After ? After : "(unset)"), Row.ComposeFile ? Row.ComposeFile : "(unset)")
        << Row.Name;
  }
  unsetenv("XCOMPOSEFILE");
  setenv("HOME", KeptHome.c_str(), 1);
}

} // namespace
