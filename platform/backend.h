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
  // True when something outside the application drives the loop (a test or
  // a driver feeding events, a browser's event loop) by calling
  // TApplication::Step; Run then returns right after the first paint.
  virtual bool HostRunsLoop() const { return false; }
};
