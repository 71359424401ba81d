// SPDX-License-Identifier: Zlib
// The one timer schedule every backend's loop runs on, driven by a clock the
// test sets.
#include "platform/forms.h"
#include "platform/timer_schedule.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Each row: the clock readings at which the loop looks for due ticks, and
// which of them deliver a tick of a 33 ms timer started at 0.
struct TScheduleCase {
  const char* Name;
  std::vector<std::int64_t> Looks; // microseconds
  std::vector<bool> Ticks;
  std::int64_t NextAfter; // the next deadline after the last look
};

// ctest names a row by its name, not its bytes.
void PrintTo(const TScheduleCase& C, std::ostream* Os) {
  *Os << C.Name;
}

class Schedule : public ::testing::TestWithParam<TScheduleCase> {};

TEST_P(Schedule, DeliversTicksOnTheGrid) {
  const TScheduleCase& C = GetParam();
  TTimer T;
  T.Interval = 33;
  std::vector<TTimer*> Timers{&T};
  TTimerSchedule S;
  S.Sync(Timers, 0);
  std::vector<bool> Got;
  for (std::int64_t Now : C.Looks) {
    S.Sync(Timers, Now);
    bool Ticked = S.TakeDue(Now) == &T;
    // Never two ticks for one look, however late it is.
    EXPECT_EQ(S.TakeDue(Now), nullptr) << "at " << Now;
    Got.push_back(Ticked);
  }
  EXPECT_EQ(Got, C.Ticks);
  EXPECT_EQ(S.NextDeadline(), C.NextAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Timer, Schedule,
    ::testing::Values(
        TScheduleCase{"on_time", {33000, 66000, 99000}, {true, true, true}, 132000},
        TScheduleCase{"early_look_waits", {32999, 33000}, {false, true}, 66000},
        // Three intervals late: one tick, and the next stays on the grid.
        TScheduleCase{
            "late_tick_comes_once", {100000, 100001, 132000}, {true, false, true}, 165000},
        TScheduleCase{
            "a_little_late_does_not_drift", {33500, 66100, 99900}, {true, true, true}, 132000}),
    [](const ::testing::TestParamInfo<TScheduleCase>& I) { return std::string(I.param.Name); });

TEST(Schedule, ATimerSwitchedOnOrRetunedCountsFromThen) {
  TTimer T;
  T.Interval = 33;
  T.Enabled = false;
  std::vector<TTimer*> Timers{&T};
  TTimerSchedule S;
  S.Sync(Timers, 0);
  EXPECT_EQ(S.NextDeadline(), TTimerSchedule::NoDeadline);
  T.Enabled = true;
  S.Sync(Timers, 10000);
  EXPECT_EQ(S.NextDeadline(), 43000);
  T.Interval = 50;
  S.Sync(Timers, 20000);
  EXPECT_EQ(S.NextDeadline(), 70000);
  T.Interval = 0; // a zero interval never ticks
  S.Sync(Timers, 30000);
  EXPECT_EQ(S.NextDeadline(), TTimerSchedule::NoDeadline);
  EXPECT_EQ(S.TakeDue(1000000), nullptr);
}

TEST(Schedule, TimersDueTogetherComeInTheFormsOrder) {
  TTimer A, B;
  A.Interval = 10;
  B.Interval = 10;
  std::vector<TTimer*> Timers{&A, &B};
  TTimerSchedule S;
  S.Sync(Timers, 0);
  EXPECT_EQ(S.TakeDue(10000), &A);
  EXPECT_EQ(S.TakeDue(10000), &B);
  EXPECT_EQ(S.TakeDue(10000), nullptr);
}

} // namespace
