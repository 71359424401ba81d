// SPDX-License-Identifier: Zlib
// The level tool's file names and whole-file writes, one copy for the Linux
// build and the Windows one (which reads and writes no Tiled map but still
// refuses one by its name).
#include "app/levels/tiled.h"

#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// True when S ends in Tail, Tail in lower case and S in any.
bool EndsWithName(const std::string& S, std::string_view Tail) {
  return S.size() >= Tail.size() &&
         std::equal(Tail.begin(), Tail.end(), S.end() - std::ptrdiff_t(Tail.size()),
                    [](char A, char B) { return A == std::tolower((unsigned char)B); });
}

} // namespace

bool IsTiledMapName(const std::string& FileName) {
  return EndsWithName(FileName, ".tmx") || IsTiledJsonName(FileName);
}

bool IsTiledJsonName(const std::string& FileName) {
  return EndsWithName(FileName, ".tmj");
}

std::string FolderOf(const std::string& FileName) {
  // Either separator: on Windows SystemPath keeps the backslashes.
  std::string P = SystemPath(FileName);
  std::string::size_type Slash = P.find_last_of("/\\");
  return Slash == std::string::npos ? std::string() : P.substr(0, Slash + 1);
}

void WriteWholeFile(const std::string& Path, const std::string& Bytes) {
  WriteFileBytes(Path,
                 std::span(reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size()));
}
