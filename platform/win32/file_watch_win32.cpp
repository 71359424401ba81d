// SPDX-License-Identifier: Zlib
// The file watch on Windows: the file's size and last write time, read with
// GetFileAttributesExW at every look (a few a second cost nothing next to a
// frame). Its time counts in 100 ns steps, where the C library's stat gives
// whole seconds, which would miss a save of the same size within a second.
#include "platform/file_watch.h"

#include "platform/win32/wide.h"

#include <windows.h>

#include <cstdint>
#include <utility>

struct TFileWatch::TState {
  std::wstring Path;
  bool Present = false;
  std::uint64_t Size = 0;
  std::uint64_t Time = 0;

  // Reads the file's size and time; true when they differ from the last.
  bool Look() {
    WIN32_FILE_ATTRIBUTE_DATA A{};
    bool NewPresent = ::GetFileAttributesExW(Path.c_str(), GetFileExInfoStandard, &A) != 0 &&
                      !(A.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    std::uint64_t NewSize =
        NewPresent ? (std::uint64_t(A.nFileSizeHigh) << 32) | A.nFileSizeLow : 0;
    std::uint64_t NewTime = NewPresent ? (std::uint64_t(A.ftLastWriteTime.dwHighDateTime) << 32) |
                                             A.ftLastWriteTime.dwLowDateTime
                                       : 0;
    // A removed file is no save (the file that comes in its place is), so
    // only a present file counts as a change.
    bool Changed = NewPresent && (!Present || NewSize != Size || NewTime != Time);
    Present = NewPresent;
    Size = NewSize;
    Time = NewTime;
    return Changed;
  }
};

TFileWatch::TFileWatch(const std::string& Path) : State(std::make_unique<TState>()) {
  State->Path = Wide(Path);
  State->Look();
}

TFileWatch::~TFileWatch() = default;

bool TFileWatch::Watching() const {
  return true;
}

bool TFileWatch::Saved() {
  if (State->Look()) {
    Changing = true;
    return false;
  }
  return std::exchange(Changing, false);
}
