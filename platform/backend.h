// SPDX-License-Identifier: Zlib
// The seam between the application and a window system. The application
// owns the message loop, the timer schedule and the error boxes (forms.h)
// and is the only code that dispatches an event; a backend supplies only what
// differs between systems: its clock, the next event, presenting the window,
// and opening an error box and telling when it has gone.
#pragma once

#include <cstdint>
#include <string>

class TForm;

// The buttons of the mouse (forms.h names them for the handlers).
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// What the window system has to tell the application.
enum class TEventKind {
  Nothing, // nothing came before the deadline
  Press,   // a button press in the window
  Close,   // the window system asks the main form to close
  Repaint, // the window must be repainted (it was exposed)
  Stop,    // a signal ends the program: the loop ends whatever OnClose says
  BoxGone, // an error box went: the application looks at its boxes
};

// One event; the fields after Kind are a press's.
struct TWindowEvent {
  TEventKind Kind = TEventKind::Nothing;
  TMouseButton Button = mbLeft;
  int X = 0, Y = 0;    // window client pixel
  bool Double = false; // the second press of a double click
  bool Shift = false;  // keys held down
  bool Ctrl = false;
  bool Alt = false;
};

class TBackend {
public:
  virtual ~TBackend() = default;

  // ---- The window ----------------------------------------------------------
  // Opens and shows Form's window (Left, Top, Width, Height, BorderStyle,
  // Caption). False, with the reason in Why, when no window can be opened.
  virtual bool OpenWindow(TForm& Form, std::string& Why) = 0;
  // Closes the window once the loop has ended, and takes down every error
  // box still up (the application ends under it).
  virtual void CloseWindow() = 0;
  // Copies Form.Surface to the screen: only what changed since the last
  // present, where the window system allows (TShownDamage, graphics.h).
  virtual void Present(TForm& Form) = 0;

  // ---- Clock and events ------------------------------------------------------
  // Microseconds on a steady clock.
  virtual std::int64_t NowUs() = 0;
  // The next waiting event; when none waits, waits for one until the clock
  // reaches Until (no wait when Until is not in the future,
  // TTimerSchedule::NoDeadline: no end) and gives Nothing when none came. An
  // error box going ends the wait (BoxGone).
  virtual TWindowEvent NextEvent(std::int64_t Until) = 0;
  // True when something outside the application drives the loop (a test or
  // a driver feeding events, a browser's event loop) by calling
  // TApplication::Step; Run then returns right after the first paint.
  virtual bool HostRunsLoop() const { return false; }

  // ---- Error boxes -----------------------------------------------------------
  // Shows Message under Title in a box the application's loop runs on under,
  // as under a window system's own modal box, and returns its handle (above
  // 0). 0 when the box is already gone: a backend that can only show a box
  // that holds the program shows it and returns once it is dismissed, and
  // one that cannot show a box at all says so on standard error.
  virtual int OpenBox(const std::string& Title, const std::string& Message) = 0;
  // True once box Id has gone (dismissed, or taken down); waits up to Until
  // on the clock for it to go (TTimerSchedule::NoDeadline: until it goes; no
  // wait once Until is past). A gone box's handle is no box any more.
  virtual bool BoxGone(int Id, std::int64_t Until) = 0;
  // True (the default) when the application also writes each error it shows
  // to standard error, as one line "TITLE: MESSAGE" (with the file being
  // read before the message when the message does not name it), for a user
  // who started the program from a terminal. False for a backend whose box
  // is itself a line of text (the headless one).
  virtual bool ErrorsToStandardError() const { return true; }
};
