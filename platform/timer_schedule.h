// SPDX-License-Identifier: Zlib
// When the form's timers tick. Every backend's loop runs on this one
// schedule, given its own clock.
#pragma once

#include <cstdint>
#include <vector>

class TTimer;

// A running timer ticks at Start + n x Interval, Start being the moment it
// was switched on or its interval last changed. A late tick is delivered
// once, never as a burst, and the next one stays on the grid, so ticks
// never drift however late one was.
class TTimerSchedule {
public:
  // Follows the timers' settings as of NowUs (microseconds): a timer switched
  // on, or whose interval changed, starts counting from NowUs.
  void Sync(const std::vector<TTimer*>& Timers, std::int64_t NowUs);
  // The earliest deadline of a running timer; NoDeadline when none runs.
  std::int64_t NextDeadline() const;
  // A timer whose deadline has come by NowUs, its deadline moved past NowUs;
  // null when none is due. Timers due together come in the form's order.
  TTimer* TakeDue(std::int64_t NowUs);
  // Forgets every timer.
  void Clear() { Clocks.clear(); }

  static constexpr std::int64_t NoDeadline = INT64_MAX;

private:
  struct TClock {
    TTimer* Timer = nullptr;
    bool Running = false;
    std::int64_t IntervalUs = 0;
    std::int64_t Start = 0;
    std::int64_t Count = 0; // ticks since Start: the next is due at Start + (Count + 1) x Interval
    std::int64_t Deadline() const { return Start + (Count + 1) * IntervalUs; }
  };
  std::vector<TClock> Clocks;
};
