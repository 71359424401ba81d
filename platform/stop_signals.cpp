// SPDX-License-Identifier: Zlib
#include "platform/stop_signals.h"

#include <csignal>
#include <initializer_list>

#include <unistd.h>

namespace {

// The handler leaves the signal's number here for the program to poll, and sets an alarm as a time
// limit.
volatile std::sig_atomic_t Caught = 0;

void OnStopSignal(int Signal) {
  Caught = Signal;
  ::alarm(2);
}

} // namespace

void CatchStopSignals() {
  // Zeroed flags leave out SA_RESTART, so an interrupted read fails with EINTR.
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
