// SPDX-License-Identifier: Zlib
#include "platform/win32/win32_backend.h"

#include "platform/desktop.h"
#include "platform/win32/wide.h"
#include "platform/window_scale.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
#include <windowsx.h>

#include <mmsystem.h>

namespace {

const wchar_t ClassName[] = L"TMainForm";

class TWin32Backend;

// The one backend whose window the window procedure serves.
TWin32Backend* Current = nullptr;

// A windowed program has no standard error of its own: started from a
// terminal, the game writes its error lines there, as on Linux. Standard
// error sent to a file or pipe is kept.
void UseParentConsole() {
  HANDLE E = GetStdHandle(STD_ERROR_HANDLE);
  if (E != nullptr && E != INVALID_HANDLE_VALUE)
    return;
  if (AttachConsole(ATTACH_PARENT_PROCESS) && !std::freopen("CONOUT$", "w", stderr))
    FreeConsole();
}

class TWin32Backend : public TBackend {
public:
  explicit TWin32Backend(const TDesktopOptions& O) : Options(O) {
    UseParentConsole();
    QueryPerformanceFrequency(&Frequency);
    QueryPerformanceCounter(&Origin);
    Current = this;
  }
  ~TWin32Backend() override {
    CloseWindow();
    if (Current == this)
      Current = nullptr;
  }

  bool OpenWindow(TForm& Form, std::string& Why) override;
  void CloseWindow() override;
  std::int64_t NowUs() override;
  TWindowEvent NextEvent(std::int64_t Until) override;
  void Present(TForm& Form) override;
  int OpenBox(const std::string& Title, const std::string& Message) override;
  bool BoxGone(int Id, std::int64_t Until) override;

  // The window procedure's work for our window; false for messages left to
  // DefWindowProcW.
  bool Handle(UINT Msg, WPARAM W, LPARAM L);

private:
  // Queues what a message tells the application, for NextEvent.
  void Queue(const TWindowEvent& E);
  void Press(TMouseButton Button, bool Double, WPARAM W, LPARAM L);
  // Takes box It down, if it is still up, and forgets it.
  void CloseBox(std::size_t I);

  // An error box: MessageBoxW on a thread of its own, so that the game's
  // loop runs on under it, as under a modal box of the system's own loop.
  // It is the game window's own (Owner): modal to it, above it and not
  // above every other program.
  struct TBox {
    int Id = 0;
    HWND Owner = nullptr;
    std::wstring Title, Text;
    HANDLE Thread = nullptr;
    DWORD ThreadId = 0;
  };
  static DWORD WINAPI RunBox(void* Box);
  // Waits up to Ms for the box's thread to end, meanwhile taking the
  // messages it sends our window (an owned box disables, enables and
  // activates its owner through them); true when the thread has ended.
  static bool WaitForBox(const TBox& B, DWORD Ms);
  // Milliseconds from now to Until, rounded up (INFINITE for no deadline).
  DWORD WaitMs(std::int64_t Until);

  TDesktopOptions Options;
  std::vector<std::unique_ptr<TBox>> Boxes; // the newest last
  int LastBoxId = 0;
  LARGE_INTEGER Frequency{};
  LARGE_INTEGER Origin{};
  HWND Window = nullptr;
  TForm* Shown = nullptr;
  // Events the window procedure was given, for NextEvent: a message may be
  // sent to the window outside it (while a box waits, say).
  std::array<TWindowEvent, 16> Pending;
  std::size_t PendingFirst = 0, PendingCount = 0;
  bool FineTimer = false;
  TShownDamage OnScreen; // what the window shows of the Surface
  int Scale = 1;         // every Surface pixel a Scale x Scale square of the window
};

// Resource 1 of the program as an icon of the system metrics' size, or null
// when it has none. Shared: the system keeps it as long as the program runs.
HICON LoadProgramIcon(HINSTANCE Instance, int WidthMetric, int HeightMetric) {
  return static_cast<HICON>(LoadImageW(Instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                       GetSystemMetrics(WidthMetric),
                                       GetSystemMetrics(HeightMetric), LR_SHARED));
}

LRESULT CALLBACK WindowProc(HWND Hwnd, UINT Msg, WPARAM W, LPARAM L) {
  if (Current && Current->Handle(Msg, W, L))
    return 0;
  return DefWindowProcW(Hwnd, Msg, W, L);
}

std::int64_t TWin32Backend::NowUs() {
  LARGE_INTEGER C;
  QueryPerformanceCounter(&C);
  // Split so that the product cannot overflow however long the program runs.
  std::int64_t D = C.QuadPart - Origin.QuadPart, F = Frequency.QuadPart;
  return D / F * 1000000 + D % F * 1000000 / F;
}

bool TWin32Backend::OpenWindow(TForm& Form, std::string& Why) {
  HINSTANCE Instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW C{};
  C.cbSize = sizeof C;
  C.style = CS_DBLCLKS;
  C.lpfnWndProc = WindowProc;
  C.hInstance = Instance;
  C.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
  // The program's icon, its resource 1 when it has one (the game's
  // tilewalk.rc.in), in the sizes the system draws a window's icons at.
  C.hIcon = LoadProgramIcon(Instance, SM_CXICON, SM_CYICON);
  C.hIconSm = LoadProgramIcon(Instance, SM_CXSMICON, SM_CYSMICON);
  C.lpszClassName = ClassName;
  if (!RegisterClassExW(&C) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    Why = "cannot register the window class (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // Left, Top, Width and Height are the whole window's when it has no
  // frame, and the client area's otherwise; at a scale, Scale times them,
  // kept on the work area of the monitor nearest the designed place.
  const DWORD Style = Form.BorderStyle == bsNone ? WS_POPUP : WS_OVERLAPPEDWINDOW;
  RECT Frame{0, 0, 0, 0};
  if (Form.BorderStyle != bsNone)
    AdjustWindowRectEx(&Frame, Style, FALSE, WS_EX_APPWINDOW);
  const int FrameW = Frame.right - Frame.left, FrameH = Frame.bottom - Frame.top;
  MONITORINFO M{};
  M.cbSize = sizeof M;
  const POINT At{Form.Left, Form.Top};
  GetMonitorInfoW(MonitorFromPoint(At, MONITOR_DEFAULTTONEAREST), &M);
  const TRect Work =
      Rect(int(M.rcWork.left), int(M.rcWork.top), int(M.rcWork.right), int(M.rcWork.bottom));
  Scale = Options.Scale != AutoScale
              ? std::clamp(Options.Scale, 1, MaxScale)
              : FittingScale(Form.Width, Form.Height, FrameW, FrameH, Work.Width(), Work.Height());
  RECT R{0, 0, Form.Width * Scale, Form.Height * Scale};
  if (Form.BorderStyle != bsNone)
    AdjustWindowRectEx(&R, Style, FALSE, WS_EX_APPWINDOW);
  TRect Place =
      Rect(Form.Left, Form.Top, Form.Left + R.right - R.left, Form.Top + R.bottom - R.top);
  if (Scale != 1)
    Place = OntoWork(Form.Left * Scale, Form.Top * Scale, Place.Width(), Place.Height(), Work);
  // WS_EX_APPWINDOW: a taskbar button for the frameless window, and under
  // Wine a window the X window manager knows (its name, its close button).
  Window = CreateWindowExW(WS_EX_APPWINDOW, ClassName, Wide(Form.Caption).c_str(), Style,
                           Place.Left, Place.Top, Place.Width(), Place.Height(), nullptr, nullptr,
                           Instance, nullptr);
  if (!Window) {
    Why = "cannot create the window (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // The class's icons name the window too; said to the window itself as
  // well, since a window system (Wine's X11 one) may read only that.
  if (C.hIcon)
    SendMessageW(Window, WM_SETICON, ICON_BIG, LPARAM(C.hIcon));
  if (C.hIconSm)
    SendMessageW(Window, WM_SETICON, ICON_SMALL, LPARAM(C.hIconSm));
  Shown = &Form;
  PendingCount = 0;
  OnScreen.Invalidate();
  // Waits end within a millisecond of their deadline instead of the
  // system's default 15.6 ms tick.
  FineTimer = timeBeginPeriod(1) == TIMERR_NOERROR;
  ShowWindow(Window, SW_SHOWNORMAL);
  return true;
}

void TWin32Backend::CloseWindow() {
  while (!Boxes.empty())
    CloseBox(Boxes.size() - 1);
  if (!Window)
    return;
  HWND W = std::exchange(Window, nullptr);
  Shown = nullptr;
  DestroyWindow(W);
  if (FineTimer)
    timeEndPeriod(1);
  FineTimer = false;
}

DWORD TWin32Backend::WaitMs(std::int64_t Until) {
  if (Until == TTimerSchedule::NoDeadline)
    return INFINITE;
  // Rounded up, so that the wait never ends just before the deadline and spins.
  return DWORD(std::clamp<std::int64_t>((Until - NowUs() + 999) / 1000, 0, 0x7FFFFFFF));
}

TWindowEvent TWin32Backend::NextEvent(std::int64_t Until) {
  if (PendingCount == 0 && Until > NowUs()) {
    // The end of a box's thread wakes the wait, so that its dismissal is
    // seen at once.
    std::array<HANDLE, MAXIMUM_WAIT_OBJECTS - 1> Threads;
    DWORD N = 0;
    for (const auto& B : Boxes)
      if (N < Threads.size())
        Threads[N++] = B->Thread;
    DWORD Got = MsgWaitForMultipleObjectsEx(N, N ? Threads.data() : nullptr, WaitMs(Until),
                                            QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (Got < WAIT_OBJECT_0 + N)
      return TWindowEvent{.Kind = TEventKind::BoxGone};
  }
  MSG M;
  while (PendingCount == 0 && PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&M);
    DispatchMessageW(&M);
  }
  if (PendingCount == 0)
    return TWindowEvent{};
  TWindowEvent E = Pending[PendingFirst];
  PendingFirst = (PendingFirst + 1) % Pending.size();
  --PendingCount;
  return E;
}

void TWin32Backend::Queue(const TWindowEvent& E) {
  if (PendingCount == Pending.size())
    return; // the application is far behind: a press too many is lost
  Pending[(PendingFirst + PendingCount) % Pending.size()] = E;
  ++PendingCount;
}

void TWin32Backend::Press(TMouseButton Button, bool Double, WPARAM W, LPARAM L) {
  Queue(TWindowEvent{.Kind = TEventKind::Press,
                     .Button = Button,
                     .X = UnscaledPress(GET_X_LPARAM(L), Scale),
                     .Y = UnscaledPress(GET_Y_LPARAM(L), Scale),
                     .Double = Double,
                     .Shift = (W & MK_SHIFT) != 0,
                     .Ctrl = (W & MK_CONTROL) != 0,
                     .Alt = GetKeyState(VK_MENU) < 0});
}

bool TWin32Backend::Handle(UINT Msg, WPARAM W, LPARAM L) {
  if (!Shown)
    return false;
  switch (Msg) {
  case WM_PAINT: {
    // The application repaints the whole window on its next pass; the
    // damage is settled here so the system stops asking.
    PAINTSTRUCT P;
    BeginPaint(Window, &P);
    EndPaint(Window, &P);
    OnScreen.Invalidate();
    Queue(TWindowEvent{.Kind = TEventKind::Repaint});
    return true;
  }
  case WM_ERASEBKGND:
    return true; // every paint covers the whole window itself
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    Press(mbLeft, Msg == WM_LBUTTONDBLCLK, W, L);
    return true;
  case WM_RBUTTONDOWN:
  case WM_RBUTTONDBLCLK:
    Press(mbRight, Msg == WM_RBUTTONDBLCLK, W, L);
    return true;
  case WM_MBUTTONDOWN:
  case WM_MBUTTONDBLCLK:
    Press(mbMiddle, Msg == WM_MBUTTONDBLCLK, W, L);
    return true;
  case WM_CLOSE:
    // The window stays until the loop has ended; CloseWindow destroys it.
    Queue(TWindowEvent{.Kind = TEventKind::Close});
    return true;
  default:
    return false;
  }
}

void TWin32Backend::Present(TForm& Form) {
  const TBitmap& S = Form.Surface;
  if (!Window || S.Empty())
    return;
  // Only the rectangles the Surface changed in since the last present (a
  // frame changes the hero's and the marker's squares).
  TDamage D;
  if (!OnScreen.Take(S, D))
    return;
  HDC Dc = GetDC(Window);
  if (!Dc)
    return;
  // Each rectangle goes as the band of whole rows it lies in: the
  // surface's XRGB8888 words are a top-down 32-bit DIB as they lie, and a
  // band that is the whole DIB leaves no doubt where its rows start (the
  // source row of a top-down DIB counts from its bottom in some GDIs).
  auto Copy = [&](const TRect& R) {
    BITMAPINFO B{};
    B.bmiHeader.biSize = sizeof B.bmiHeader;
    B.bmiHeader.biWidth = S.Width();
    B.bmiHeader.biHeight = -R.Height();
    B.bmiHeader.biPlanes = 1;
    B.bmiHeader.biBitCount = 32;
    B.bmiHeader.biCompression = BI_RGB;
    if (Scale == 1)
      SetDIBitsToDevice(Dc, R.Left, R.Top, DWORD(R.Width()), DWORD(R.Height()), R.Left, 0, 0,
                        UINT(R.Height()), S.ScanLine(R.Top), &B, DIB_RGB_COLORS);
    else
      StretchDIBits(Dc, R.Left * Scale, R.Top * Scale, R.Width() * Scale, R.Height() * Scale,
                    R.Left, 0, R.Width(), R.Height(), S.ScanLine(R.Top), &B, DIB_RGB_COLORS,
                    SRCCOPY);
  };
  // A whole multiple: every pixel repeated, never blended.
  if (Scale != 1)
    SetStretchBltMode(Dc, COLORONCOLOR);
  for (int I = 0; I < D.Count; ++I)
    Copy(D.Rects[std::size_t(I)]);
  ReleaseDC(Window, Dc);
}

DWORD WINAPI TWin32Backend::RunBox(void* Box) {
  const TBox& B = *static_cast<TBox*>(Box);
  // Owned by the game's window (none before it opens): the system disables
  // the window while the box is up and flashes the box at a click on it, as
  // for any program's box; the window's messages stay on the loop's thread.
  MessageBoxW(B.Owner, B.Text.c_str(), B.Title.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  return 0;
}

bool TWin32Backend::WaitForBox(const TBox& B, DWORD Ms) {
  const ULONGLONG End = GetTickCount64() + Ms;
  for (;;) {
    DWORD Left = Ms == INFINITE ? INFINITE : DWORD(End - std::min(End, GetTickCount64()));
    DWORD Got = MsgWaitForMultipleObjects(1, &B.Thread, FALSE, Left, QS_SENDMESSAGE);
    if (Got == WAIT_OBJECT_0)
      return true;
    if (Got != WAIT_OBJECT_0 + 1)
      return false;
    // Delivers the messages sent to this thread's windows; takes none off the queue.
    MSG M;
    PeekMessageW(&M, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

int TWin32Backend::OpenBox(const std::string& Title, const std::string& Message) {
  auto B = std::make_unique<TBox>();
  B->Id = ++LastBoxId;
  B->Owner = Window;
  B->Title = Wide(Title);
  B->Text = Wide(Message);
  B->Thread = CreateThread(nullptr, 0, RunBox, B.get(), 0, &B->ThreadId);
  if (!B->Thread) {
    // The box that holds the loop, then.
    MessageBoxW(Window, B->Text.c_str(), B->Title.c_str(), MB_OK | MB_ICONERROR);
    return 0;
  }
  Boxes.push_back(std::move(B));
  return Boxes.back()->Id;
}

bool TWin32Backend::BoxGone(int Id, std::int64_t Until) {
  for (std::size_t I = 0; I < Boxes.size(); ++I)
    if (Boxes[I]->Id == Id) {
      if (!WaitForBox(*Boxes[I], WaitMs(Until)))
        return false;
      CloseBox(I);
      return true;
    }
  return true;
}

void TWin32Backend::CloseBox(std::size_t I) {
  TBox& B = *Boxes[I];
  // A box still up (the game ends under it) is closed as its close button would.
  EnumThreadWindows(
      B.ThreadId,
      [](HWND W, LPARAM) -> BOOL {
        PostMessageW(W, WM_CLOSE, 0, 0);
        return TRUE;
      },
      0);
  // The thread reads the box's texts: it must be gone before they are.
  if (!WaitForBox(B, 5000))
    TerminateThread(B.Thread, 0);
  CloseHandle(B.Thread);
  Boxes.erase(Boxes.begin() + std::ptrdiff_t(I));
}

} // namespace

std::unique_ptr<TBackend> MakeWin32Backend(const TDesktopOptions& Options) {
  return std::make_unique<TWin32Backend>(Options);
}

std::unique_ptr<TBackend> MakeDesktopBackend(const TDesktopOptions& Options) {
  return MakeWin32Backend(Options);
}

// The Win32 box is the system's own modal box: no process of its own.
void RunErrorBoxProcess() {}
