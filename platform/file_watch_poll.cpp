// The file watch where there is no inotify: the file's size and last write
// time, compared at every look (a few a second cost nothing next to a frame).
#include "platform/file_watch.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Path from its UTF-8 spelling, as the file layer takes names on Windows.
fs::path SystemName(const std::string& Path) {
  return fs::path(std::u8string(Path.begin(), Path.end()));
}

} // namespace

struct TFileWatch::TState {
  fs::path Path;
  bool Present = false;
  std::uintmax_t Size = 0;
  fs::file_time_type Time{};

  // Reads the file's size and time; true when they differ from the last.
  bool Look() {
    std::error_code Error;
    std::uintmax_t NewSize = fs::file_size(Path, Error);
    bool NewPresent = !Error;
    fs::file_time_type NewTime =
        NewPresent ? fs::last_write_time(Path, Error) : fs::file_time_type{};
    if (Error)
      NewPresent = false;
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
  State->Path = SystemName(Path);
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
