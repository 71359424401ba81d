// SDL's error box in a process of its own, so that the game's message loop
// runs on while the box is up.
//
// SDL's X11 box is modal in the worst way: SDL forks a child to show it and
// waits for that child, so no event, tick or signal reaches the game until it
// is dismissed, and a killed game leaves the child's box on screen. Showing it
// from a second thread is no way out: SDL's box code also touches the video
// state the loop's thread is using. So the box is a process of its own: the
// program itself, started anew in box mode (RunErrorBoxProcess), with nothing
// but the title and the message, and SDL's video never started in it.
//
// No box outlives the game: the box process and the child SDL forks in it are
// bound to their parents (PR_SET_PDEATHSIG), so they go when the game goes,
// SIGKILL included, and EndErrorBox takes a box down when the game ends with
// one up.
#pragma once

#include <string>

// Starts a box process showing Message under Title; its process id, or -1
// when it cannot be started (no fork, or the program cannot be run anew).
int StartBoxProcess(const std::string& Title, const std::string& Message);
// True while box Pid is up; waits up to TimeoutMs for it to go (-1: until it
// goes). Once it has gone, Pid is no box any more.
bool BoxProcessUp(int Pid, int TimeoutMs);
// True while any box is up.
bool AnyBoxProcessUp();
// Takes box Pid off the screen, if it is up.
void EndBoxProcess(int Pid);

// When this process was started as a box process, shows the box and ends the
// process; otherwise returns at once. The first thing the program does.
void RunErrorBoxProcess();
