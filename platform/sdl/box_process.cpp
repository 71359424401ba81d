// SPDX-License-Identifier: Zlib
// The box process's side: the program started anew by the game to show one
// error box (error_box.h).
#include "platform/sdl/error_box.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The arguments of this process, as the system started it.
std::vector<std::string> Arguments() {
  std::vector<std::string> Args;
  const int Fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (Fd < 0)
    return Args;
  std::string All;
  char Buf[4096];
  ssize_t Got;
  while ((Got = read(Fd, Buf, sizeof Buf)) > 0 || (Got < 0 && errno == EINTR))
    if (Got > 0)
      All.append(Buf, std::size_t(Got));
  close(Fd);
  for (std::size_t At = 0; At < All.size();) {
    const std::size_t End = All.find('\0', At);
    Args.push_back(All.substr(At, End - At));
    At = End == std::string::npos ? All.size() : End + 1;
  }
  return Args;
}

// The descriptor the game handed this process, when it started it as a box
// process: the box argument, then the number of an open pipe; -1 otherwise.
int TextDescriptor() {
  const std::vector<std::string> Args = Arguments();
  if (Args.size() != 3 || Args[1] != BoxProcessArgument || Args[2].empty() || Args[2].size() > 6 ||
      Args[2].find_first_not_of("0123456789") != std::string::npos)
    return -1;
  const int Fd = std::atoi(Args[2].c_str());
  struct stat St {};
  if (fstat(Fd, &St) != 0 || !S_ISFIFO(St.st_mode))
    return -1;
  return Fd;
}

// The title and the message from the game's pipe Fd: each ended by a NUL.
bool ReadText(int Fd, std::string& Title, std::string& Message) {
  std::string Text;
  char Buf[4096];
  ssize_t Got;
  while (Text.size() <= 1 << 16 &&
         ((Got = read(Fd, Buf, sizeof Buf)) > 0 || (Got < 0 && errno == EINTR)))
    if (Got > 0)
      Text.append(Buf, std::size_t(Got));
  close(Fd);
  // A NUL inside the message ends what the box shows of it, as it would in
  // SDL's own string.
  const std::size_t TitleEnd = Text.find('\0');
  if (TitleEnd == std::string::npos || TitleEnd + 1 >= Text.size() || Text.back() != '\0')
    return false;
  Title = Text.substr(0, TitleEnd);
  Message = Text.substr(TitleEnd + 1, Text.size() - TitleEnd - 2);
  return true;
}

// SDL shows its X11 box from a child it forks, and would fork another to
// run a dialog program if that box failed. Each child says who it is on
// Children, goes when this process goes, and goes at once once this process
// is ending. SIGTERM, SIGINT and SIGHUP are blocked here and taken by
// Watch, which ends the children; SDL, waiting for them, then returns.
pid_t BoxParent = 0;
int Children[2] = {-1, -1};
sigset_t Ending;
std::atomic<bool> Stopping{false};

void InSdlChild() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != BoxParent)
    _exit(1);
  const pid_t Self = getpid();
  (void)!write(Children[1], &Self, sizeof Self);
  if (Stopping)
    _exit(1);
  sigprocmask(SIG_UNBLOCK, &Ending, nullptr);
}

// True when Pid is a child of this process not yet reaped, so that its id
// is no other process's.
bool OurChild(pid_t Pid) {
  siginfo_t Info{};
  return waitid(P_PID, id_t(Pid), &Info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

void* Watch(void*) {
  int Signal = 0;
  while (sigwait(&Ending, &Signal) != 0) {
  }
  Stopping = true;
  // Every child SDL forked so far, and any it forks from now on.
  pid_t Pid = 0;
  ssize_t Got;
  while ((Got = read(Children[0], &Pid, sizeof Pid)) == sizeof Pid || (Got < 0 && errno == EINTR))
    if (Got == sizeof Pid && OurChild(Pid))
      kill(Pid, SIGKILL);
  return nullptr;
}

[[noreturn]] void ShowBox(const std::string& Title, const std::string& Message) {
  // With no display SDL would run a dialog program found on PATH instead.
  Display* D = XOpenDisplay(nullptr);
  if (!D) {
    std::fprintf(stderr, "%s: cannot show the error box: no X display answers\n", Title.c_str());
    _exit(1);
  }
  XCloseDisplay(D);
  setenv("PATH", "/dev/null", 1); // no folder: no program is found on it
  BoxParent = getpid();
  sigemptyset(&Ending);
  sigaddset(&Ending, SIGTERM);
  sigaddset(&Ending, SIGINT);
  sigaddset(&Ending, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &Ending, nullptr);
  pthread_t Watcher;
  if (pipe2(Children, O_CLOEXEC) != 0 || pthread_create(&Watcher, nullptr, Watch, nullptr) != 0) {
    std::fprintf(stderr, "%s: cannot show the error box: %s\n", Title.c_str(),
                 std::strerror(errno));
    _exit(1);
  }
  pthread_atfork(nullptr, nullptr, InSdlChild);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const int Shown =
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Title.c_str(), Message.c_str(), nullptr);
  if (Shown != 0 && !Stopping) {
    std::fprintf(stderr, "%s: cannot show the error box: %s\n", Title.c_str(), SDL_GetError());
    _exit(1);
  }
  _exit(0);
}

} // namespace

void RunErrorBoxProcess() {
  const int Fd = TextDescriptor();
  if (Fd < 0)
    return;
  std::string Title, Message;
  if (!ReadText(Fd, Title, Message)) {
    std::fprintf(stderr, "error box: the game sent no title and message\n");
    _exit(2);
  }
  ShowBox(Title, Message);
}
