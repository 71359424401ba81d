// SPDX-License-Identifier: Zlib
// The application, its forms and the headless window system: the event
// delivery both backends share, the error box, and the timer's clock.
#include "game/game.h"
#include "platform/errors.h"
#include "platform/headless/headless.h"
#include "tests/standard_error.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A form that records what its handlers saw, and fails on request.
class TProbeForm : public TForm {
public:
  TProbeForm() {
    Width = 40;
    Height = 30;
    Color = clNavy;
    Timer.Interval = 33;
    Timers.push_back(&Timer);
    OnCreate = [this](TObject&) { Step("create"); };
    OnPaint = [this](TObject&) {
      PaintSawColor = Surface.Canvas.Pixel(Width - 1, Height - 1);
      Surface.Canvas.SetPixel(0, 0, clWhite);
      Step("paint");
    };
    Timer.OnTimer = [this](TObject&) { Step("tick"); };
    OnMouseDown = [this](TObject&, TMouseButton B, TShiftState S, int X, int Y) {
      Button = B;
      Shift = S;
      PressX = X;
      PressY = Y;
      Step("press");
    };
    OnClose = [this](TObject&, TCloseAction& A) {
      A = CloseAction;
      Step("close");
    };
  }

  // Raises FailMessage when Name is FailOn (the step is then not logged),
  // else logs Name.
  void Step(const std::string& Name) {
    if (Name == FailOn)
      throw Exception(FailMessage);
    Log.push_back(Name);
  }

  TTimer Timer;
  std::vector<std::string> Log;
  std::string FailOn;
  std::string FailMessage = "Broken";
  TCloseAction CloseAction = caFree;
  TColor PaintSawColor = clNone;
  TMouseButton Button = mbMiddle;
  TShiftState Shift;
  int PressX = -1, PressY = -1;
};

// The headless window system with the desktop's standard error line.
class TEchoingBackend : public THeadlessBackend {
public:
  using THeadlessBackend::THeadlessBackend;
  bool ErrorsToStandardError() const override { return true; }
};

// One run of the application on the headless window system.
struct TRun {
  std::ostringstream Out;
  THeadlessBackend* Window = nullptr;
  std::unique_ptr<TProbeForm> Form;

  TRun() {
    Application.Reset();
    auto B = std::make_unique<THeadlessBackend>(Out);
    Window = B.get();
    Application.Initialize(std::move(B));
  }
  ~TRun() { Application.Reset(); }
};

std::vector<std::string> Steps(std::initializer_list<const char*> L) {
  return std::vector<std::string>(L.begin(), L.end());
}

TEST(Application, RunShowsTheMainFormWithOnePaint) {
  TRun R;
  Application.CreateForm(R.Form);
  EXPECT_EQ(Application.MainForm, R.Form.get());
  EXPECT_EQ(Application.Run(), 0);
  EXPECT_EQ(R.Form->Log, Steps({"create", "paint"}));
  EXPECT_EQ(R.Form->Surface.Width(), 40);
  EXPECT_EQ(R.Form->Surface.Height(), 30);
}

TEST(Application, PaintFillsTheWindowWithItsColourFirst) {
  TRun R;
  Application.CreateForm(R.Form);
  Application.Run();
  R.Form->Color = clBlack;
  ASSERT_TRUE(R.Window->Paint());
  EXPECT_EQ(R.Form->PaintSawColor, clBlack);
  // The pixel the previous paint drew is filled over too, before OnPaint.
  R.Form->OnPaint = [&](TObject&) { R.Form->PaintSawColor = R.Form->Surface.Canvas.Pixel(0, 0); };
  R.Window->Paint();
  EXPECT_EQ(R.Form->PaintSawColor, clBlack);
}

TEST(Application, FailedStartUpEndsWithStatusOneAndNoWindow) {
  // The design is applied by the constructor, before OnCreate runs.
  struct TFailing : TProbeForm {
    TFailing() { FailOn = "create"; }
  };
  TRun R;
  std::unique_ptr<TFailing> Failing;
  Application.CreateForm(Failing);
  EXPECT_TRUE(Application.StartFailed);
  EXPECT_EQ(Application.Run(), 1);
  EXPECT_EQ(R.Out.str(), "error Broken\n");
  EXPECT_TRUE(Failing->Surface.Empty());
  EXPECT_FALSE(R.Window->Paint());
}

TEST(Application, AnErrorEndsItsHandlerAndIsShownOnce) {
  TRun R;
  Application.CreateForm(R.Form);
  Application.Run();
  R.Form->FailOn = "tick";
  EXPECT_EQ(R.Window->Tick(), 1);
  EXPECT_EQ(R.Window->Tick(), 1);
  EXPECT_EQ(R.Out.str(), "error Broken\n");
  R.Form->FailMessage = "Other";
  R.Window->Tick();
  EXPECT_EQ(R.Out.str(), "error Broken\nerror Other\n");
  // The failing handler stopped at the failure; the others still run.
  EXPECT_EQ(R.Form->Log, Steps({"create", "paint"}));
  R.Window->Paint();
  EXPECT_EQ(R.Form->Log, Steps({"create", "paint", "paint"}));
}

TEST(Application, ErrorMessagesStayOnOneLine) {
  TRun R;
  Application.CreateForm(R.Form);
  Application.Run();
  R.Form->FailOn = "paint";
  R.Form->FailMessage = "two\r\nlines";
  R.Window->Paint();
  EXPECT_EQ(R.Out.str(), "error two  lines\n");
}

TEST(Application, EveryErrorShownIsOneLineOnStandardError) {
  struct TCase {
    const char* Name;
    std::string Message, File, Line;
    std::string Detail = "";
  };
  const TCase Cases[] = {
      {"a message alone", "Broken", "", "tilewalk: Broken\n"},
      {"the system's words after the message", "I/O error 40", "MainMap.map",
       "tilewalk: MainMap.map: I/O error 40 (Too many levels of symbolic links)\n",
       "Too many levels of symbolic links"},
      {"the file being read before it", "Invalid numeric input", "MainMap.map",
       "tilewalk: MainMap.map: Invalid numeric input\n"},
      {"line breaks and control bytes", "two\r\nlines\x1b[2J", "Data\\A\tB.bmp",
       "tilewalk: Data\\A\\x09B.bmp: two  lines\\x1B[2J\n"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::ostringstream Out;
    Application.Reset();
    Application.Title = "tilewalk";
    Application.Initialize(std::make_unique<TEchoingBackend>(Out));
    std::unique_ptr<TProbeForm> Form;
    Application.CreateForm(Form);
    CatchStandardError();
    Application.Dispatch([&] {
      ReadingFile(C.File, [&] {
        Exception E(C.Message);
        E.Detail = C.Detail;
        throw E;
      });
    });
    EXPECT_EQ(CaughtStandardError(), C.Line);
    // The box's text stays as it was.
    std::string Box = C.Message;
    std::replace(Box.begin(), Box.end(), '\n', ' ');
    std::replace(Box.begin(), Box.end(), '\r', ' ');
    EXPECT_EQ(Out.str(), "error " + Box + "\n");
  }
  Application.Reset();
}

TEST(Application, AnErrorKeepsTheInnermostFileAndItsType) {
  try {
    ReadingFile("outer.txt", [] { ReadingFile("inner.txt", [] { throw EReadError(); }); });
    FAIL() << "nothing raised";
  } catch (const EReadError& E) {
    EXPECT_EQ(E.FileName, "inner.txt");
    EXPECT_EQ(E.Message(), "Stream read error");
  }
  // An open error names its file in its message: no second name.
  try {
    TBitmap B;
    B.LoadFromFile("/nonexistent/none.bmp");
    FAIL() << "nothing raised";
  } catch (const EFOpenError& E) {
    EXPECT_EQ(E.FileName, "");
  }
}

TEST(Application, HeadlessErrorsStayOffStandardError) {
  TRun R;
  Application.CreateForm(R.Form);
  Application.Run();
  R.Form->FailOn = "tick";
  CatchStandardError();
  R.Window->Tick();
  EXPECT_EQ(CaughtStandardError(), "");
  EXPECT_EQ(R.Out.str(), "error Broken\n");
}

TEST(Application, OtherExceptionsAreNotSwallowed) {
  TRun R;
  Application.CreateForm(R.Form);
  Application.Run();
  R.Form->Timer.OnTimer = [](TObject&) { throw std::logic_error("bug"); };
  EXPECT_THROW(R.Window->Tick(), std::logic_error);
}

// ---- The error boxes: the loop runs on under them -------------------------------

// Shows R's probe form with error boxes that stay up for Steps passes of the
// loop; its first tick raises "Broken", each later one runs Then (the tick's
// number).
void ShowFailingFirstTick(TRun& R, int Steps, std::function<void(int)> Then) {
  R.Window->BoxSteps = Steps;
  Application.CreateForm(R.Form);
  Application.Run();
  R.Form->Timer.OnTimer = [Ticks = 0, Then](TObject&) mutable {
    if (++Ticks == 1)
      throw Exception("Broken");
    Then(Ticks);
  };
}

TEST(ErrorBox, TicksAndPaintsRunUnderTheBoxPressesDoNot) {
  TRun R;
  ShowFailingFirstTick(R, 3, [&](int Tick) {
    R.Form->Step("tick at " + std::to_string(R.Window->Now()));
    if (Tick == 2) {
      R.Window->Feed(TWindowEvent{.Kind = TEventKind::Press, .X = 1, .Y = 2});
      Application.RequestPaint();
    }
  });
  EXPECT_EQ(R.Window->Tick(), 1); // the box opens
  EXPECT_EQ(R.Out.str(), "error Broken\n");
  EXPECT_EQ(Application.BoxesOpen(), 1);
  // Two passes under the box: a tick (with the press and the paint
  // request), then the press held back, the paint and a tick.
  EXPECT_EQ(R.Window->Tick(), 1);
  EXPECT_EQ(R.Window->Tick(), 1);
  EXPECT_EQ(R.Form->Log, Steps({"create", "paint", "tick at 66", "paint", "tick at 99"}));
  EXPECT_EQ(R.Window->BoxesUp(), 1);
  // The next pass finds the box gone, and its press arrives.
  R.Window->Press(mbLeft, 3, 4, false);
  EXPECT_EQ(R.Window->BoxesUp(), 0);
  EXPECT_EQ(Application.BoxesOpen(), 0);
  EXPECT_EQ(R.Form->Log.back(), "press");
  EXPECT_EQ(R.Form->PressX, 3);
}

TEST(ErrorBox, ANewErrorUnderTheBoxGetsABoxOfItsOwnARepeatedOneNone) {
  TRun R;
  R.Window->BoxSteps = 3;
  Application.CreateForm(R.Form);
  Application.Run();
  const char* Messages[] = {"A", "B", "A", "B", "A"};
  int Ticks = 0;
  std::vector<int> BoxesSeen;
  R.Form->Timer.OnTimer = [&](TObject&) {
    BoxesSeen.push_back(Application.BoxesOpen());
    if (Ticks < 5)
      throw Exception(Messages[Ticks++]);
  };
  for (int I = 0; I < 6; ++I)
    R.Window->Tick();
  EXPECT_EQ(R.Out.str(), "error A\nerror B\n");
  // A's box, then B's beside it, both on one stack; the repeats show nothing.
  EXPECT_EQ(BoxesSeen, (std::vector<int>{0, 1, 2, 1, 0, 0}));
  EXPECT_EQ(R.Window->BoxesUp(), 0);
}

TEST(ErrorBox, AtMostEightBoxesAreOpen) {
  TRun R;
  R.Window->BoxSteps = 1000;
  Application.CreateForm(R.Form);
  Application.Run();
  int Ticks = 0;
  R.Form->Timer.OnTimer = [&](TObject&) { throw Exception("Broken " + std::to_string(++Ticks)); };
  for (int I = 0; I < 10; ++I)
    R.Window->Tick();
  EXPECT_EQ(Application.BoxesOpen(), 8);
  EXPECT_EQ(R.Window->BoxesUp(), 8);
  // The ninth and tenth have no box.
  EXPECT_EQ(R.Out.str().find("Broken 9"), std::string::npos) << R.Out.str();
  EXPECT_NE(R.Out.str().find("error Broken 8\n"), std::string::npos) << R.Out.str();
}

TEST(ErrorBox, ACloseRequestUnderTheBoxEndsTheApplicationAndTakesTheBoxDown) {
  TRun R;
  int LastTick = 0;
  ShowFailingFirstTick(R, 1000, [&](int Tick) {
    LastTick = Tick;
    R.Window->Feed(TWindowEvent{.Kind = TEventKind::Close});
  });
  R.Window->Tick();
  R.Window->Tick();
  EXPECT_EQ(R.Window->BoxesUp(), 1);
  R.Window->Tick();
  EXPECT_TRUE(Application.Terminated);
  EXPECT_EQ(LastTick, 2);
  EXPECT_EQ(R.Window->BoxesUp(), 0);
  EXPECT_EQ(Application.BoxesOpen(), 0);
  EXPECT_EQ(R.Form->Log.back(), "close");
}

TEST(ErrorBox, AFailedStartUpsBoxRunsNoLoop) {
  struct TFailing : TProbeForm {
    TFailing() { FailOn = "create"; }
  };
  TRun R;
  R.Window->BoxSteps = 3;
  std::unique_ptr<TFailing> Failing;
  Application.CreateForm(Failing);
  EXPECT_EQ(R.Window->BoxesUp(), 1);
  EXPECT_EQ(Application.Run(), 1);
  EXPECT_EQ(R.Out.str(), "error Broken\n");
  EXPECT_TRUE(Failing->Log.empty());
  EXPECT_FALSE(R.Window->Paint());
}

// A desktop's loop on the headless window system: Run waits as the desktop's
// does, and every wait for a box is logged.
class TDesktopBackend : public THeadlessBackend {
public:
  using THeadlessBackend::THeadlessBackend;
  bool HostRunsLoop() const override { return false; }
  bool BoxGone(int Id, std::int64_t Until) override {
    Waits.push_back(Until == TTimerSchedule::NoDeadline ? "wait " + std::to_string(Id)
                                                        : "look " + std::to_string(Id));
    return Until == TTimerSchedule::NoDeadline;
  }
  void CloseWindow() override {
    Waits.push_back("close");
    THeadlessBackend::CloseWindow();
  }
  std::vector<std::string> Waits;
};

TEST(ErrorBox, AFailedStartUpWaitsForEveryBoxThenEndsWithStatusOne) {
  struct TFailing : TProbeForm {
    TFailing() {
      OnCreate = [](TObject&) {
        Application.ShowError("First");
        throw Exception("Second");
      };
    }
  };
  std::ostringstream Out;
  Application.Reset();
  auto B = std::make_unique<TDesktopBackend>(Out);
  TDesktopBackend& Desktop = *B;
  Desktop.BoxSteps = 5;
  Application.Initialize(std::move(B));
  std::unique_ptr<TFailing> Failing;
  CatchStandardError();
  Application.CreateForm(Failing);
  EXPECT_EQ(Application.Run(), 1);
  (void)CaughtStandardError();
  EXPECT_EQ(Out.str(), "error First\nerror Second\n");
  // Each is waited for in turn, the newest first, and nothing is left up.
  EXPECT_EQ(Desktop.Waits, Steps({"wait 2", "wait 1", "close"}));
  EXPECT_EQ(Application.BoxesOpen(), 0);
  Application.Reset();
}

TEST(HeadlessTimer, TicksEveryIntervalOnTheVirtualClock) {
  TRun R;
  Application.CreateForm(R.Form);
  Application.Run();
  EXPECT_EQ(R.Window->Now(), 0);
  for (int I = 1; I <= 3; ++I) {
    EXPECT_EQ(R.Window->Tick(), 1);
    EXPECT_EQ(R.Window->Now(), 33 * I);
  }
  EXPECT_EQ(R.Form->Log, Steps({"create", "paint", "tick", "tick", "tick"}));
}

TEST(HeadlessTimer, ADisabledTimerDoesNotTick) {
  TRun R;
  Application.CreateForm(R.Form);
  Application.Run();
  R.Form->Timer.Enabled = false;
  EXPECT_EQ(R.Window->Tick(), 0);
  EXPECT_EQ(R.Window->Now(), 0);
  // Switched on again, it counts a whole interval from now.
  R.Form->Timer.Enabled = true;
  R.Form->Timer.Interval = 10;
  EXPECT_EQ(R.Window->Tick(), 1);
  EXPECT_EQ(R.Window->Now(), 10);
}

TEST(HeadlessTimer, TwoTimersTickInDeadlineOrder) {
  TRun R;
  Application.CreateForm(R.Form);
  TTimer Fast;
  Fast.Interval = 20;
  Fast.OnTimer = [&](TObject&) { R.Form->Step("fast"); };
  R.Form->Timers.push_back(&Fast);
  R.Form->Timer.Interval = 40;
  Application.Run();
  EXPECT_EQ(R.Window->Tick(), 1); // 20: fast
  EXPECT_EQ(R.Window->Tick(), 2); // 40: both
  EXPECT_EQ(R.Window->Now(), 40);
  EXPECT_EQ(R.Form->Log, Steps({"create", "paint", "fast", "tick", "fast"}));
}

TEST(Mouse, PressCarriesButtonShiftAndPosition) {
  struct TCase {
    const char* Name;
    TMouseButton Button;
    bool Double;
    TShiftState Shift;
  };
  const TCase Cases[] = {
      {"left", mbLeft, false, {ssLeft}},
      {"right double", mbRight, true, {ssRight, ssDouble}},
      {"middle", mbMiddle, false, {ssMiddle}},
  };
  for (const TCase& C : Cases) {
    TRun R;
    Application.CreateForm(R.Form);
    Application.Run();
    ASSERT_TRUE(R.Window->Press(C.Button, 7, 29, C.Double)) << C.Name;
    EXPECT_EQ(R.Form->Button, C.Button) << C.Name;
    EXPECT_TRUE(R.Form->Shift == C.Shift) << C.Name;
    EXPECT_EQ(R.Form->Shift.Contains(ssDouble), C.Double) << C.Name;
    EXPECT_EQ(R.Form->PressX, 7) << C.Name;
    EXPECT_EQ(R.Form->PressY, 29) << C.Name;
  }
}

TEST(Close, RunsOnCloseThenNothingMore) {
  TRun R;
  Application.CreateForm(R.Form);
  Application.Run();
  R.Window->Close();
  EXPECT_TRUE(Application.Terminated);
  EXPECT_EQ(R.Window->Tick(), 0);
  EXPECT_FALSE(R.Window->Paint());
  EXPECT_FALSE(R.Window->Press(mbLeft, 1, 1, false));
  R.Window->Close();
  EXPECT_EQ(R.Form->Log, Steps({"create", "paint", "close"}));
}

TEST(Close, CaNoneKeepsTheWindowOpen) {
  TRun R;
  Application.CreateForm(R.Form);
  Application.Run();
  R.Form->CloseAction = caNone;
  R.Window->Close();
  EXPECT_FALSE(Application.Terminated);
  EXPECT_EQ(R.Window->Tick(), 1);
}

TEST(Close, AFailingOnCloseStillEndsTheApplication) {
  TRun R;
  Application.CreateForm(R.Form);
  Application.Run();
  R.Form->FailOn = "close";
  R.Window->Close();
  EXPECT_TRUE(Application.Terminated);
  EXPECT_EQ(R.Out.str(), "error Broken\n");
}

} // namespace

// ---- The game's main window on the headless window system -----------------------

namespace {

// A game in a folder of its own, which is both its working directory and
// its program folder; the process's state is put back afterwards.
class GameWindow : public ::testing::Test {
protected:
  void SetUp() override {
    Out.str("");
    Folder.emplace();
    ResetGame();
    Application.Reset();
    auto B = std::make_unique<THeadlessBackend>(Out);
    Window = B.get();
    Application.Initialize(std::move(B));
  }
  void TearDown() override {
    ResetGame();
    Application.Reset();
    Folder.reset();
  }

  void Write(const std::string& Name, const std::string& Bytes) { Folder->Write(Name, Bytes); }

  // The desktop's way: every error shown also goes to standard error, under
  // the program's name.
  void EchoErrors() {
    Application.Reset();
    Application.Title = "tilewalk";
    auto B = std::make_unique<TEchoingBackend>(Out);
    Window = B.get();
    Application.Initialize(std::move(B));
  }

  // Creates the main form (the start-up stages) and shows it (frame 1).
  int Start() {
    Application.CreateForm(MainForm);
    return Application.Run();
  }

  std::optional<TGameFolder> Folder;
  std::ostringstream Out;
  THeadlessBackend* Window = nullptr;
};

TEST_F(GameWindow, StartUpGivesABorderlessNavyWindowAndTheFirstFrame) {
  Write("MainMap.map", GroundLevel());
  Application.CreateForm(MainForm);
  ASSERT_FALSE(Application.StartFailed) << Out.str();
  EXPECT_EQ(MainForm->Left, 192);
  EXPECT_EQ(MainForm->Top, 114);
  EXPECT_EQ(MainForm->Width, 800);
  EXPECT_EQ(MainForm->Height, 600);
  EXPECT_EQ(MainForm->BorderStyle, bsNone);
  EXPECT_EQ(MainForm->Color, clNavy);
  EXPECT_EQ(MainForm->Timer1.Interval, 33);
  EXPECT_TRUE(MainForm->Timer1.Enabled);
  // Every stage ran: the last ones made the background from the level.
  ASSERT_TRUE(BG);
  EXPECT_EQ(Map.LastCol, 15);
  // No frame has cleared the buffer yet: it is as new, all white.
  ASSERT_TRUE(Buffer);
  EXPECT_EQ(Buffer->Canvas.Pixel(0, 0), clWhite);
  EXPECT_EQ(Buffer->Canvas.Pixel(799, 399), clWhite);
  EXPECT_EQ(Application.Run(), 0);
  EXPECT_EQ(Out.str(), "");
}

// The window's rows: the bands keep the window colour, the middle shows the
// screen buffer pixel for pixel. Returns a description of the first wrong pixel.
std::string WrongPixel(const TBitmap& Surface, const TBitmap& Buf) {
  for (int Y = 0; Y < 600; ++Y)
    for (int X = 0; X < 800; ++X) {
      TColor Want = Y < 100 || Y >= 500 ? clNavy : Buf.Canvas.Pixel(X, Y - 100);
      TColor Got = Surface.Canvas.Pixel(X, Y);
      if (Got != Want)
        return "(" + std::to_string(X) + ", " + std::to_string(Y) + ") is " + std::to_string(Got) +
               ", expected " + std::to_string(Want);
    }
  return "";
}

TEST_F(GameWindow, BandsKeepTheWindowColourAndTheBufferFillsTheMiddle) {
  Write("MainMap.map", GroundLevel());
  ASSERT_EQ(Start(), 0) << Out.str();
  ASSERT_EQ(MainForm->Surface.Width(), 800);
  ASSERT_EQ(MainForm->Surface.Height(), 600);
  EXPECT_EQ(WrongPixel(MainForm->Surface, *Buffer), "") << "after the first paint";
  // A press in the bands and one in the buffer; the marker never reaches
  // into the bands, whatever the game draws.
  Window->Press(mbLeft, 400, 20, false);
  Window->Tick();
  EXPECT_EQ(WrongPixel(MainForm->Surface, *Buffer), "") << "after a press in the top band";
  Window->Press(mbLeft, 300, 495, false);
  for (int I = 0; I < 5; ++I)
    Window->Tick();
  Window->Paint();
  EXPECT_EQ(WrongPixel(MainForm->Surface, *Buffer), "") << "after ticks and a paint";
  EXPECT_EQ(Buffer->Canvas.Pixel(300, 395), clBlack) << "the marker's centre";
}

TEST_F(GameWindow, EveryTickAndEveryPaintIsOneFrame) {
  // No ground: the hero falls 5 pixels in every frame's motion step.
  std::string Empty = "16\n8\n\n";
  Write("MainMap.map", Empty);
  ASSERT_EQ(Start(), 0) << Out.str();
  EXPECT_EQ(HeroY, 5) << "the first paint";
  for (int I = 0; I < 3; ++I)
    Window->Tick();
  EXPECT_EQ(HeroY, 20) << "three ticks";
  Window->Paint();
  Window->Paint();
  EXPECT_EQ(HeroY, 30) << "two paints";
  // A press runs no frame.
  Window->Press(mbLeft, 10, 10, false);
  EXPECT_EQ(HeroY, 30) << "a press";
}

TEST_F(GameWindow, AFailingStartUpStageSkipsTheLaterOnes) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Files;
    std::string Error;
    bool MapSized; // the level reader got as far as sizing the map
    bool BGMade;
    std::string StandardError; // where a terminal shows the error (the desktop's)
  };
  const std::string Garbage = "not a picture at all";
  const TCase Cases[] = {
      {"no level file (stage 9)",
       {},
       "error File not found\n",
       false,
       false,
       "tilewalk: MainMap.map: File not found\n"},
      {"a malformed level (stage 9)",
       {{"MainMap.map", "16\n8\n\nabc\n"}},
       "error Invalid numeric input\n",
       true,
       false,
       "tilewalk: MainMap.map: Invalid numeric input\n"},
      {"a tile picture that is no BMP (stage 8)",
       {{"MainMap.map", GroundLevel()}, {"Data\\Plat.bmp", Garbage}},
       "error Bitmap image is not valid\n",
       false,
       false,
       "tilewalk: Data\\Plat.bmp: Bitmap image is not valid\n"},
      {"a hero strip that is no BMP (stage 12)",
       {{"MainMap.map", GroundLevel()}, {"Data\\MainHeroStep2.bmp", Garbage}},
       "error Bitmap image is not valid\n",
       true,
       true,
       "tilewalk: Data\\MainHeroStep2.bmp: Bitmap image is not valid\n"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TearDown();
    SetUp();
    for (const auto& [Name, Bytes] : C.Files)
      Write(Name, Bytes);
    EchoErrors();
    CatchStandardError();
    EXPECT_EQ(Start(), 1);
    EXPECT_EQ(CaughtStandardError(), C.StandardError);
    EXPECT_EQ(Out.str(), C.Error);
    // What the stages before the failure made exists.
    EXPECT_TRUE(Marker);
    EXPECT_EQ(MarkX, -25);
    EXPECT_EQ(MainForm->Color, clNavy);
    EXPECT_EQ(MainForm->Width, 800);
    EXPECT_TRUE(Buffer);
    EXPECT_EQ(Map.LastCol == 15 && !Map.Blocks.empty(), C.MapSized);
    EXPECT_EQ(bool(BG), C.BGMade);
    // The window was never shown, so nothing ran a frame.
    EXPECT_TRUE(MainForm->Surface.Empty());
    EXPECT_EQ(Buffer->Canvas.Pixel(0, 0), clWhite);
  }
}

TEST_F(GameWindow, AMissingPictureIsNoError) {
  Write("MainMap.map", GroundLevel());
  // In the working directory but not in the program folder: skipped.
  Write("Data\\MainHeroStep2.bmp", Bmp24(Filled(250, 25, clWhite)));
  SetProgramFolder(*Folder / "Data");
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(Out.str(), "");
  EXPECT_EQ(DrawnSlot, 0);
}

TEST_F(GameWindow, CloseRunsTheCloseStages) {
  Write("MainMap.map", GroundLevel());
  Write("Data\\Plat.bmp", Bmp24(Filled(50, 50, clWhite)));
  ASSERT_EQ(Start(), 0) << Out.str();
  ASSERT_TRUE(TileSet[1].Pic);
  Window->Close();
  EXPECT_TRUE(Application.Terminated);
  EXPECT_FALSE(TileSet[1].Pic);
  EXPECT_FALSE(BG);
  EXPECT_FALSE(Buffer);
  // The map and the marker live on to the end of the program.
  EXPECT_EQ(Map.LastCol, 15);
  EXPECT_TRUE(Marker);
  EXPECT_EQ(Window->Tick(), 0);
}

} // namespace
