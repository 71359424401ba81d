// SPDX-License-Identifier: Zlib
// The headless window system: the same forms, events, message loop and
// error handling as the desktop, with a virtual clock and events fed one at
// a time by the caller. Used by the tests and by tilewalk-replay.
//
// LIMITATIONS: no real window, screen or input devices, and no loop of its
// own: Run only shows the main form (its first paint) and returns, and the
// caller then delivers every event itself, each through one pass of the
// application's loop (TApplication::Step). Time moves only when Tick is
// called, straight to the next timer deadline, so a frame never runs late and
// no tick is ever skipped. Every paint repaints the whole window. Presses are
// delivered as given, with no double-click timing of their own. The error box
// writes one line and is gone at once, unless a test asks for a box that
// stays up for BoxSteps passes of the loop.
#pragma once

#include "platform/forms.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class THeadlessBackend : public TBackend {
public:
  // Error lines go to Out.
  explicit THeadlessBackend(std::ostream& Out) : Out(Out) { Events.reserve(4); }

  bool OpenWindow(TForm& Form, std::string& Why) override;
  void CloseWindow() override;
  std::int64_t NowUs() override { return Clock * 1000; }
  // The next event fed since the last pass; never waits.
  TWindowEvent NextEvent(std::int64_t Until) override;
  // The window's pixels are the form's Surface itself: nothing to copy.
  void Present(TForm&) override {}
  // Writes "error MESSAGE" as one line to Out (line breaks become spaces).
  // With BoxSteps above 0 the box then stays up for BoxSteps passes of the
  // loop; otherwise it is gone at once (0).
  int OpenBox(const std::string& Title, const std::string& Message) override;
  // Counts down one pass of box Id; it goes at once when no window is shown.
  bool BoxGone(int Id, std::int64_t Until) override;
  // That line is the error's record: nothing goes to standard error.
  bool ErrorsToStandardError() const override { return false; }

  // How many passes of the loop an error box stays up (0: none stays up).
  int BoxSteps = 0;
  // Error boxes up now.
  int BoxesUp() const { return int(Boxes.size()); }
  // The caller drives the loop: Run returns after the first paint.
  bool HostRunsLoop() const override { return true; }

  // Repaints the whole window. False when no window is shown.
  bool Paint();
  // Moves the clock to the next deadline of the form's enabled timers and
  // ticks every timer due then; the number of timers ticked (0 when none runs).
  int Tick();
  // A press of Button at window client (X, Y); Double marks the second press
  // of a double click. False when no window is shown.
  bool Press(TMouseButton Button, int X, int Y, bool Double);
  // Press E (a TEventKind::Press with its keys held); false when no window is
  // shown.
  bool Press(const TWindowEvent& E);
  // The window system's close request to the main form.
  void Close();
  // Feeds E for the next pass of the loop, without running it (a handler's
  // own event, delivered after it).
  void Feed(const TWindowEvent& E);

  // Virtual milliseconds since the window was shown.
  std::int64_t Now() const { return Clock; }
  // The shown form, or null before Run and after the application terminated.
  TForm* Form() const;

private:
  std::ostream& Out;
  TForm* Shown = nullptr;
  std::int64_t Clock = 0;
  std::vector<TWindowEvent> Events; // fed, not yet delivered, the oldest first
  std::size_t Taken = 0;            // of Events, delivered
  struct TBox {
    int Id = 0;
    int StepsLeft = 0;
  };
  std::vector<TBox> Boxes; // error boxes up, the latest last
  int LastBox = 0;
};
