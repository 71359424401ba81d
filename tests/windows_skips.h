// The tests that cannot hold in the Windows build, and why: each skips
// there through SKIP_ON_WINDOWS, which prints its reason, and runs in full
// everywhere else.
#pragma once

#include <gtest/gtest.h>

// Skips the rest of a test in the Windows build, printing Why.
#ifdef _WIN32
#define SKIP_ON_WINDOWS(Why) GTEST_SKIP() << "not on Windows: " << (Why)
#else
#define SKIP_ON_WINDOWS(Why) static_cast<void>(0)
#endif

// The reasons.
inline constexpr const char* NeedsPosixShell =
    "runs the tool through a POSIX shell (its quoting, redirections, /dev/full, mkfifo); the "
    "windows_tools test compares the Windows tools with the Linux ones instead";
inline constexpr const char* NeedsFifo = "Windows has no FIFO (mkfifo)";
inline constexpr const char* NeedsSymlink =
    "a symbolic link on Windows needs a privilege a test does not have";
inline constexpr const char* NeedsPosixPermission = "Windows has no POSIX permission bits";
inline constexpr const char* NeedsFileSizeLimit =
    "Windows has no limit on a file's size (RLIMIT_FSIZE) to stand in for a full disk";
