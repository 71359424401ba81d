// SPDX-License-Identifier: Zlib
#include "app/recording.h"

#include "app/frame_line.h"
#include "app/replay_script.h"
#include "app/version.h"
#include "platform/errors.h"
#include "platform/files.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr std::size_t MaxRecording = std::size_t(16) << 20;

// The recording being played: its text, read whole before the window opens
// (so that play never waits on a file), and where play stands in it.
struct TPlayback {
  std::string Text;
  std::size_t Next = 0;   // offset of the next line to run
  TScriptCommand Current; // the command under way
  std::int64_t Left = 0;  // frames it has still to run
  int Width = 0, Height = 0;
  std::int64_t Frame = 0;  // frames shown
  std::string Line;        // the frame line, reused
  std::FILE* Out = stdout; // where it goes
  TBitmap LastShown;       // the window as the last frame left it
  bool PaintRuns = true;   // the next paint runs a frame: the first one, or the recording's
  bool Ended = false;
};
TPlayback Playback;

// The line of T at Pos, without its line end, Pos moved past it; false at
// the end. A line
// of more than MaxScriptLine bytes (a CR before its end included) is left
// longer than that, for the caller to refuse.
bool NextLine(std::string_view T, std::size_t& Pos, std::string_view& Line) {
  if (Pos >= T.size())
    return false;
  std::size_t End = T.find('\n', Pos);
  if (End == std::string::npos)
    End = T.size();
  Line = T.substr(Pos, End - Pos);
  Pos = End + 1;
  if (Line.size() <= MaxScriptLine && !Line.empty() && Line.back() == '\r')
    Line.remove_suffix(1);
  return true;
}

// After every frame: its line goes out at once, and the window is kept.
void Shown(TForm& F) {
  MakeFrameLine(++Playback.Frame, Playback.Line);
  std::fwrite(Playback.Line.data(), 1, Playback.Line.size(), Playback.Out);
  std::fflush(Playback.Out);
  Playback.LastShown.SetSize(F.Surface.Width(), F.Surface.Height());
  Playback.LastShown.Canvas.Draw(0, 0, &F.Surface);
}

} // namespace

bool LoadPlayback(const std::string& File, const std::string& LevelFile, int Width, int Height,
                  std::string& Why) {
  Playback.Text.clear();
  Playback.Next = 0;
  Playback.Current = {};
  Playback.Left = 0;
  Playback.Frame = 0;
  Playback.PaintRuns = true;
  Playback.Ended = false;
  Playback.Width = Width;
  Playback.Height = Height;
  try {
    TFileBytes B = ReadFileBytes(File, MaxRecording + 1);
    if (B.Size > MaxRecording) {
      Why = Quoted(File) + " is larger than 16 MiB";
      return false;
    }
    Playback.Text.assign(reinterpret_cast<const char*>(B.Data.get()), B.Size);
  } catch (const Exception& E) {
    Why = E.Message();
    return false;
  }
  // Every line is checked now, so that a bad one cannot stop play half way.
  TRecordingHeader H;
  if (!CheckRecording(Playback.Text, Width, Height, H, Why)) {
    Why = Quoted(File) + ": " + Why;
    return false;
  }
  const std::string Title = Printable(Application.Title);
  if (!H.Version.empty() && H.Version != TILEWALK_VERSION)
    std::fprintf(stderr, "%s: warning: %s was recorded by tilewalk %s, this is %s; playing on\n",
                 Title.c_str(), Quoted(File).c_str(), Printable(H.Version).c_str(),
                 TILEWALK_VERSION);
  const std::string Level = FileSha256(LevelFile);
  if (!H.LevelSha256.empty() && H.LevelSha256 != "unknown" && Level != "unknown" &&
      H.LevelSha256 != Level)
    std::fprintf(stderr, "%s: warning: %s was recorded on another level than %s; playing on\n",
                 Title.c_str(), Quoted(File).c_str(), Quoted(ExpandFileName(LevelFile)).c_str());
  return true;
}

bool CheckRecording(std::string_view Text, int Width, int Height, TRecordingHeader& Header,
                    std::string& Why) {
  std::string_view Line;
  std::size_t Pos = 0;
  for (std::int64_t N = 1; NextLine(Text, Pos, Line); ++N) {
    if (Line.size() > MaxScriptLine) {
      Why =
          "line " + std::to_string(N) + ": longer than " + std::to_string(MaxScriptLine) + " bytes";
      return false;
    }
    try {
      ParseScriptLine(Line, Width, Height);
    } catch (const TScriptError& E) {
      Why = "line " + std::to_string(N) + ": " + E.what();
      return false;
    }
    ReadHeaderLine(Line, Header);
  }
  return true;
}

void PlayOnForm(TForm& F, std::FILE* Lines) {
  Playback.Out = Lines;
  if (F.Timers.empty())
    return;
  TTimer& Clock = *F.Timers.front();
  // The game's own handlers, which the recording's events go to.
  auto Tick = Clock.OnTimer;
  auto Paint = F.OnPaint;
  auto Press = F.OnMouseDown;
  for (TTimer* T : F.Timers)
    T->OnTimer = nullptr; // every frame comes from the recording
  F.OnMouseDown = nullptr;
  // The first paint is the game's first frame, as in every replay, and the
  // recording's repaints run one too; the window's own (it was uncovered)
  // show the last frame again.
  F.OnPaint = [&F, Paint](TObject& Sender) {
    if (Playback.PaintRuns) {
      Playback.PaintRuns = false;
      if (Paint)
        Paint(Sender);
      Shown(F);
    } else {
      F.Canvas.Draw(0, 0, &Playback.LastShown);
    }
  };
  Clock.OnTimer = [&F, Tick, Press](TObject& Sender) {
    std::string_view Line;
    while (!Playback.Ended) {
      if (Playback.Left == 0) {
        if (!NextLine(Playback.Text, Playback.Next, Line)) {
          Playback.Ended = true;
          break;
        }
        // Checked by LoadPlayback: it parses.
        Playback.Current = ParseScriptLine(Line, Playback.Width, Playback.Height);
        const TScriptCommand& C = Playback.Current;
        if (C.Kind == TScriptCommand::Close) {
          Playback.Ended = true;
          break;
        }
        if (C.Kind == TScriptCommand::Press && Press)
          Application.Dispatch([&] { Press(F, C.Button, PressShift(C.Button, C.Keys), C.X, C.Y); });
        if (C.Kind == TScriptCommand::Tick || C.Kind == TScriptCommand::Paint)
          Playback.Left = C.Count;
        continue;
      }
      --Playback.Left;
      if (Playback.Current.Kind == TScriptCommand::Tick) {
        Application.Dispatch([&] {
          if (Tick)
            Tick(Sender);
        });
        Shown(F);
      } else {
        Playback.PaintRuns = true;
        Application.PaintForm(F); // shows its frame (OnPaint above)
      }
      return;
    }
    Application.CloseMainForm();
  };
}
