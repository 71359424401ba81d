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

  // Opens and shows Form's window (Left, Top, Width, Height, BorderStyle,
  // Caption). False, with the reason in Why, when no window can be opened.
  virtual bool OpenWindow(TApplication& App, TForm& Form, std::string& Why) = 0;
  // Closes the window once the loop has ended.
  virtual void CloseWindow() = 0;
  // Microseconds on a steady clock.
  virtual std::int64_t NowUs() = 0;
  // Waits until an event arrives or the clock reaches Until (no wait when
  // Until is not in the future), then delivers every waiting event through
  // the application: RequestPaint, MouseDown, CloseMainForm. Stops
  // delivering once the application has terminated.
  virtual void PumpEvents(TApplication& App, std::int64_t Until) = 0;
  // Copies Form.Surface to the screen.
  virtual void Present(TForm& Form) = 0;
  // Shows Message in the error box titled Title; returns once it is dismissed.
  virtual void ShowError(const std::string& Title, const std::string& Message) = 0;
  // An error box that stays up while the application's loop runs on under
  // it, as a window system's own modal boxes do (added beside ShowError; a
  // backend without one, or whose host runs the loop, keeps the defaults,
  // and ShowError is used). Shows
  // Message under Title and returns the box's id, or 0 when there is no such
  // box. The application then runs its loop, without presses, until the box
  // goes; PumpEvents waits no longer than a moment while a box is up, so that
  // its dismissal is seen soon.
  virtual int OpenErrorBox(const std::string& /*Title*/, const std::string& /*Message*/) {
    return 0;
  }
  // True while box Id is up; waits up to Until on the clock for it to go
  // (TTimerSchedule::NoDeadline: until it goes; no wait once Until is past).
  virtual bool ErrorBoxUp(int /*Id*/, std::int64_t /*Until*/) { return false; }
  // Takes box Id down, if it is still up (the application ends under it).
  virtual void CloseErrorBox(int /*Id*/) {}
  // True when the application also writes each error it shows to standard
  // error, as one line "TITLE: MESSAGE" (with the file being read before the
  // message when the message does not name it), for a user who started the
  // program from a terminal. (Added beside ShowError; a backend whose box is
  // itself a line of text, as the headless one's, says no.)
  virtual bool ErrorsToStandardError() const { return true; }
  // True when something outside the application drives the loop (a test or
  // a driver feeding events, a browser's event loop) by calling
  // TApplication::Step; Run then returns right after the first paint.
  virtual bool HostRunsLoop() const { return false; }
};
