// SPDX-License-Identifier: Zlib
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
inline constexpr const char* NeedsPosixStreams =
    "gives the tool a folder, the zero device or the full device as its standard input or "
    "output through a POSIX shell (printf, timeout); Windows has none of these";
inline constexpr const char* NeedsFifo = "Windows has no FIFO in its file system (mkfifo)";
inline constexpr const char* NeedsSymlink =
    "a Windows program can count on no symbolic link (MinGW's std::filesystem makes none, "
    "Windows asks a privilege for one), nor on POSIX permission bits";
inline constexpr const char* NeedsPosixPermission = "Windows has no POSIX permission bits";
inline constexpr const char* NeedsFullDevice =
    "Windows has no device that is always full (/dev/full) to stand for a full disk";
inline constexpr const char* NeedsAddressSpaceLimit =
    "Windows has no limit on a program's address space (ulimit -v) that a test can set";
inline constexpr const char* NeedsSignals =
    "Windows has no POSIX signals (SIGTERM) nor a FIFO to feed a running program";
inline constexpr const char* NeedsFileSizeLimit =
    "Windows has no limit on a file's size (RLIMIT_FSIZE) to stand in for a full disk";
