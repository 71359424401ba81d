// SPDX-License-Identifier: Zlib
// The application, its forms (windows), timers and mouse events: a small
// stand-in for a desktop class library. The application runs the message
// loop, the timer schedule and the error boxes, and every event handler runs
// inside its error handling (TApplication::Dispatch); the window system
// itself sits behind a TBackend (backend.h: SDL2 on the Linux desktop, Win32
// on Windows, a web page in the browser, headless for tests and drivers),
// which hands the loop its events and never calls back into it.
#pragma once

#include "platform/backend.h"
#include "platform/errors.h"
#include "platform/graphics.h"
#include "platform/timer_schedule.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

// ---- Event types -------------------------------------------------------------

// The sender of every event.
class TObject {
public:
  virtual ~TObject() = default;
};

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

// A set of TShiftStateItem.
class TShiftState {
public:
  TShiftState() = default;
  TShiftState(std::initializer_list<TShiftStateItem> Items) {
    for (TShiftStateItem I : Items)
      Include(I);
  }
  bool Contains(TShiftStateItem I) const { return (Bits >> I) & 1u; }
  void Include(TShiftStateItem I) { Bits = std::uint8_t(Bits | (1u << I)); }
  bool operator==(const TShiftState&) const = default;

private:
  std::uint8_t Bits = 0;
};

// The Shift a press hands OnMouseDown: its button, ssDouble for the second
// press of a double click, and ssShift, ssCtrl, ssAlt for the keys held.
TShiftState PressShift(const TWindowEvent& Press);

enum TCloseAction { caNone, caHide, caFree, caMinimize };

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// The system's button-face grey, a new form's colour.
constexpr TColor clBtnFace = RGBColor(240, 240, 240);

using TNotifyEvent = std::function<void(TObject& Sender)>;
using TMouseEvent =
    std::function<void(TObject& Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TCloseEvent = std::function<void(TObject& Sender, TCloseAction& Action)>;

// ---- Timer ---------------------------------------------------------------------

// Calls OnTimer every Interval milliseconds while Enabled, through the message loop.
class TTimer : public TObject {
public:
  int Interval = 1000;
  bool Enabled = true;
  TNotifyEvent OnTimer;
};

// ---- Form ----------------------------------------------------------------------

// A window. Its fields are read when the window is shown; its canvas draws
// into the window's client pixels (Surface, sized to Width x Height by every
// repaint), which the backend presents after each event it handled.
class TForm : public TObject {
public:
  TForm() : Canvas(Surface.Canvas) {}
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  TColor Color = clBtnFace; // fills every area to be repainted before OnPaint
  TFormBorderStyle BorderStyle = bsSizeable;
  int Left = 0; // screen position
  int Top = 0;
  int Width = 0; // client size (with bsNone the whole window)
  int Height = 0;
  std::string Caption;

  TBitmap Surface; // the window's client pixels, XRGB8888
  TCanvas& Canvas; // draws on Surface

  TNotifyEvent OnCreate;
  TNotifyEvent OnPaint;
  TMouseEvent OnMouseDown;
  TCloseEvent OnClose;

  std::vector<TTimer*> Timers; // the form's timers, ticked by the message loop
};

// ---- Application ---------------------------------------------------------------

class TApplication {
public:
  // Chooses the window system; must come before CreateForm.
  void Initialize(std::unique_ptr<TBackend> WindowSystem);
  // Makes a new form of type T in Ref (its design is applied by T's
  // constructor), then runs its OnCreate. The first form is the main form.
  template <class T>
  void CreateForm(std::unique_ptr<T>& Ref) {
    Ref = std::make_unique<T>();
    if (!MainForm)
      MainForm = Ref.get();
    TForm& F = *Ref;
    if (!Dispatch([&] {
          if (F.OnCreate)
            F.OnCreate(F);
        }) &&
        &F == MainForm)
      StartFailed = true;
  }
  // Shows the main form and runs the message loop until Terminate; the
  // program's exit status. When the main form's OnCreate failed, the window
  // is never shown: Run waits until every error box has gone and the status
  // is 1. When the window system cannot open the window, that is said on
  // stderr and the status is 1. A backend whose host runs the loop gets the
  // first paint here, and Run returns 0 at once.
  int Run();
  // One pass of the message loop: looks at every open error box, waits for
  // events until the next timer deadline (not at all while a repaint is
  // waiting), dispatches them, then the waiting repaint, then every tick that
  // is due. The number of ticks delivered.
  int Step();
  // The window must be repainted; requests that come together make one paint.
  void RequestPaint() { NeedPaint = true; }
  // The time of the next timer tick on the backend's clock, in microseconds
  // (TTimerSchedule::NoDeadline when no timer runs or no window is shown).
  std::int64_t NextDeadline();
  // Ends the message loop after the current event.
  void Terminate() { Terminated = true; }
  // Runs Handler inside the error handling: a platform Exception is shown in
  // an error box (a message already shown once is not shown again) and ends
  // the handler. The box stays up while the loop runs on: ticks, paints and
  // close requests are delivered, presses are not, and a new error opens a
  // box of its own. False when the handler raised. (A template, so that
  // handing over a handler never allocates: frames and presses allocate
  // nothing.)
  template <class F>
  bool Dispatch(F&& Handler) {
    try {
      Handler();
      return true;
    } catch (const Exception& E) {
      Report(E);
      return false;
    }
  }
  // Shows Message in an error box, and writes it to standard error as one
  // line "Title: Message" (unless the backend says no: backend.h).
  void ShowError(const std::string& Message);
  // Shows E as Dispatch shows an event's error, even when its message was
  // shown before: the error of something the user did again (a level read
  // anew after each save).
  void ShowException(const Exception& E);
  // Error boxes open now.
  int BoxesOpen() const { return int(Boxes.size()); }
  // A repaint of the whole window now, then a present: Surface sized to the
  // form and filled with its Color, then OnPaint (a handler's own, such as
  // a recording's frame; the window system's goes through RequestPaint).
  void PaintForm(TForm& F);
  // Closes the main form as a close request does: OnClose, then, unless the
  // handler set Action to caNone, Terminate (a handler's own close, such as
  // a recording's end).
  void CloseMainForm();

  // Forgets every form, error and the backend: a new program start (tests
  // and drivers that run several games in one process).
  void Reset();

  TForm* MainForm = nullptr;
  bool Terminated = false;
  bool StartFailed = false;
  std::string Title; // the error box's title: the executable's name

private:
  // Shows E's message, unless it was shown before; its standard error line
  // names the file E was reading when the message does not.
  void Report(const Exception& E);
  // Shows Message, with FileName (if any) before it and Detail (if any) after
  // it in parentheses on standard error.
  void Show(const std::string& Message, const std::string& FileName, const std::string& Detail);
  // Opens a box for Message on the stack of open boxes, unless MaxBoxes are
  // open (then the message is on standard error alone).
  void OpenBox(const std::string& Message);
  // Forgets every box that has gone, waiting up to Until for the newest.
  void LookAtBoxes(std::int64_t Until);
  // Step's work, the window open.
  int Pass();
  // Closes the window and takes down the boxes: the loop has ended.
  void End();
  // Dispatches E.
  void Deliver(const TWindowEvent& E);
  // One tick of T: OnTimer, when T is enabled.
  void TickTimer(TTimer& T);
  // A button press: OnMouseDown; none while an error box is open.
  void MouseDown(const TWindowEvent& E);
  // Presents F when it is the shown window.
  void Present(TForm& F);

  // The most error boxes open at once: frames failing with ever new messages
  // must not cover the screen with boxes.
  static constexpr int MaxBoxes = 8;

  std::unique_ptr<TBackend> WindowSystem;
  std::set<std::string> Shown;
  bool WindowOpen = false;
  bool NeedPaint = false;
  std::vector<int> Boxes; // the handles of the open error boxes, the newest last
  TTimerSchedule Schedule;
};

// The program's one application object.
extern TApplication Application;
