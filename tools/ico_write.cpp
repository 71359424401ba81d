#include "tools/ico_write.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace {

void Put16(std::vector<std::uint8_t>& B, unsigned V) {
  B.push_back(std::uint8_t(V));
  B.push_back(std::uint8_t(V >> 8));
}
void Put32(std::vector<std::uint8_t>& B, std::uint32_t V) {
  Put16(B, V & 0xffff);
  Put16(B, V >> 16);
}

// The picture as an icon resource's image: a BITMAPINFOHEADER of twice the
// height (the colours, then the mask), rows bottom to top.
std::vector<std::uint8_t> IconDib(const TIconImage& I) {
  const int N = I.Size;
  const std::size_t MaskRow = std::size_t((N + 31) / 32 * 4);
  std::vector<std::uint8_t> B;
  Put32(B, 40);
  Put32(B, std::uint32_t(N));
  Put32(B, std::uint32_t(2 * N));
  Put16(B, 1);  // planes
  Put16(B, 32); // bits per pixel
  Put32(B, 0);  // BI_RGB
  Put32(B, std::uint32_t(std::size_t(N) * std::size_t(N) * 4 + MaskRow * std::size_t(N)));
  for (int K = 0; K < 4; ++K)
    Put32(B, 0); // resolution, colours used and important
  for (int Y = N - 1; Y >= 0; --Y)
    for (int X = 0; X < N; ++X)
      Put32(B, I.Pixels[std::size_t(Y) * std::size_t(N) + std::size_t(X)]); // B G R A in memory
  // The mask marks the see-through pixels, for a system that draws no alpha.
  for (int Y = N - 1; Y >= 0; --Y) {
    std::vector<std::uint8_t> Row(MaskRow, 0);
    for (int X = 0; X < N; ++X)
      if ((I.Pixels[std::size_t(Y) * std::size_t(N) + std::size_t(X)] >> 24) == 0)
        Row[std::size_t(X / 8)] |= std::uint8_t(0x80 >> (X % 8));
    B.insert(B.end(), Row.begin(), Row.end());
  }
  return B;
}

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
    const int Closed = std::fclose(std::exchange(F, nullptr));
    if (Failed || Closed != 0)
      throw std::runtime_error("cannot write " + Name);
  }
};

} // namespace

void WriteIco(const std::string& File, const std::vector<TIconImage>& Images) {
  std::vector<std::vector<std::uint8_t>> Dibs;
  for (const TIconImage& I : Images) {
    if (I.Size < 1 || I.Size > 256 || I.Pixels.size() != std::size_t(I.Size) * std::size_t(I.Size))
      throw std::runtime_error("icon picture out of range");
    Dibs.push_back(IconDib(I));
  }
  std::vector<std::uint8_t> B;
  Put16(B, 0);
  Put16(B, 1); // an icon, not a cursor
  Put16(B, unsigned(Images.size()));
  std::uint32_t Offset = std::uint32_t(6 + 16 * Images.size());
  for (std::size_t K = 0; K < Images.size(); ++K) {
    const int N = Images[K].Size;
    B.push_back(std::uint8_t(N == 256 ? 0 : N)); // 0 stands for 256
    B.push_back(std::uint8_t(N == 256 ? 0 : N));
    B.push_back(0); // no palette
    B.push_back(0);
    Put16(B, 1);
    Put16(B, 32);
    Put32(B, std::uint32_t(Dibs[K].size()));
    Put32(B, Offset);
    Offset += std::uint32_t(Dibs[K].size());
  }
  for (const auto& D : Dibs)
    B.insert(B.end(), D.begin(), D.end());
  TFile F(File);
  std::fwrite(B.data(), 1, B.size(), F.F);
  F.Close(File);
}

void WriteIconSource(const std::string& File, const std::vector<TIconImage>& Images) {
  TFile F(File);
  std::fputs("// Drawn by tools/icon_files (tools/art_icon.cpp) at build time.\n"
             "#include \"app/game_icon.h\"\n\n"
             "namespace {\n",
             F.F);
  for (const TIconImage& I : Images) {
    std::fprintf(F.F, "constexpr std::uint32_t Pixels%d[] = {", I.Size);
    for (std::size_t K = 0; K < I.Pixels.size(); ++K)
      std::fprintf(F.F, "%s0x%08x,", K % 8 ? " " : "\n    ", unsigned(I.Pixels[K]));
    std::fputs("\n};\n", F.F);
  }
  std::fputs("constexpr TIconPicture Pictures[] = {\n", F.F);
  for (const TIconImage& I : Images)
    std::fprintf(F.F, "    {%d, Pixels%d},\n", I.Size, I.Size);
  std::fputs("};\n"
             "} // namespace\n\n"
             "std::span<const TIconPicture> GameIcon() {\n"
             "  return Pictures;\n"
             "}\n",
             F.F);
  F.Close(File);
}
