// SPDX-License-Identifier: Zlib
// The stop signals through the C library's signal(), and the alarm as a
// timer that ends the process with the status a SIGALRM gives on Linux.
#include "platform/stop_signals.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include <windows.h>

namespace {

volatile std::sig_atomic_t Caught = 0;
HANDLE Timer = nullptr; // the alarm, re-armed by each signal as alarm() is

void OnStopSignal(int Signal) {
  Caught = Signal;
  if (Timer)
    DeleteTimerQueueTimer(nullptr, std::exchange(Timer, nullptr), nullptr);
  CreateTimerQueueTimer(
      &Timer, nullptr, [](void*, BOOLEAN) { std::_Exit(128 + 14); }, nullptr, 2000, 0,
      WT_EXECUTEONLYONCE);
}

} // namespace

void CatchStopSignals() {
  for (int Signal : {SIGTERM, SIGINT}) {
    // The C library says a handler only by replacing it.
    auto Previous = std::signal(Signal, SIG_DFL);
    std::signal(Signal, Previous == SIG_IGN ? SIG_IGN : OnStopSignal);
  }
}

int StopSignalCaught() {
  return Caught;
}
