// SPDX-License-Identifier: Zlib
#include "app/recording.h"

#include "app/replay_script.h"
#include "platform/files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

std::unique_ptr<TRecordWriter> Writer; // the recording being made, or none
std::string WriterFile;                // its file's name, for the message of a failed write
bool FailureSaid = false;              // that message has been written

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Says once, on standard error, that the recording has stopped being written.
void SayWhenFailed() {
  if (!Writer || Writer->Error() == 0 || FailureSaid)
    return;
  FailureSaid = true;
  std::fprintf(stderr, "%s: cannot write the recording %s: %s; the recording stops here\n",
               Printable(Application.Title).c_str(), Quoted(WriterFile).c_str(),
               SystemErrorText(Writer->Error()).c_str());
}

// A UTF-8 name as a path (names on Windows are UTF-8 in the program).
std::filesystem::path Utf8Path(const std::string& Name) {
  return std::filesystem::path(std::u8string(Name.begin(), Name.end()));
}

TPressKeys KeysOf(TShiftState Shift) {
  return TPressKeys{.Double = Shift.Contains(ssDouble),
                    .Shift = Shift.Contains(ssShift),
                    .Ctrl = Shift.Contains(ssCtrl),
                    .Alt = Shift.Contains(ssAlt)};
}

} // namespace

bool StartRecording(const std::string& File, const std::string& LevelFile, std::string& Why) {
  Writer.reset();
  FailureSaid = false;
  // Creating the file cuts it to nothing: "--record mine.map mine.map" must
  // not wipe out the level it would record.
  std::error_code Ec;
  if (std::filesystem::equivalent(Utf8Path(File), Utf8Path(SystemPath(LevelFile)), Ec)) {
    Why = "will not record over the level " + Quoted(File);
    return false;
  }
  int Fd = CreateForWriting(File);
  if (Fd < 0) {
    Why = "cannot create " + Quoted(File) + ": " + SystemErrorText(errno);
    return false;
  }
  auto W = std::make_unique<TRecordWriter>(Fd, SteadyMs);
  W->Text(RecordingHeader(LevelFile));
  if (!W->Flush()) {
    Why = "cannot write " + Quoted(File) + ": " + SystemErrorText(W->Error());
    return false;
  }
  Writer = std::move(W);
  WriterFile = File;
  return true;
}

void RecordEvents(TForm& F) {
  // The frame clock: a replay's "tick" is one of it.
  if (!F.Timers.empty()) {
    TTimer& Clock = *F.Timers.front();
    Clock.OnTimer = [Handler = Clock.OnTimer](TObject& Sender) {
      if (Writer) {
        Writer->Tick();
        SayWhenFailed();
      }
      if (Handler)
        Handler(Sender);
    };
  }
  // Every replay starts with the first paint: only the ones after it are written.
  F.OnPaint = [Handler = F.OnPaint, First = true](TObject& Sender) mutable {
    if (Writer && !First) {
      Writer->Paint();
      SayWhenFailed();
    }
    First = false;
    if (Handler)
      Handler(Sender);
  };
  F.OnMouseDown = [Handler = F.OnMouseDown](TObject& Sender, TMouseButton Button, TShiftState Shift,
                                            int X, int Y) {
    if (Writer) {
      Writer->Press(Button, X, Y, KeysOf(Shift));
      SayWhenFailed();
    }
    if (Handler)
      Handler(Sender, Button, Shift, X, Y);
  };
  F.OnClose = [Handler = F.OnClose](TObject& Sender, TCloseAction& Action) {
    if (Writer) {
      Writer->Close();
      SayWhenFailed();
    }
    if (Handler)
      Handler(Sender, Action);
  };
}

void FlushRecording() {
  if (!Writer)
    return;
  Writer->Flush();
  SayWhenFailed();
}

bool FinishRecording() {
  if (!Writer)
    return true;
  Writer->Flush();
  SayWhenFailed();
  const bool Written = Writer->Error() == 0;
  Writer.reset();
  return Written;
}
