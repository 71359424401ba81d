// Windows knows SIGINT (Ctrl+C in a console) and SIGTERM only as the C
// runtime's signals: no alarm and no interrupted reads, so a tool waiting for
// input notices the signal once the input comes or ends.
#include "platform/stop_signals.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t Caught = 0;

void OnStopSignal(int Signal) {
  Caught = Signal;
  // The C runtime resets the handler; the next signal ends the program at once.
}

} // namespace

void CatchStopSignals() {
  for (int Signal : {SIGTERM, SIGINT}) {
    if (std::signal(Signal, OnStopSignal) == SIG_IGN)
      std::signal(Signal, SIG_IGN);
  }
}

int StopSignalCaught() {
  return Caught;
}

void EndBySignal(int Signal) {
  std::signal(Signal, SIG_DFL);
  std::raise(Signal);
  std::_Exit(3);
}
