// SPDX-License-Identifier: Zlib
#include "bench/compare.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Makes one temporary folder on the first request, hands the same path to later callers and
// removes it at normal program exit.
std::string Folder;

void RemoveFolder() {
  std::error_code Ignored;
  std::filesystem::remove_all(Folder, Ignored);
}

} // namespace

std::string ScratchDir() {
  if (Folder.empty()) {
    std::string Pattern =
        (std::filesystem::temp_directory_path() / "tilewalk-bench-XXXXXX").string();
    // mkdtemp writes the real name over the X's in Pattern itself.
    if (!mkdtemp(Pattern.data()))
      Fail("cannot make a scratch folder in " + Pattern);
    Folder = Pattern;
    std::atexit(RemoveFolder);
  }
  return Folder;
}
