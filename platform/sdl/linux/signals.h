// SPDX-License-Identifier: Zlib
// SIGTERM, SIGINT and SIGHUP end the desktop game at every point of its life.
//
// The three are blocked in every thread and taken by one watcher thread, so
// no handler ever interrupts the game's own code and nothing here has to be
// async-signal-safe. What a signal does depends on where the game stands:
// - before its window is open (start-up, the error box of a failed start-up,
//   a level read that blocks on a pipe whose writer sends nothing): the
//   program ends with status 1 once its error boxes are down. Nothing is
//   left to save, and no blocked read has to be woken;
// - while the message loop runs (an error box up or not): Stop is called on
//   the watcher thread, which asks the loop to close the main form; the
//   program then ends through the close stages with status 0;
// - once the loop has ended: nothing; the program is on its way out with
//   its status (the watcher lives to the end of the process, blocked).
// Child processes start with the signals unblocked again (ResetSignalsInChild).
#pragma once

// Blocks the three signals in the calling thread; before any other thread
// starts, so that every thread inherits the blocked signals. A signal that
// comes before WatchSignals waits for it (the program then ends with status
// 1 as at start-up).
void BlockWatchedSignals();
// Starts watching (again at start-up: a later call only sets Stop and
// Leave); blocks the signals first if BlockWatchedSignals has not. Stop must
// be safe to call from another thread; Leave is called on the watcher's
// thread before a signal ends the program at start-up (it ends the error
// boxes and waits for them). The watcher is the program's first thread of
// its own: started after SDL_Init, it keeps glibc's stdio unlocked while
// Xlib reads its locale files a byte at a time (with the compose table, which
// x11/compose_table.h now spares it, a thread started before cost 5 ms of CPU).
void WatchSignals(void (*Stop)(), void (*Leave)());
// The message loop runs: a signal now calls Stop.
void SignalsStopLoop();
// The loop has ended: a signal now does nothing.
void SignalsIgnored();
// In a child between fork and exec (async-signal-safe): the signals as the
// program found them, unblocked.
void ResetSignalsInChild();
