// The application, its forms and the headless window system: the event
// delivery both backends share, the error box, and the timer's clock.
#include "platform/errors.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <memory>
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

  // Records Name, then raises Fail's message when Name is FailOn.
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

TEST(Application, OtherExceptionsAreNotSwallowed) {
  TRun R;
  Application.CreateForm(R.Form);
  Application.Run();
  R.Form->Timer.OnTimer = [](TObject&) { throw std::logic_error("bug"); };
  EXPECT_THROW(R.Window->Tick(), std::logic_error);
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
