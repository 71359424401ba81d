// SPDX-License-Identifier: Zlib
// Copying only what changed must show what copying everything shows: the
// bundled level is played twice from the same script, once with the damage
// tracking and once with every whole-image copy done in full (each image
// that copies a whole one forgets, before every event, what it copied
// last), and the window is compared after every event.
#include "engine/engn.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "tests/script_events.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A digest of the window's pixels (four lanes, so it keeps up with the frames).
std::uint64_t Digest(const TBitmap& Window) {
  const std::span<const std::uint32_t> P = Window.Pixels();
  std::uint64_t H[4] = {1, 2, 3, 4};
  std::size_t I = 0;
  for (; I + 4 <= P.size(); I += 4)
    for (int L = 0; L < 4; ++L)
      H[L] = (H[L] + P[I + L]) * 0x9E3779B97F4A7C15ull;
  for (; I < P.size(); ++I)
    H[0] = (H[0] + P[I]) * 0x9E3779B97F4A7C15ull;
  return H[0] ^ (H[1] << 1) ^ (H[2] << 2) ^ (H[3] << 3);
}

// Makes Image forget the whole image it copied last: it copies a twin of
// itself, so its pixels stay and its next whole copy copies every pixel.
void ForgetLastCopy(TBitmap& Image) {
  const std::span<const std::uint32_t> P = Image.Pixels();
  TBitmap Twin;
  Twin.Assign(Image.Width(), Image.Height(), std::vector<std::uint32_t>(P.begin(), P.end()));
  Image.Canvas.Draw(0, 0, &Twin);
}

// Plays Events on the bundled level and gives the window's digest after the
// first paint and after every event.
std::vector<std::uint64_t> Play(const std::vector<TEvent>& Events, bool Tracking) {
  std::ostringstream Errors;
  THeadlessBackend* Started = StartHeadlessGame(Errors);
  if (!Started) {
    ADD_FAILURE() << Errors.str();
    return {};
  }
  THeadlessBackend& Window = *Started;
  std::vector<std::uint64_t> Seen{Digest(MainForm->Surface)};
  for (const TEvent& E : Events) {
    // The two images a frame copies whole into: the buffer (from the
    // background) and the window (from the buffer).
    if (!Tracking)
      for (TBitmap* Image : {Buffer.get(), &MainForm->Surface})
        if (Image)
          ForgetLastCopy(*Image);
    Deliver(Window, E);
    Seen.push_back(Digest(MainForm->Surface));
  }
  EXPECT_EQ(Errors.str(), "");
  Application.Reset();
  ResetGame();
  return Seen;
}

// The first event after which the two windows differ, or -1.
int FirstDifference(const std::vector<TEvent>& Events) {
  const std::vector<std::uint64_t> Tracked = Play(Events, true);
  const std::vector<std::uint64_t> Full = Play(Events, false);
  for (std::size_t I = 0; I < Tracked.size() && I < Full.size(); ++I)
    if (Tracked[I] != Full[I])
      return int(I);
  return Tracked.size() == Full.size() ? -1 : int(std::min(Tracked.size(), Full.size()));
}

class DamageTest : public ::testing::Test {
protected:
  // The game runs in the folder of the bundled data, as it is shipped.
  TChangeDir In{TILEWALK_OUT};
  TProgramFolder Program{TILEWALK_OUT};
};

TEST_F(DamageTest, ScriptsShowTheSameWindowAsAFullRedraw) {
  for (const char* Script : {"walkthrough.replay", "platforms.replay"}) {
    const std::vector<TEvent> Events = ReadScript(std::string(TILEWALK_SCRIPTS "/") + Script);
    ASSERT_GT(Events.size(), 100u) << Script;
    EXPECT_EQ(FirstDifference(Events), -1) << Script << ": event index (0 is the first paint)";
  }
}

TEST_F(DamageTest, RandomScriptsShowTheSameWindowAsAFullRedraw) {
  for (unsigned Seed : {1u, 2u, 3u, 4u}) {
    const std::vector<TEvent> Events = RandomScript(Seed, 1000);
    EXPECT_EQ(FirstDifference(Events), -1) << "seed " << Seed;
  }
}

} // namespace
