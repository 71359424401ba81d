#include "platform/sdl/signals.h"

#include <mutex>
#include <thread>
#include <utility>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace {

enum TPhase { StartUp, LoopRuns, Ending };

sigset_t Watched;             // SIGTERM, SIGINT, SIGHUP
sigset_t FoundMask;           // the mask the program started with
std::mutex PhaseLock;         // the phase against the watcher's reaction to it
TPhase Phase = StartUp;       // where the program stands
bool Quitting = false;        // the watcher is asked to end
std::function<void()> OnStop; // asks the running loop to end
std::thread Watcher;

void Watch() {
  for (;;) {
    int Signal = 0;
    if (sigwait(&Watched, &Signal) != 0)
      continue;
    std::lock_guard<std::mutex> Hold(PhaseLock);
    if (Quitting)
      return;
    if (Phase == StartUp)
      _exit(1); // the box process of a failed start-up goes with us (error_box.h)
    if (Phase == LoopRuns)
      OnStop();
  }
}

void SetPhase(TPhase P) {
  std::lock_guard<std::mutex> Hold(PhaseLock);
  Phase = P;
}

} // namespace

void WatchSignals(std::function<void()> Stop) {
  if (Watcher.joinable())
    return;
  OnStop = std::move(Stop);
  Phase = StartUp;
  Quitting = false;
  sigemptyset(&Watched);
  sigaddset(&Watched, SIGTERM);
  sigaddset(&Watched, SIGINT);
  sigaddset(&Watched, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &Watched, &FoundMask);
  Watcher = std::thread(Watch);
}

void SignalsStopLoop() {
  SetPhase(LoopRuns);
}

void SignalsIgnored() {
  SetPhase(Ending);
}

void StopWatchingSignals() {
  if (!Watcher.joinable())
    return;
  {
    std::lock_guard<std::mutex> Hold(PhaseLock);
    Quitting = true;
  }
  // To the watcher alone: it is the one thread waiting for the signal.
  pthread_kill(Watcher.native_handle(), SIGHUP);
  Watcher.join();
}

void ResetSignalsInChild() {
  sigprocmask(SIG_SETMASK, &FoundMask, nullptr);
  sigset_t Unblock = Watched;
  sigprocmask(SIG_UNBLOCK, &Unblock, nullptr);
}
