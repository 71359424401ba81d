#include "platform/sdl/error_box.h"

#include "platform/sdl/signals.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// How the box process learns what to show.
constexpr const char* TitleVar = "TILEWALK_ERROR_BOX_TITLE";
constexpr const char* MessageVar = "TILEWALK_ERROR_BOX_MESSAGE";

std::vector<int> Boxes; // box processes up and not yet reaped

// Ties the calling (just forked) process to its parent: it is killed when
// the parent goes, and goes at once if the parent has gone already.
void DieWithParent(pid_t Parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != Parent)
    _exit(1);
}

pid_t BoxParent = 0; // in a box process: the process SDL's fork leaves behind

void BindSdlChild() {
  DieWithParent(BoxParent);
}

void Forget(int Pid) {
  Boxes.erase(std::remove(Boxes.begin(), Boxes.end(), Pid), Boxes.end());
}

bool Known(int Pid) {
  return std::find(Boxes.begin(), Boxes.end(), Pid) != Boxes.end();
}

} // namespace

int StartBoxProcess(const std::string& Title, const std::string& Message) {
  // Everything the child needs is made before the fork: between fork and
  // exec it may only make async-signal-safe calls (the game has threads).
  std::string TitleEntry = std::string(TitleVar) + "=" + Title;
  std::string MessageEntry = std::string(MessageVar) + "=" + Message;
  std::vector<char*> Env;
  for (char** E = environ; *E; ++E)
    if (std::strncmp(*E, "TILEWALK_ERROR_BOX_", 19) != 0)
      Env.push_back(*E);
  Env.push_back(TitleEntry.data());
  Env.push_back(MessageEntry.data());
  Env.push_back(nullptr);
  char Self[] = "/proc/self/exe";
  std::string Name = Title;
  char* Argv[] = {Name.data(), nullptr};
  // The child reports a failed exec on a pipe that a successful one closes,
  // so that the caller can fall back to a box of its own.
  int Report[2];
  if (pipe2(Report, O_CLOEXEC) != 0)
    return -1;
  pid_t Parent = getpid();
  pid_t Pid = fork();
  if (Pid == 0) {
    DieWithParent(Parent);
    ResetSignalsInChild();
    execve(Self, Argv, Env.data());
    int Error = errno;
    (void)!write(Report[1], &Error, sizeof Error);
    _exit(127);
  }
  close(Report[1]);
  int Error = 0;
  ssize_t Got;
  while ((Got = read(Report[0], &Error, sizeof Error)) < 0 && errno == EINTR) {
  }
  close(Report[0]);
  if (Pid < 0)
    return -1;
  if (Got != 0) {
    while (waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }
  Boxes.push_back(Pid);
  return Pid;
}

bool BoxProcessUp(int Pid, int TimeoutMs) {
  if (!Known(Pid))
    return false;
  auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(TimeoutMs, 0));
  for (;;) {
    int Got = waitpid(Pid, nullptr, TimeoutMs < 0 ? 0 : WNOHANG);
    if (Got == Pid || (Got < 0 && errno != EINTR)) {
      Forget(Pid);
      return false;
    }
    if (TimeoutMs >= 0 && std::chrono::steady_clock::now() >= End)
      return true;
    if (TimeoutMs >= 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool AnyBoxProcessUp() {
  return !Boxes.empty();
}

void EndBoxProcess(int Pid) {
  if (!Known(Pid))
    return;
  kill(Pid, SIGKILL);
  while (waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  Forget(Pid);
}

void RunErrorBoxProcess() {
  const char* Title = std::getenv(TitleVar);
  const char* Message = std::getenv(MessageVar);
  if (!Title || !Message)
    return;
  // SDL shows its X11 box from a child it forks; that child goes with us.
  BoxParent = getpid();
  pthread_atfork(nullptr, nullptr, BindSdlChild);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Title, Message, nullptr) != 0) {
    std::fprintf(stderr, "%s: cannot show the error box: %s\n", Title, SDL_GetError());
    _exit(1);
  }
  _exit(0);
}
