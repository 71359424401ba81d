// SPDX-License-Identifier: Zlib
// Starts a program on the X server of DISPLAY and measures it from outside:
// the time from its start to the first time screen pixel (X, Y) shows
// RRGGBB (its first painted frame), then the CPU time all its threads use
// in the SECONDS that follow; then closes it with SIGTERM.
//   process_probe [--server PID] [--press PX PY] SECONDS X Y RRGGBB PROGRAM [ARGUMENT...]
// --server: the CPU time of all threads of process PID (the program's X
// server) over the same SECONDS is measured too. --press: the pointer moves
// to screen point (PX, PY) and presses and releases the left button there
// (the game's hero walks towards it); given N times, the presses are spread
// over SECONDS, the first as soon as the frame is up, one every SECONDS / N.
// Prints "LAUNCH_US CPU_US SERVER_US START_CPU_US START_FAULTS" (SERVER_US 0
// without --server; START_CPU_US and START_FAULTS: the program's CPU time
// and minor page faults up to its first frame, its main thread's); exit
// status 1 when the pixel never shows (10 s) or the program ends early, 2 on
// bad arguments or no display.
#include "bench/threads_cpu.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

long ScreenPixel(Display* D, int X, int Y) {
  XImage* I = XGetImage(D, DefaultRootWindow(D), X, Y, 1, 1, AllPlanes, ZPixmap);
  if (!I)
    return -1;
  long P = long(XGetPixel(I, 0, 0) & 0xFFFFFF);
  XDestroyImage(I);
  return P;
}

// A left press and release at screen point (X, Y), made by the X server as
// if from its pointer (XTEST), after the pointer has moved there.
void Press(Display* D, int X, int Y) {
  XTestFakeMotionEvent(D, DefaultScreen(D), X, Y, CurrentTime);
  XTestFakeButtonEvent(D, Button1, True, CurrentTime);
  XTestFakeButtonEvent(D, Button1, False, CurrentTime);
  XSync(D, False);
}

// The minor page faults of process Pid so far (/proc/PID/stat, field 10).
long long MinorFaults(pid_t Pid) {
  std::ifstream In("/proc/" + std::to_string(Pid) + "/stat");
  std::string Line;
  std::getline(In, Line);
  // The fields after the command's closing parenthesis, from field 3 on.
  std::istringstream Fields(Line.substr(Line.rfind(')') + 1));
  std::string Field;
  for (int I = 3; I <= 10 && Fields >> Field; ++I) {
  }
  return std::atoll(Field.c_str());
}

bool Ended(pid_t Pid) {
  int Code;
  return waitpid(Pid, &Code, WNOHANG) == Pid;
}

void Stop(pid_t Pid) {
  kill(Pid, SIGTERM);
  for (int I = 0; I < 50; ++I) {
    if (Ended(Pid))
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(Pid, SIGKILL);
  int Code;
  waitpid(Pid, &Code, 0);
}

} // namespace

int main(int Argc, char** Argv) {
  pid_t Server = 0;
  std::vector<std::pair<int, int>> Presses;
  for (;;) {
    if (Argc > 2 && std::strcmp(Argv[1], "--server") == 0) {
      Server = pid_t(std::atoi(Argv[2]));
      Argc -= 2;
      Argv += 2;
    } else if (Argc > 3 && std::strcmp(Argv[1], "--press") == 0) {
      Presses.emplace_back(std::atoi(Argv[2]), std::atoi(Argv[3]));
      Argc -= 3;
      Argv += 3;
    } else {
      break;
    }
  }
  if (Argc < 6) {
    std::fprintf(stderr, "usage: process_probe [--server PID] [--press PX PY] SECONDS X Y RRGGBB "
                         "PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const double Seconds = std::atof(Argv[1]);
  const int X = std::atoi(Argv[2]), Y = std::atoi(Argv[3]);
  const long Want = std::strtol(Argv[4], nullptr, 16);
  // A server that has just started, on a loaded machine, may refuse the
  // first connection: a few tries over two seconds.
  Display* D = XOpenDisplay(nullptr);
  for (int Try = 0; Try < 10 && !D; ++Try) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    D = XOpenDisplay(nullptr);
  }
  if (!D) {
    std::fprintf(stderr, "process_probe: cannot open the display\n");
    return 2;
  }
  const TClock::time_point Start = TClock::now();
  const pid_t Pid = fork();
  if (Pid == 0) {
    execv(Argv[5], Argv + 5);
    std::_Exit(127);
  }
  while (ScreenPixel(D, X, Y) != Want) {
    if (TClock::now() - Start > std::chrono::seconds(10) || Ended(Pid)) {
      std::fprintf(stderr, "process_probe: %s never painted (%d, %d) %06lX\n", Argv[5], X, Y, Want);
      Stop(Pid);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const auto Launch = std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - Start);
  const long long Faults = MinorFaults(Pid);
  const long long Cpu0 = ThreadsCpuNs(Pid), Server0 = Server ? ThreadsCpuNs(Server) : 0;
  const TClock::time_point Up = TClock::now();
  for (std::size_t I = 0; I < Presses.size(); ++I) {
    std::this_thread::sleep_until(
        Up + std::chrono::duration<double>(Seconds * double(I) / double(Presses.size())));
    Press(D, Presses[I].first, Presses[I].second);
  }
  std::this_thread::sleep_until(Up + std::chrono::duration<double>(Seconds));
  const long long Cpu1 = ThreadsCpuNs(Pid), Server1 = Server ? ThreadsCpuNs(Server) : 0;
  if (Ended(Pid)) {
    std::fprintf(stderr, "process_probe: %s ended early\n", Argv[5]);
    return 1;
  }
  Stop(Pid);
  std::printf("%lld %lld %lld %lld %lld\n", static_cast<long long>(Launch.count()),
              (Cpu1 - Cpu0) / 1000, (Server1 - Server0) / 1000, Cpu0 / 1000, Faults);
  return 0;
}
