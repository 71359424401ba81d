#include "platform/stop_signals.h"

#include <csignal>
#include <initializer_list>

#include <unistd.h>

namespace {

volatile std::sig_atomic_t Caught = 0;

void OnStopSignal(int Signal) {
  Caught = Signal;
  // The program stops at its next check; should it be stuck writing to a
  // reader that never reads, the alarm ends it all the same.
  ::alarm(2);
}

} // namespace

void CatchStopSignals() {
  // Without SA_RESTART, so that a read waiting on a pipe returns to be checked.
  struct sigaction A {};
  A.sa_handler = OnStopSignal;
  sigemptyset(&A.sa_mask);
  for (int Signal : {SIGTERM, SIGINT}) {
    struct sigaction Old {};
    if (::sigaction(Signal, nullptr, &Old) == 0 && Old.sa_handler != SIG_IGN)
      ::sigaction(Signal, &A, nullptr);
  }
}

int StopSignalCaught() {
  return Caught;
}

void EndBySignal(int Signal) {
  std::signal(Signal, SIG_DFL);
  std::raise(Signal);
  // A signal held blocked by the caller's parent still ends the program.
  ::_exit(128 + Signal);
}
