// The signals that ask a tool to stop (SIGTERM, SIGINT), turned into a flag
// the tool checks at points where it can stop cleanly, so that it first
// writes out what it holds. The game itself ends by its own handlers
// (platform/sdl/signals.h); this is for the command-line tools.
#pragma once

// From now on SIGTERM and SIGINT set the flag instead of ending the program;
// one the program was started with ignored (a background job's SIGINT) stays
// ignored. A read waiting for input returns early (EINTR) when one comes.
void CatchStopSignals();

// The stop signal caught, or 0.
int StopSignalCaught();

// Ends the program by Signal, as it would have ended had Signal not been caught.
[[noreturn]] void EndBySignal(int Signal);
