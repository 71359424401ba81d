// SPDX-License-Identifier: Zlib
#include "platform/sdl/linux/signals.h"

#include <mutex>
#include <thread>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace {

enum TPhase { StartUp, LoopRuns, Ending };

// Only trivially destructible state: the watcher thread is never joined and
// may wake while the program's static objects are being destroyed.
sigset_t Watched;            // SIGTERM, SIGINT, SIGHUP
sigset_t FoundMask;          // the mask the program started with
std::mutex PhaseLock;        // the phase against the watcher's reaction to it
TPhase Phase = StartUp;      // where the program stands
void (*OnStop)() = nullptr;  // asks the running loop to end
void (*OnLeave)() = nullptr; // ends what must not outlive the program
bool Blocked = false;        // Watched is blocked, FoundMask kept
bool Watching = false;       // the watcher thread runs

void Watch() {
  for (;;) {
    int Signal = 0;
    if (sigwait(&Watched, &Signal) != 0)
      continue;
    std::lock_guard<std::mutex> Hold(PhaseLock);
    if (Phase == StartUp) {
      if (OnLeave)
        OnLeave();
      _exit(1);
    }
    if (Phase == LoopRuns && OnStop)
      OnStop();
  }
}

void SetPhase(TPhase P) {
  std::lock_guard<std::mutex> Hold(PhaseLock);
  Phase = P;
}

} // namespace

void BlockWatchedSignals() {
  if (Blocked)
    return;
  Blocked = true;
  sigemptyset(&Watched);
  sigaddset(&Watched, SIGTERM);
  sigaddset(&Watched, SIGINT);
  sigaddset(&Watched, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &Watched, &FoundMask);
}

void WatchSignals(void (*Stop)(), void (*Leave)()) {
  {
    std::lock_guard<std::mutex> Hold(PhaseLock);
    OnStop = Stop;
    OnLeave = Leave;
    Phase = StartUp;
  }
  if (Watching)
    return;
  Watching = true;
  BlockWatchedSignals();
  // It ends with the process, blocked in its wait or not.
  std::thread(Watch).detach();
}

void SignalsStopLoop() {
  SetPhase(LoopRuns);
}

void SignalsIgnored() {
  SetPhase(Ending);
}

void ResetSignalsInChild() {
  sigprocmask(SIG_SETMASK, &FoundMask, nullptr);
  sigprocmask(SIG_UNBLOCK, &Watched, nullptr);
}
