// The few POSIX calls the command-line tools make that MinGW's C library
// lacks, on the Windows build's include path in place of the system's
// <poll.h>: poll, only to ask whether a read would wait; sigaction, on the C
// library's signal(); alarm, as a timer that ends the process. Only the
// parts the tools use.
#pragma once

#include <csignal>
#include <cstdlib>

#include <io.h>
#include <windows.h>

constexpr short POLLIN = 1;

struct pollfd {
  int fd;
  short events;
  short revents;
};

// Without waiting (Timeout is taken as 0): a file is always readable, a pipe
// when bytes or its end are waiting; a console is taken as about to wait.
inline int poll(pollfd* Fds, unsigned long Count, int /*Timeout*/) {
  int Ready = 0;
  for (unsigned long I = 0; I < Count; ++I) {
    pollfd& P = Fds[I];
    P.revents = 0;
    HANDLE H = reinterpret_cast<HANDLE>(_get_osfhandle(P.fd));
    if (H == INVALID_HANDLE_VALUE)
      continue;
    DWORD Type = GetFileType(H), Avail = 0;
    bool Readable = Type == FILE_TYPE_DISK ||
                    (Type == FILE_TYPE_PIPE &&
                     (!PeekNamedPipe(H, nullptr, 0, nullptr, &Avail, nullptr) || Avail > 0));
    if (Readable && (P.events & POLLIN)) {
      P.revents = POLLIN;
      ++Ready;
    }
  }
  return Ready;
}

using sigset_t = int;

struct sigaction {
  void (*sa_handler)(int);
  sigset_t sa_mask;
  int sa_flags;
};

inline int sigemptyset(sigset_t* Set) {
  *Set = 0;
  return 0;
}

inline int sigaction(int Signal, const struct sigaction* New, struct sigaction* Old) {
  if (Old) {
    // The C library says a handler only by replacing it.
    auto Previous = std::signal(Signal, SIG_DFL);
    if (Previous == SIG_ERR)
      return -1;
    std::signal(Signal, Previous);
    *Old = {};
    Old->sa_handler = Previous;
  }
  if (New && std::signal(Signal, New->sa_handler) == SIG_ERR)
    return -1;
  return 0;
}

// After Seconds, the process ends with the status a SIGALRM gives on Linux;
// 0 cancels. Returns 0 (the time left of an earlier alarm is not kept).
inline unsigned alarm(unsigned Seconds) {
  static HANDLE Timer = nullptr;
  if (Timer) {
    DeleteTimerQueueTimer(nullptr, Timer, nullptr);
    Timer = nullptr;
  }
  if (Seconds > 0)
    CreateTimerQueueTimer(
        &Timer, nullptr, [](void*, BOOLEAN) { std::_Exit(128 + 14); }, nullptr, Seconds * 1000, 0,
        WT_EXECUTEONLYONCE);
  return 0;
}
