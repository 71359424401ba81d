// SPDX-License-Identifier: Zlib
// The game's side of the box processes: starting them, waiting for them and
// ending them. The box's own side is platform/sdl/box_process.cpp.
#include "platform/sdl/error_box.h"

#include "platform/sdl/linux/signals.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// One box process and the thread that waits for it. The waiter only sees
// that the process ended (WNOWAIT); the process is reaped when its slot is
// released, so that its id is never another process's while a signal may
// still be sent to it.
struct TBox {
  bool Used = false;
  pid_t Pid = 0;
  bool Gone = false; // the process has ended
  pthread_t Waiter{};
  void (*OnGone)() = nullptr;
};

// Only trivially destructible state, set up statically: a signal's watcher
// thread may end the boxes while the program's static objects are being
// destroyed.
TBox Boxes[MaxBoxProcesses];
pthread_mutex_t Lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t Changed = PTHREAD_COND_INITIALIZER; // a box went or was released
bool Refused = false; // the program is ending on a signal: no box starts any more

class THold {
public:
  THold() { pthread_mutex_lock(&Lock); }
  ~THold() { pthread_mutex_unlock(&Lock); }
  THold(const THold&) = delete;
  THold& operator=(const THold&) = delete;
};

void* WaitForBox(void* Slot) {
  TBox& B = *static_cast<TBox*>(Slot);
  siginfo_t Info{};
  while (waitid(P_PID, id_t(B.Pid), &Info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  void (*Wake)();
  {
    THold Hold;
    B.Gone = true;
    Wake = B.OnGone;
    pthread_cond_broadcast(&Changed);
  }
  if (Wake)
    Wake();
  return nullptr;
}

// The slot of box Pid, or null. Lock held.
TBox* Find(int Pid) {
  for (TBox& B : Boxes)
    if (B.Used && B.Pid == Pid)
      return &B;
  return nullptr;
}

// Waits, Lock held, until B has gone or Deadline (CLOCK_MONOTONIC) has
// passed; a null Deadline waits until it goes. False when B was released by
// another thread meanwhile (it has gone too).
bool WaitGone(TBox& B, int Pid, const timespec* Deadline) {
  while (B.Used && B.Pid == Pid && !B.Gone) {
    int Status = Deadline ? pthread_cond_clockwait(&Changed, &Lock, CLOCK_MONOTONIC, Deadline)
                          : pthread_cond_wait(&Changed, &Lock);
    if (Status == ETIMEDOUT)
      break;
  }
  return B.Used && B.Pid == Pid;
}

timespec After(int Ms) {
  timespec T{};
  clock_gettime(CLOCK_MONOTONIC, &T);
  T.tv_sec += Ms / 1000;
  T.tv_nsec += long(Ms % 1000) * 1000000;
  if (T.tv_nsec >= 1000000000) {
    ++T.tv_sec;
    T.tv_nsec -= 1000000000;
  }
  return T;
}

// Reaps B's process and frees its slot; B has gone. Lock held (its waiter
// needs the lock no more once it has marked B gone).
void Release(TBox& B) {
  pthread_join(B.Waiter, nullptr);
  while (waitpid(B.Pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  B = TBox{};
  pthread_cond_broadcast(&Changed);
}

// Ends box B and waits for it, Lock held: asked first, so that the box
// process takes down the child SDL forked in it; killed if it does not go.
void End(TBox& B) {
  const int Pid = B.Pid;
  if (!B.Gone) {
    kill(Pid, SIGTERM);
    const timespec Patience = After(2000);
    if (!WaitGone(B, Pid, &Patience))
      return;
    if (!B.Gone) {
      kill(Pid, SIGKILL);
      if (!WaitGone(B, Pid, nullptr))
        return;
    }
  }
  Release(B);
}

// The box's text on a pipe of its own, whole before the box starts: the
// title and the message, each ended by a NUL, cut to what a pipe holds
// however small the system makes it.
constexpr std::size_t MaxBoxText = 4096;

std::string BoxText(const std::string& Title, const std::string& Message) {
  std::string T = Title.substr(0, 256);
  std::string M = Message.substr(0, MaxBoxText - T.size() - 2);
  // Not cut inside a UTF-8 character.
  if (M.size() < Message.size())
    while (!M.empty() && (static_cast<unsigned char>(M.back()) & 0xC0) == 0x80)
      M.pop_back();
  return T + '\0' + M + '\0';
}

// A pipe whose read end holds Text, its write end closed; -1 when none.
int TextPipe(const std::string& Text) {
  int P[2];
  if (pipe2(P, O_CLOEXEC | O_NONBLOCK) != 0)
    return -1;
  const ssize_t Put = write(P[1], Text.data(), Text.size());
  close(P[1]);
  if (Put != ssize_t(Text.size())) {
    close(P[0]);
    return -1;
  }
  int Flags = fcntl(P[0], F_GETFL);
  if (Flags < 0 || fcntl(P[0], F_SETFL, Flags & ~O_NONBLOCK) != 0) {
    close(P[0]);
    return -1;
  }
  return P[0];
}

// Ties the calling (just forked) process to its parent: it is killed when
// the parent goes, and goes at once if the parent has gone already.
void DieWithParent(pid_t Parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != Parent)
    _exit(1);
}

// Forks and runs the program anew, named Title, as a box process reading
// Text; its id, or -1 when it could not be run. Lock held, so that no
// signal's watcher ends the boxes between the fork and the box's slot.
pid_t Spawn(const std::string& Title, int Text) {
  // Everything the child needs is made before the fork: between fork and
  // exec it may only make async-signal-safe calls (the game has threads).
  char Self[] = "/proc/self/exe";
  std::string Name = Title;
  std::string Argument = BoxProcessArgument;
  std::string Fd = std::to_string(Text);
  char* Argv[] = {Name.data(), Argument.data(), Fd.data(), nullptr};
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
    fcntl(Text, F_SETFD, 0); // the one descriptor the box keeps
    execve(Self, Argv, environ);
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
  return Pid;
}

} // namespace

int StartBoxProcess(const std::string& Title, const std::string& Message, void (*Gone)()) {
  THold Hold;
  if (Refused)
    return -1;
  TBox* Free = nullptr;
  for (TBox& B : Boxes)
    if (!B.Used && !Free)
      Free = &B;
  if (!Free)
    return -1;
  const int Text = TextPipe(BoxText(Title, Message));
  if (Text < 0)
    return -1;
  const pid_t Pid = Spawn(Title, Text);
  close(Text);
  if (Pid < 0)
    return -1;
  TBox& B = *Free;
  B.Used = true;
  B.Pid = Pid;
  B.OnGone = Gone;
  if (pthread_create(&B.Waiter, nullptr, WaitForBox, &B) != 0) {
    // No waiter: the box cannot be seen to go, so it is not shown at all.
    kill(Pid, SIGKILL);
    while (waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    B = TBox{};
    return -1;
  }
  return Pid;
}

bool BoxProcessUp(int Pid, int TimeoutMs) {
  THold Hold;
  TBox* B = Find(Pid);
  if (!B)
    return false;
  if (TimeoutMs != 0) {
    const timespec Deadline = After(TimeoutMs > 0 ? TimeoutMs : 0);
    if (!WaitGone(*B, Pid, TimeoutMs > 0 ? &Deadline : nullptr))
      return false;
  }
  if (!B->Gone)
    return true;
  Release(*B);
  return false;
}

void EndBoxProcess(int Pid) {
  THold Hold;
  if (TBox* B = Find(Pid))
    End(*B);
}

void EndAllBoxProcesses(bool ForGood) {
  THold Hold;
  Refused = Refused || ForGood;
  for (TBox& B : Boxes)
    if (B.Used)
      End(B);
}
