// SPDX-License-Identifier: Zlib
// Writing a level in the game's own format: one column a line, the picture
// layer first, then the block layer starting on a line of its own (the
// reader skips the rest of the line after the last picture value).
#include "app/levels/tiled.h"

#include "platform/files.h"

namespace {

void AppendColumns(std::string& Out, const TLayer& Layer) {
  for (const auto& Column : Layer) {
    for (std::size_t R = 0; R < Column.size(); ++R) {
      if (R > 0)
        Out += ' ';
      Out += std::to_string(Column[R]);
    }
    Out += '\n';
  }
}

} // namespace

void WriteLevelFile(const TMap& M, const std::string& OutName) {
  std::string Out = std::to_string(M.Pics.size()) + "\n" +
                    std::to_string(M.Pics.empty() ? 0 : M.Pics.front().size()) + "\n" +
                    "tilewalk level: pictures then blocks, one column per line, row 0 first\n";
  AppendColumns(Out, M.Pics);
  AppendColumns(Out, M.Blocks);
  WriteWholeFile(SystemPath(OutName), Out);
}
