// SPDX-License-Identifier: Zlib
// SDL's error box in a process of its own, so that the game's message loop
// runs on while the box is up.
//
// SDL's X11 box is modal in the worst way: SDL forks a child to show it and
// waits for that child, so no event, tick or signal reaches the game until it
// is dismissed, and a killed game leaves the child's box on screen. Showing it
// from a second thread is no way out: SDL's box code also touches the video
// state the loop's thread is using. So the box is a process of its own: the
// program itself, started anew in box mode (RunErrorBoxProcess), and SDL's
// video never started in it.
//
// Only the game starts a box. The box process is told so by an argument no
// user passes (BoxProcessArgument) with the number of a descriptor the game
// hands it: a pipe that holds the title and the message and nothing else.
// Nothing of its environment makes a box. The box process runs no program:
// with no X display it shows nothing and says so on standard error (SDL
// would otherwise try a dialog program found on PATH, zenity), and its PATH
// names no folder, so that no failure of SDL's own box can run one either.
//
// The game waits for each box on a thread of its own, which calls Gone when
// the box has gone; the loop sleeps in its event wait meanwhile. No box
// outlives the game: the game ends its boxes and waits for them before it
// exits, on every path (EndBoxProcess, EndAllBoxProcesses; a box process
// asked to end takes down the child SDL forked in it and waits for it), and
// a game killed outright takes them along (PR_SET_PDEATHSIG).
#pragma once

#include <string>

// The argument, after the program's name, that makes the program a box
// process; the descriptor's number follows it.
inline constexpr const char* BoxProcessArgument = "--error-box-of-the-game";

// The most boxes up at once.
constexpr int MaxBoxProcesses = 8;

// Starts a box process showing Message under Title; its process id, or -1
// when it cannot be started (no fork, the program cannot be run anew, or
// MaxBoxProcesses are up). Gone is called, on another thread, once the box
// has gone (dismissed, or ended); it must be safe to call from any thread.
int StartBoxProcess(const std::string& Title, const std::string& Message, void (*Gone)());
// True while box Pid is up; waits up to TimeoutMs for it to go (-1: until it
// goes). Once it has gone, Pid is no box any more.
bool BoxProcessUp(int Pid, int TimeoutMs);
// Takes box Pid off the screen and waits for its process, if it is up.
void EndBoxProcess(int Pid);
// Takes every box down and waits for their processes; safe on any thread.
// ForGood: no box starts any more (the program is about to end).
void EndAllBoxProcesses(bool ForGood);

// When this process was started as a box process, shows the box and ends the
// process; otherwise returns at once. The first thing the program does.
void RunErrorBoxProcess();
