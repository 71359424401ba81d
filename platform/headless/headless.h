// The headless window system: the same forms, events and error handling as
// the desktop, with a virtual clock and events fed one at a time by the
// caller. Used by the tests and by tilewalk-replay.
//
// LIMITATIONS: no real window, screen, input devices or message loop of its
// own: Run only shows the main form (its first paint) and returns, and the
// caller then delivers every event itself. Time moves only when Tick is
// called, straight to the next timer deadline, so a frame never runs late and
// no tick is ever skipped. Every paint repaints the whole window. Presses are
// delivered as given, with no double-click timing of their own. The error box
// writes one line and returns at once, so no frames run while it is "open".
#pragma once

#include "platform/forms.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class THeadlessBackend : public TBackend {
public:
  // Error lines go to Out.
  explicit THeadlessBackend(std::ostream& Out) : Out(Out) {}

  // Shows Form: its timers start at virtual time 0 and it is painted once.
  // Returns 0 at once; the caller then feeds events until Close.
  int Run(TApplication& App, TForm& Form) override;
  // Writes "error MESSAGE" as one line to Out (line breaks become spaces).
  void ShowError(const std::string& Message) override;

  // Repaints the whole window. False when no window is shown.
  bool Paint();
  // Moves the clock to the next deadline of the form's enabled timers and
  // ticks every timer due then; the number of timers ticked (0 when none runs).
  int Tick();
  // A press of Button at window client (X, Y); Double marks the second press
  // of a double click. False when no window is shown.
  bool Press(TMouseButton Button, int X, int Y, bool Double);
  // The window system's close request to the main form.
  void Close();

  // Virtual milliseconds since the window was shown.
  std::int64_t Now() const { return Clock; }
  // The shown form, or null before Run and after the application terminated.
  TForm* Form() const;

private:
  struct TTimerClock {
    TTimer* Timer = nullptr;
    bool Running = false;
    int Interval = 0;
    std::int64_t Deadline = 0;
  };
  void SyncTimers();

  std::ostream& Out;
  TApplication* App = nullptr;
  TForm* Shown = nullptr;
  std::int64_t Clock = 0;
  std::vector<TTimerClock> Clocks;
};
