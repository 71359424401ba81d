// SPDX-License-Identifier: Zlib
#include "tools/icon_source.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace {

// Writes whole files through C stdio, raising std::runtime_error on failure. TFile owns the
// handle: both writers open it, leave the error checks to Close and call that last. If an
// exception leaves a writer earlier, the destructor closes the file without a report.
struct TFile {
  std::FILE* F;
  explicit TFile(const std::string& Name) : F(std::fopen(Name.c_str(), "wb")) {
    if (!F)
      throw std::runtime_error("cannot write " + Name);
  }
  ~TFile() {
    if (F)
      std::fclose(F);
  }
  void Close(const std::string& Name) {
    const bool Failed = std::ferror(F) != 0;
    // F becomes null before the throw, so the destructor does not close the handle again; fclose
    // can itself fail, as it flushes buffered bytes.
    const int Closed = std::fclose(std::exchange(F, nullptr));
    if (Failed || Closed != 0)
      throw std::runtime_error("cannot write " + Name);
  }
};

} // namespace

void WriteBytes(const std::string& File, const std::vector<std::uint8_t>& Bytes) {
  TFile F(File);
  std::fwrite(Bytes.data(), 1, Bytes.size(), F.F);
  F.Close(File);
}

void WriteIconSource(const std::string& File, const std::vector<TIconPicture>& Pictures) {
  TFile F(File);
  std::fputs("// Drawn by tools/icon_files (tools/art_icon.cpp) at build time.\n"
             "#include \"app/game_icon.h\"\n\n"
             "namespace {\n",
             F.F);
  for (const TIconPicture& P : Pictures) {
    std::fprintf(F.F, "constexpr std::uint32_t Pixels%d[] = {", P.Size);
    // K % 8 is 0 at K = 0, 8, 16, so each row holds up to eight pixels.
    for (std::size_t K = 0; K < P.Argb.size(); ++K)
      std::fprintf(F.F, "%s0x%08x,", K % 8 ? " " : "\n    ", unsigned(P.Argb[K]));
    std::fputs("\n};\n", F.F);
  }
  std::fputs("constexpr TIconPicture Pictures[] = {\n", F.F);
  for (const TIconPicture& P : Pictures)
    std::fprintf(F.F, "    {%d, Pixels%d},\n", P.Size, P.Size);
  std::fputs("};\n"
             "} // namespace\n\n"
             "std::span<const TIconPicture> GameIcon() {\n"
             "  return Pictures;\n"
             "}\n",
             F.F);
  F.Close(File);
}
