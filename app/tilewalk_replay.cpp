// SPDX-License-Identifier: Zlib
// tilewalk-replay: runs the game on the headless window system from a script
// of ticks, paints, presses and screenshots, and prints the game's state after
// every frame. The interface is described in docs/replay.md.
#include "app/frame_line.h"
#include "app/replay_script.h"
#include "app/version.h"
#include "game/game.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Exit statuses.
constexpr int StatusStartFailed = 1;
constexpr int StatusUsage = 2; // bad command line, bad script line, unreadable or unwritable file

const char Usage[] = "usage: tilewalk-replay [--dir DIR] [--program-dir DIR] [SCRIPT]\n";

struct TOptions {
  std::string Dir;
  std::string ProgramDir;
  std::string Script; // empty or "-": standard input
};

// A failure of the driver itself: its message goes to stderr, after the
// number of the script line, with status 2.
class TDriverError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Standard output no longer takes the frame lines: status 2 as well.
class TOutputError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// ---- Signals -------------------------------------------------------------------

// Raises TOutputError when standard output has failed a write.
void CheckOutput() {
  if (!std::cout)
    throw TOutputError(errno != 0 ? SystemErrorText(errno) : std::string("write failed"));
}

// After a stop signal: the frame lines so far go out, then the driver ends by
// that signal, as it would have without them.
void StopIfSignalled() {
  int Signal = StopSignalCaught();
  if (Signal == 0)
    return;
  std::cout.flush();
  std::signal(Signal, SIG_DFL);
  std::raise(Signal);
}

std::optional<TOptions> ParseOptions(int Argc, char** Argv) {
  TOptions O;
  bool HaveScript = false;
  for (int I = 1; I < Argc; ++I) {
    std::string_view A = Argv[I];
    if ((A == "--dir" || A == "--program-dir") && I + 1 < Argc) {
      (A == "--dir" ? O.Dir : O.ProgramDir) = Argv[++I];
    } else if (!HaveScript && (A == "-" || !A.starts_with("-"))) {
      O.Script = A;
      HaveScript = true;
    } else {
      return std::nullopt;
    }
  }
  return O;
}

// Path made absolute against Base, the folder the driver was started in.
std::string Against(const fs::path& Base, const std::string& Path) {
  fs::path P(Path);
  return (P.is_absolute() ? P : Base / P).lexically_normal().string();
}

// ---- Output --------------------------------------------------------------------

// One line per frame, the game's state after it.
void PrintFrame(std::int64_t Frame, std::string& Line) {
  MakeFrameLine(Frame, Line);
  std::cout.write(Line.data(), std::streamsize(Line.size()));
  CheckOutput();
}

void WriteShot(const TBitmap& Surface, const std::string& File) {
  std::vector<std::uint8_t> Bytes =
      EncodeBmp24(Surface.Width(), Surface.Height(), Surface.Pixels());
  try {
    WriteFileBytes(File, Bytes);
  } catch (const EFOpenError& E) {
    throw TDriverError("cannot write " + Quoted(File) + ": " + E.Reason);
  }
}

// ---- Script --------------------------------------------------------------------

// The script, read from a file descriptor one line at a time.
class TScript {
public:
  explicit TScript(TReadFile& File) : File(File) {}

  // Reads the next line without its line end into Line; false at the end of
  // the script. Raises TDriverError as soon as a line passes MaxScriptLine bytes,
  // without reading the rest of it, and when a read fails.
  bool ReadLine(std::string& Line) {
    Line.clear();
    if (Pos == End && !Fill())
      return false;
    while (true) {
      const char* From = Buf + Pos;
      const void* Nl = std::memchr(From, '\n', End - Pos);
      std::size_t Take = Nl ? std::size_t(static_cast<const char*>(Nl) - From) : End - Pos;
      if (Line.size() + Take > MaxScriptLine)
        throw TDriverError("longer than " + std::to_string(MaxScriptLine) + " bytes");
      Line.append(From, Take);
      Pos += Take;
      if (Nl) {
        ++Pos;
        break;
      }
      if (!Fill())
        break;
    }
    if (!Line.empty() && Line.back() == '\r')
      Line.pop_back();
    return true;
  }

private:
  // Refills the buffer; false at the end of the script.
  bool Fill() {
    // About to wait for a writer: the lines run so far go out first.
    if (File.WouldWait()) {
      std::cout.flush();
      CheckOutput();
    }
    StopIfSignalled();
    std::size_t Got;
    try {
      Got = File.Read(std::span(reinterpret_cast<std::uint8_t*>(Buf), sizeof Buf), StopIfSignalled);
    } catch (const EFileError& E) {
      throw TDriverError("cannot read the script: " + ToolReason(E));
    }
    StopIfSignalled(); // the signal wins over what the read brought
    Pos = 0;
    End = Got;
    return Got > 0;
  }

  TReadFile& File;
  char Buf[1 << 16];
  std::size_t Pos = 0, End = 0;
};

class TReplay {
public:
  TReplay(THeadlessBackend& Window, fs::path StartDir) : Window(Window), StartDir(StartDir) {}

  // Runs one script line; false once the window has closed.
  bool Run(std::string_view Line) {
    const TForm* F = Window.Form();
    TScriptCommand C = ParseScriptLine(Line, F ? F->Width : 0, F ? F->Height : 0);
    switch (C.Kind) {
    case TScriptCommand::Nothing:
      return true;
    case TScriptCommand::Tick:
    case TScriptCommand::Paint:
      return Repeat(C.Kind == TScriptCommand::Tick, C.Count);
    case TScriptCommand::Press:
      Window.Press(PressEvent(C.Button, C.X, C.Y, C.Keys));
      return true;
    case TScriptCommand::Shot:
      WriteShot(Window.Form()->Surface, Against(StartDir, C.ShotFile));
      return true;
    case TScriptCommand::Close:
      return Close();
    }
    return true;
  }

  // The first paint of the window is frame 1.
  void Started() { PrintFrame(++Frame, Line); }

  bool Close() {
    Window.Close();
    return false;
  }

private:
  bool Repeat(bool Tick, std::int64_t N) {
    // A long run stops at a signal; once the window has gone, nothing is left to run.
    for (std::int64_t I = 0; I < N && Window.Form(); ++I) {
      StopIfSignalled();
      int Frames = Tick ? Window.Tick() : Window.Paint() ? 1 : 0;
      for (int F = 0; F < Frames; ++F)
        PrintFrame(++Frame, Line);
    }
    return true;
  }

  THeadlessBackend& Window;
  fs::path StartDir;
  std::int64_t Frame = 0;
  std::string Line; // the output line, reused
};

// Opens the script, or takes standard input for none; nullopt after its message.
std::optional<TReadFile> OpenScript(const TOptions& O, const fs::path& StartDir) {
  if (O.Script.empty() || O.Script == "-")
    return TReadFile::StandardInput();
  std::string Path = Against(StartDir, O.Script);
  try {
    return TReadFile(Path, TReadable::AnyButFolder);
  } catch (const EFileError& E) {
    std::cerr << "tilewalk-replay: cannot open " << Quoted(Path) << ": " << ToolReason(E) << '\n';
    return std::nullopt;
  }
}

// Runs the script against the started game; the exit status.
int RunScript(TReplay& Replay, TScript& Script) {
  std::string Line;
  std::int64_t LineNo = 1;
  try {
    Replay.Started();
    for (;; ++LineNo) {
      StopIfSignalled();
      if (!Script.ReadLine(Line)) {
        Replay.Close(); // the end of the script closes the window
        break;
      }
      if (!Replay.Run(Line))
        break;
    }
    std::cout.flush();
    CheckOutput();
    return 0;
  } catch (const TOutputError& E) {
    std::cerr << "tilewalk-replay: cannot write to standard output: " << E.what() << '\n';
  } catch (const std::exception& E) {
    // A script's fault, or one no script should cause: either way the frame
    // lines that ran come first.
    std::cout.flush();
    std::cerr << "line " << LineNo << ": " << Printable(E.what()) << '\n';
  }
  return StatusUsage;
}

// Starts the game on Window; false, after the start-up's error line, when a
// stage failed. An error no stage should raise counts as a failed stage too.
bool StartGame(std::unique_ptr<THeadlessBackend> Window) {
  try {
    Application.Initialize(std::move(Window));
    Application.CreateForm(MainForm);
    if (Application.Run() == 0)
      return true;
  } catch (const std::exception& E) {
    std::cout.flush();
    std::cerr << "tilewalk-replay: " << Printable(E.what()) << '\n';
  }
  std::cout.flush();
  return false;
}

} // namespace

int main(int Argc, char** Argv) {
  std::ios::sync_with_stdio(false);
  if (Argc == 2 && std::string_view(Argv[1]) == "--version") {
    std::cout << "tilewalk-replay " TILEWALK_VERSION "\n";
    return 0;
  }
  std::optional<TOptions> O = ParseOptions(Argc, Argv);
  if (!O) {
    std::cerr << Usage;
    return StatusUsage;
  }
  std::error_code Ec;
  fs::path StartDir = fs::current_path(Ec);
  if (Ec) {
    std::cerr << "tilewalk-replay: cannot read the current directory: " << Ec.message() << '\n';
    return StatusUsage;
  }
  std::optional<TReadFile> ScriptFile = OpenScript(*O, StartDir);
  if (!ScriptFile)
    return StatusUsage;
  TScript Script(*ScriptFile);
  std::string Dir = O->Dir.empty() ? StartDir.string() : Against(StartDir, O->Dir);
  if (::chdir(Dir.c_str()) != 0) {
    std::cerr << "tilewalk-replay: cannot enter " << Quoted(Dir) << ": " << SystemErrorText(errno)
              << '\n';
    return StatusUsage;
  }
  SetProgramFolder(O->ProgramDir.empty() ? Dir : Against(StartDir, O->ProgramDir));

  auto Backend = std::make_unique<THeadlessBackend>(std::cout);
  THeadlessBackend& Window = *Backend;
  if (!StartGame(std::move(Backend)))
    return StatusStartFailed;
  CatchStopSignals();
  TReplay Replay(Window, StartDir);
  return RunScript(Replay, Script);
}
