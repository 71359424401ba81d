// SPDX-License-Identifier: Zlib
// The file watch on Linux: inotify on the file's folder, and on the folder of
// the file a symbolic link names, since a save writes through the link.
#include "platform/file_watch.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// What a save does to the file's name: writes it (in place, or a file
// created there anew), or renames another file onto it. Its removal alone is
// no save: the file that comes in its place is.
constexpr std::uint32_t SaveEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_MOVED_TO;

// Reads past this many buffers of events in one look are left for the next,
// so a file written without pause cannot hold the caller.
constexpr int MaxReadsPerLook = 64;

// Path's folder ("." for none) and its name within it.
std::pair<std::string, std::string> Split(const std::string& Path) {
  std::string::size_type Slash = Path.find_last_of('/');
  if (Slash == std::string::npos)
    return {".", Path};
  return {Slash == 0 ? "/" : Path.substr(0, Slash), Path.substr(Slash + 1)};
}

} // namespace

struct TFileWatch::TState {
  int Fd = -1;
  std::vector<std::pair<int, std::string>> Names; // watch and the file's name in its folder
  ~TState() {
    if (Fd >= 0)
      ::close(Fd);
  }

  void Add(const std::string& Path) {
    auto [Folder, Name] = Split(Path);
    int Wd = ::inotify_add_watch(Fd, Folder.c_str(), SaveEvents | IN_ONLYDIR);
    if (Wd >= 0)
      Names.emplace_back(Wd, Name);
  }

  // True when an event since the last look is a save of the file.
  bool Drain() {
    bool Saved = false;
    alignas(inotify_event) std::array<char, 16 * 1024> Buffer;
    for (int Reads = 0; Reads < MaxReadsPerLook; ++Reads) {
      ssize_t Got = ::read(Fd, Buffer.data(), Buffer.size());
      if (Got <= 0)
        break; // EAGAIN: nothing more now
      for (ssize_t At = 0; At + ssize_t(sizeof(inotify_event)) <= Got;) {
        inotify_event E;
        std::memcpy(&E, Buffer.data() + At, sizeof E);
        const char* Name = Buffer.data() + At + sizeof E;
        At += ssize_t(sizeof E + E.len);
        if (E.mask & IN_Q_OVERFLOW) {
          Saved = true; // events were lost: one of them may have been a save
          continue;
        }
        if (E.len == 0 || !(E.mask & SaveEvents))
          continue;
        for (const auto& [Wd, Watched] : Names)
          if (Wd == E.wd && Watched == Name)
            Saved = true;
      }
    }
    return Saved;
  }
};

TFileWatch::TFileWatch(const std::string& Path) : State(std::make_unique<TState>()) {
  State->Fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (State->Fd < 0)
    return;
  State->Add(Path);
  char Resolved[PATH_MAX];
  if (::realpath(Path.c_str(), Resolved) && Split(Resolved) != Split(Path))
    State->Add(Resolved);
}

TFileWatch::~TFileWatch() = default;

bool TFileWatch::Watching() const {
  return !State->Names.empty();
}

bool TFileWatch::Saved() {
  if (State->Fd < 0)
    return false;
  if (State->Drain()) {
    Changing = true;
    return false;
  }
  return std::exchange(Changing, false);
}
