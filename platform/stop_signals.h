// SPDX-License-Identifier: Zlib
// The stop signals of a command-line tool (SIGTERM, SIGINT): caught, so that
// the tool ends at a point of its own choosing, by that signal. On Windows,
// where the C library has signal() alone, the same through it.
#pragma once

// Catches SIGTERM and SIGINT, without restarting the call they interrupt (a
// read of a pipe then returns); one the tool was started with ignored (a
// background job's SIGINT) stays ignored. Should the tool not end within
// 2 s of one (stuck writing to a reader that never reads), the process ends
// as an alarm ends it.
void CatchStopSignals();

// The stop signal caught since CatchStopSignals, or 0.
int StopSignalCaught();
