// SPDX-License-Identifier: Zlib
// What the tests cannot do when they are built with Emscripten and run in
// Node (the node preset): such a test, or the rows of a table that need it,
// is skipped there and says why. Each reason starts "not in Node: ", which
// the Node run (tests/web/unit_tests.sh) looks for: any other skip fails it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#ifdef __EMSCRIPTEN__
inline constexpr bool InNode = true;
#else
inline constexpr bool InNode = false;
#endif

// Why a test cannot hold in Node.
namespace NodeLacks {
inline constexpr const char* Fifos =
    "Node has no FIFOs (mkfifo makes a plain file, and Emscripten opens files without O_NONBLOCK)";
inline constexpr const char* FileSizeLimit =
    "a file size limit (setrlimit) does nothing in the Emscripten build";
inline constexpr const char* AddressSpaceLimit =
    "Node cannot start under an address space limit (ulimit -v)";
inline constexpr const char* LongNames =
    "Emscripten's file layer for Node cuts every name in a path to 255 bytes";
inline constexpr const char* TiledMaps =
    "the Emscripten build reads no Tiled XML maps (no XML library built for it)";
} // namespace NodeLacks

// Skips the rest of a test in Node, saying Why.
#define SKIP_IN_NODE(Why)                                                                          \
  do {                                                                                             \
    if (InNode)                                                                                    \
      GTEST_SKIP() << "not in Node: " << (Why);                                                    \
  } while (0)

// Counts the rows of a table left out in Node; once the others have run,
// the test is marked skipped, saying how many were left out and why (a
// failure of another row still fails it).
class TNodeRows {
public:
  explicit TNodeRows(const char* Why) : Why(Why) {}
  TNodeRows(const TNodeRows&) = delete;
  TNodeRows& operator=(const TNodeRows&) = delete;
  ~TNodeRows() {
    if (!Count)
      return;
    const std::string Text = "not in Node: " + std::to_string(Count) +
                             (Count == 1 ? " row" : " rows") + " left out: " + std::string(Why);
    ::testing::internal::AssertHelper(::testing::TestPartResult::kSkip, __FILE__, __LINE__,
                                      Text.c_str()) = ::testing::Message();
  }

  // True (and counted) when a row that needs what Node lacks is to be left out.
  bool LeaveOut(bool Needs) {
    if (!InNode || !Needs)
      return false;
    ++Count;
    return true;
  }

private:
  const char* Why;
  int Count = 0;
};
