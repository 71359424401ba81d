// SPDX-License-Identifier: Zlib
#include "platform/timer_schedule.h"

#include "platform/forms.h"

#include <algorithm>

// Keeps a clock for each timer, by position in the list: Sync sets the clocks, NextDeadline gives
// the earliest tick, and repeated TakeDue calls hand out due timers until null.
void TTimerSchedule::Sync(const std::vector<TTimer*>& Timers, std::int64_t NowUs) {
  Clocks.resize(Timers.size());
  for (std::size_t I = 0; I < Timers.size(); ++I) {
    TClock& C = Clocks[I];
    TTimer& T = *Timers[I];
    bool On = T.Enabled && T.Interval > 0;
    std::int64_t IntervalUs = std::int64_t(T.Interval) * 1000;
    // A timer that has moved in the list starts afresh too.
    if (C.Timer != &T || !On || C.IntervalUs != IntervalUs)
      C = TClock{&T, false, IntervalUs, 0, 0};
    if (On && !C.Running) {
      C.Running = true;
      C.Start = NowUs;
    }
  }
}

std::int64_t TTimerSchedule::NextDeadline() const {
  std::int64_t Next = NoDeadline;
  for (const TClock& C : Clocks)
    if (C.Running)
      Next = std::min(Next, C.Deadline());
  return Next;
}

TTimer* TTimerSchedule::TakeDue(std::int64_t NowUs) {
  for (TClock& C : Clocks) {
    if (!C.Running || NowUs < C.Deadline())
      continue;
    // However late, the next deadline is the first on the grid after now.
    C.Count = (NowUs - C.Start) / C.IntervalUs;
    // Start 0, interval 10 ms, now 35 ms: Count is 3, the next deadline 40 ms.
    return C.Timer;
  }
  return nullptr;
}
