// SPDX-License-Identifier: Zlib
// Scripts of events for the game on the headless backend: the replay
// scripts' ticks, repaints and presses, and random ones, for tests that play
// the same events more than one way.
#pragma once

#include "game/game.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// A new program start of the game on a headless backend whose error lines
// go to Errors: the start-up stages and the first paint. The backend, or
// null (with the failure recorded) when the game did not start.
inline THeadlessBackend* StartHeadlessGame(std::ostream& Errors) {
  Application.Reset();
  ResetGame();
  auto Backend = std::make_unique<THeadlessBackend>(Errors);
  THeadlessBackend* Window = Backend.get();
  Application.Initialize(std::move(Backend));
  Application.CreateForm(MainForm);
  const int Status = Application.Run();
  EXPECT_EQ(Status, 0) << "the game did not start";
  return Status == 0 ? Window : nullptr;
}

// One event of a script: a tick, a repaint or a press.
struct TEvent {
  enum { Tick, Paint, Press } Kind = Tick;
  TMouseButton Button = mbLeft;
  int X = 0, Y = 0;
  bool Double = false;
};

// The events of a replay script (tick, paint, press; N expanded).
inline std::vector<TEvent> ReadScript(const std::string& File) {
  std::ifstream In(File);
  EXPECT_TRUE(In) << File;
  std::vector<TEvent> Events;
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream Words(Line);
    std::string Command, Button;
    Words >> Command;
    if (Command.empty() || Command[0] == '#')
      continue;
    TEvent E;
    if (Command == "press") {
      std::string Double;
      Words >> Button >> E.X >> E.Y >> Double;
      E.Kind = TEvent::Press;
      E.Button = Button == "left" ? mbLeft : Button == "right" ? mbRight : mbMiddle;
      E.Double = Double == "double";
      Events.push_back(E);
      continue;
    }
    int N = 1;
    Words >> N;
    EXPECT_TRUE(Command == "tick" || Command == "paint") << Line;
    E.Kind = Command == "paint" ? TEvent::Paint : TEvent::Tick;
    Events.insert(Events.end(), std::size_t(N), E);
  }
  return Events;
}

// Count events drawn from Seed: mostly ticks, presses of every button
// anywhere in the window (a left press far right walks the hero on through
// the screens), now and then a repaint or a double click.
inline std::vector<TEvent> RandomScript(unsigned Seed, int Count) {
  std::mt19937 Random(Seed);
  std::vector<TEvent> Events;
  for (int I = 0; I < Count; ++I) {
    const unsigned Roll = Random() % 100;
    TEvent E;
    if (Roll < 8) {
      E.Kind = TEvent::Press;
      E.Button = Roll < 5 ? mbLeft : Roll < 7 ? mbRight : mbMiddle;
      E.X = int(Random() % 800);
      E.Y = int(Random() % 600);
      E.Double = Random() % 4 == 0;
    } else if (Roll < 10) {
      E.Kind = TEvent::Paint;
    }
    Events.push_back(E);
  }
  return Events;
}

// Delivers E through Window.
inline void Deliver(THeadlessBackend& Window, const TEvent& E) {
  if (E.Kind == TEvent::Tick)
    Window.Tick();
  else if (E.Kind == TEvent::Paint)
    Window.Paint();
  else
    Window.Press(E.Button, E.X, E.Y, E.Double);
}
