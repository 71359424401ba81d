// SPDX-License-Identifier: Zlib
// The fixtures every test shares: scratch folders and their files, the
// working directory and the program's folder for one scope, commands run
// with their output caught, a plain level file, pictures as BMP files.
#pragma once

#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "tests/command_lines.h"
#include "tests/windows_skips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif

// A fresh folder under the system's temp dir, removed with everything in it.
class TTempDir {
public:
  TTempDir() {
    // Our own unique name rather than mkdtemp's, which the Windows C library
    // lacks: create_directory makes the folder only when it is new.
    static std::mt19937_64 Names{std::random_device{}()};
    const std::filesystem::path Temp = std::filesystem::temp_directory_path();
    for (int Try = 0; Try < 100 && Path.empty(); ++Try) {
      const std::filesystem::path Name = Temp / ("tilewalk-" + std::to_string(Names()));
      if (std::filesystem::create_directory(Name))
        Path = Name;
    }
    if (Path.empty())
      throw std::runtime_error("cannot make a scratch folder in " + Temp.string());
  }
  ~TTempDir() {
    std::error_code Ec;
    std::filesystem::remove_all(Path, Ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  // The full path of Name inside the folder.
  std::string operator/(const std::string& Name) const { return (Path / Name).string(); }

  // Writes Bytes to Name inside the folder ('\' or '/' between its folders),
  // making the folders first, and gives the file's full path. Raises when
  // the file cannot be written, so a test never runs on a fixture half made.
  std::string Write(const std::string& Name, std::string_view Bytes) const {
    const std::filesystem::path File = Path / SystemPath(Name);
    std::filesystem::create_directories(File.parent_path());
    std::ofstream Out(File, std::ios::binary);
    Out.write(Bytes.data(), std::streamsize(Bytes.size()));
    if (!Out)
      throw std::runtime_error("cannot write the fixture " + File.string());
    return File.string();
  }
  std::string Write(const std::string& Name, const std::vector<std::uint8_t>& Bytes) const {
    return Write(Name, std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
  }

  std::filesystem::path Path;
};

// Runs the rest of a scope in another working directory.
class TChangeDir {
public:
  explicit TChangeDir(const std::filesystem::path& To) : Old(std::filesystem::current_path()) {
    std::filesystem::current_path(To);
  }
  ~TChangeDir() {
    std::error_code Ec;
    std::filesystem::current_path(Old, Ec);
  }
  TChangeDir(const TChangeDir&) = delete;
  TChangeDir& operator=(const TChangeDir&) = delete;

private:
  std::filesystem::path Old;
};

// Makes Folder the program's folder for the rest of a scope; the
// executable's own folder counts again afterwards.
class TProgramFolder {
public:
  explicit TProgramFolder(const std::filesystem::path& Folder) {
    SetProgramFolder(Folder.string());
  }
  ~TProgramFolder() { SetProgramFolder(""); }
  TProgramFolder(const TProgramFolder&) = delete;
  TProgramFolder& operator=(const TProgramFolder&) = delete;
};

// A scratch folder laid out as the game's own, with an empty "Data" folder,
// that is both the working directory and the program's folder while it lives.
class TGameFolder : public TTempDir {
public:
  TGameFolder() { std::filesystem::create_directory(Path / "Data"); }

private:
  TChangeDir In{Path};
  TProgramFolder Program{Path};
};

#ifndef _WIN32
// A full disk without a disk: for the rest of a scope no file, in this
// process or a command it starts, grows past Bytes; a write past that fails
// with EFBIG instead of raising SIGXFSZ.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    ::getrlimit(RLIMIT_FSIZE, &Old);
    OldAction = ::signal(SIGXFSZ, SIG_IGN);
    rlimit New = Old;
    New.rlim_cur = Bytes;
    ::setrlimit(RLIMIT_FSIZE, &New);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &Old);
    ::signal(SIGXFSZ, OldAction);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  rlimit Old{};
  sighandler_t OldAction;
};
#else
// Windows has no limit on a file's size: a test that needs one is skipped
// there (SKIP_ON_WINDOWS) before it gets here.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(long long) { ADD_FAILURE() << "no file size limit on Windows"; }
};
#endif

// The device that takes every byte and gives none.
#ifdef _WIN32
inline const std::string NullDevice = "NUL";
#else
inline const std::string NullDevice = "/dev/null";
#endif

// Makes the FIFO Path (0 on success), as mkfifo does; -1 on Windows, which
// has none.
inline int MakeFifo(const std::string& Path) {
#ifdef _WIN32
  (void)Path;
  return -1;
#else
  return ::mkfifo(Path.c_str(), 0600);
#endif
}

// The whole of File, or nothing when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& File) {
  std::ifstream In(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// The exit status in what std::system gave, -1 when the command did not exit.
inline int ExitStatusOf(int Raw) {
#ifdef _WIN32
  return Raw;
#else
  return WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
#endif
}

// What a command run through the shell left: its exit status (-1 when it
// did not exit), what it wrote to standard output and to standard error.
struct TCommandRun {
  int Status = -1;
  std::string Out, Err;
};

// Runs Command through the shell, its output and errors caught in files in Dir.
inline TCommandRun RunCommand(const std::string& Command, const TTempDir& Dir) {
  const std::string Caught = " >" + ShellWord(Dir / "stdout") + " 2>" + ShellWord(Dir / "stderr");
  const int Raw = std::system(ForTheShell(Command + Caught).c_str());
  TCommandRun Run;
  Run.Status = ExitStatusOf(Raw);
  Run.Out = ReadFile(Dir / "stdout");
  Run.Err = ReadFile(Dir / "stderr");
  return Run;
}

// A level file of Screens screens of 16 x 8 cells: no pictures, solid
// ground in row 7.
inline std::string GroundLevel(int Screens = 1) {
  std::string S = std::to_string(16 * Screens) + "\n8\n\n";
  for (int C = 0; C < 16 * Screens; ++C)
    S += "-1 -1 -1 -1 -1 -1 -1 -1\n";
  for (int C = 0; C < 16 * Screens; ++C)
    S += "0 0 0 0 0 0 0 1\n";
  return S;
}

// A picture given as rows of colours, top row first.
using TPixelRows = std::vector<std::vector<TColor>>;

// A Wd x Ht picture of one colour.
inline TPixelRows Filled(int Wd, int Ht, TColor C) {
  return TPixelRows(Ht, std::vector<TColor>(Wd, C));
}

// A plain bottom-up 24-bit BMP file of W x H pixels, rows top to bottom.
inline std::string Bmp24(int W, int H, const std::vector<TColor>& Pixels) {
  const std::vector<std::uint8_t> B = EncodeBmp24(W, H, Pixels);
  return std::string(B.begin(), B.end());
}

// A plain bottom-up 24-bit BMP file of Pic.
inline std::string Bmp24(const TPixelRows& Pic) {
  const int H = int(Pic.size()), W = H ? int(Pic[0].size()) : 0;
  std::vector<TColor> Pixels;
  for (const auto& Row : Pic)
    Pixels.insert(Pixels.end(), Row.begin(), Row.end());
  return Bmp24(W, H, Pixels);
}

// A TBitmap holding Pic.
inline std::unique_ptr<TBitmap> MakeBitmap(const TPixelRows& Pic) {
  auto B = std::make_unique<TBitmap>();
  int H = int(Pic.size()), W = H ? int(Pic[0].size()) : 0;
  B->SetSize(W, H);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      B->Canvas.SetPixel(X, Y, Pic[Y][X]);
  return B;
}

// The pixels of B as rows, top row first.
inline TPixelRows RowsOf(const TBitmap& B) {
  TPixelRows P(B.Height(), std::vector<TColor>(B.Width()));
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X)
      P[Y][X] = B.Canvas.Pixel(X, Y);
  return P;
}
