// SPDX-License-Identifier: Zlib
// leftovers: runs a program and fails when a process it started outlives it,
// running or as a zombie nobody reaped. It adopts every orphan below it
// (PR_SET_CHILD_SUBREAPER), as an init that does not reap would be left
// with them; SIGTERM, SIGINT and SIGHUP are passed on to the program.
//
//   leftovers PROGRAM [ARG...]
//
// Exit status: the program's own (128 + N when signal N ended it), or 3,
// naming the processes left on standard error, when any was left; those
// are then killed and reaped.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t Program = 0;

void PassOn(int Signal) {
  if (Program > 0)
    kill(Program, Signal);
}

// Every process whose parent is this one, with its state letter.
std::vector<std::pair<pid_t, char>> Children() {
  std::vector<std::pair<pid_t, char>> Found;
  DIR* Proc = opendir("/proc");
  if (!Proc)
    return Found;
  while (dirent* E = readdir(Proc)) {
    char* End = nullptr;
    const long Pid = std::strtol(E->d_name, &End, 10);
    if (*End || Pid <= 0)
      continue;
    std::ifstream Stat("/proc/" + std::string(E->d_name) + "/stat");
    std::string Line;
    if (!std::getline(Stat, Line))
      continue;
    // "PID (NAME) STATE PPID ...": NAME may hold anything but ends at the last ')'.
    const std::size_t Close = Line.rfind(')');
    char State = 0;
    long Parent = 0;
    if (Close == std::string::npos ||
        std::sscanf(Line.c_str() + Close + 1, " %c %ld", &State, &Parent) != 2)
      continue;
    if (Parent == getpid())
      Found.emplace_back(pid_t(Pid), State);
  }
  closedir(Proc);
  return Found;
}

} // namespace

int main(int Argc, char** Argv) {
  if (Argc < 2) {
    std::fprintf(stderr, "usage: leftovers PROGRAM [ARG...]\n");
    return 2;
  }
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    std::perror("leftovers: PR_SET_CHILD_SUBREAPER");
    return 2;
  }
  struct sigaction A {};
  A.sa_handler = PassOn;
  sigemptyset(&A.sa_mask);
  for (int S : {SIGTERM, SIGINT, SIGHUP})
    sigaction(S, &A, nullptr);
  Program = fork();
  if (Program < 0) {
    std::perror("leftovers: fork");
    return 2;
  }
  if (Program == 0) {
    for (int S : {SIGTERM, SIGINT, SIGHUP})
      signal(S, SIG_DFL);
    execvp(Argv[1], Argv + 1);
    std::perror("leftovers: exec");
    _exit(127);
  }
  int Status = 0;
  while (waitpid(Program, &Status, 0) < 0 && errno == EINTR) {
  }
  Program = 0;
  int Result = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  const auto Left = Children();
  if (!Left.empty()) {
    std::string Names;
    for (const auto& [Pid, State] : Left) {
      Names += ' ';
      Names += std::to_string(Pid);
      Names += State == 'Z' ? " (a zombie)" : " (running)";
    }
    std::fprintf(stderr, "leftovers: left behind:%s\n", Names.c_str());
    Result = 3;
  }
  // Whatever is left, and whatever it started, goes.
  for (;;) {
    for (const auto& [Pid, State] : Children())
      kill(Pid, SIGKILL);
    if (waitpid(-1, nullptr, 0) < 0 && errno == ECHILD)
      break;
  }
  return Result;
}
