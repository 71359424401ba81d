// The seam between the application and a window system. The application
// owns the message loop and the timer schedule (forms.h); a backend supplies
// only what differs between systems: its clock, its events, presenting the
// window and the error box.
#pragma once

#include <cstdint>
#include <string>

class TApplication;
class TForm;

class TBackend {
public:
  virtual ~TBackend() = default;

  // ---- The window ----------------------------------------------------------
  // Opens and shows Form's window (Left, Top, Width, Height, BorderStyle,
  // Caption). False, with the reason in Why, when no window can be opened.
  virtual bool OpenWindow(TApplication& App, TForm& Form, std::string& Why) = 0;
  // Closes the window once the loop has ended.
  virtual void CloseWindow() = 0;
  // Copies Form.Surface to the screen: only what changed since the last
  // present, where the window system allows (TShownDamage, graphics.h).
  virtual void Present(TForm& Form) = 0;

  // ---- Clock and events ------------------------------------------------------
  // Microseconds on a steady clock.
  virtual std::int64_t NowUs() = 0;
  // Waits until an event arrives or the clock reaches Until (no wait when
  // Until is not in the future), then delivers every waiting event through
  // the application: RequestPaint, MouseDown, CloseMainForm. Stops
  // delivering once the application has terminated. While an error box is
  // up (OpenErrorBox), the box's going ends the wait too, so that its
  // dismissal is seen at once.
  virtual void PumpEvents(TApplication& App, std::int64_t Until) = 0;
  // True when something outside the application drives the loop (a test or
  // a driver feeding events, a browser's event loop) by calling
  // TApplication::Step; Run then returns right after the first paint.
  virtual bool HostRunsLoop() const { return false; }

  // ---- Error boxes -----------------------------------------------------------
  // A backend shows an error either in a box that holds the program until it
  // is dismissed (ShowError), or, where it can, in one that stays up while
  // the application's loop runs on under it, as a window system's own modal
  // boxes do (OpenErrorBox, ErrorBoxUp, CloseErrorBox). The application
  // tries the second first.

  // Shows Message in the error box titled Title; returns once it is dismissed.
  virtual void ShowError(const std::string& Title, const std::string& Message) = 0;
  // Shows Message under Title in a box the loop runs on under, and returns
  // its id; 0 when there is no such box (the default: ShowError is used).
  // The application then runs its loop, without presses, until the box goes.
  virtual int OpenErrorBox(const std::string& /*Title*/, const std::string& /*Message*/) {
    return 0;
  }
  // True while box Id is up; waits up to Until on the clock for it to go
  // (TTimerSchedule::NoDeadline: until it goes; no wait once Until is past).
  virtual bool ErrorBoxUp(int /*Id*/, std::int64_t /*Until*/) { return false; }
  // Takes box Id down, if it is still up (the application ends under it).
  virtual void CloseErrorBox(int /*Id*/) {}
  // True (the default) when the application also writes each error it shows
  // to standard error, as one line "TITLE: MESSAGE" (with the file being
  // read before the message when the message does not name it), for a user
  // who started the program from a terminal. False for a backend whose box
  // is itself a line of text (the headless one).
  virtual bool ErrorsToStandardError() const { return true; }
};
