// SPDX-License-Identifier: Zlib
// The CPU time of another process, read from outside: what the benchmarks
// count of the X server (and the process probe of the program it starts).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/types.h>

// Nanoseconds on a CPU of every thread of process Pid so far
// (/proc/PID/task/*/schedstat, the clock of /proc/PID/stat); 0 when there
// is no such process.
inline long long ThreadsCpuNs(pid_t Pid) {
  long long Sum = 0;
  std::error_code Ec;
  for (const auto& T :
       std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/task", Ec)) {
    std::ifstream In(T.path() / "schedstat");
    long long Ns = 0;
    if (In >> Ns)
      Sum += Ns;
  }
  return Sum;
}
