// SPDX-License-Identifier: Zlib
#include "tools/ico_write.h"

#include <stdexcept>

namespace {

void Put16(std::vector<std::uint8_t>& Out, unsigned V) {
  Out.push_back(std::uint8_t(V));
  Out.push_back(std::uint8_t(V >> 8));
}

void Put32(std::vector<std::uint8_t>& Out, std::uint32_t V) {
  Put16(Out, V & 0xffff);
  Put16(Out, V >> 16);
}

// A picture as an icon's bitmap: the header, the pixels bottom up as BGRA,
// then the all-clear AND mask (the alpha says what shows), rows of whole
// 32-bit words.
std::vector<std::uint8_t> Bitmap(const TIconPicture& P) {
  const std::size_t MaskRow = std::size_t((P.Size + 31) / 32 * 4);
  std::vector<std::uint8_t> Out;
  Put32(Out, 40);
  Put32(Out, std::uint32_t(P.Size));
  Put32(Out, std::uint32_t(P.Size * 2)); // the colour rows and the mask's
  Put16(Out, 1);
  Put16(Out, 32);
  Put32(Out, 0); // no compression
  Put32(Out, std::uint32_t(std::size_t(P.Size) * std::size_t(P.Size) * 4 +
                           MaskRow * std::size_t(P.Size)));
  for (int I = 0; I < 4; ++I)
    Put32(Out, 0);
  for (int Y = P.Size - 1; Y >= 0; --Y)
    for (int X = 0; X < P.Size; ++X)
      Put32(Out, P.Argb[std::size_t(Y) * std::size_t(P.Size) + std::size_t(X)]);
  Out.resize(Out.size() + MaskRow * std::size_t(P.Size), 0);
  return Out;
}

} // namespace

std::vector<std::uint8_t> EncodeIco(const std::vector<TIconPicture>& Pictures) {
  if (Pictures.empty() || Pictures.size() > 0xffff)
    throw std::runtime_error("an icon holds 1 to 65535 pictures");
  std::vector<std::vector<std::uint8_t>> Bitmaps;
  for (const TIconPicture& P : Pictures) {
    if (P.Size < 1 || P.Size > 256 || P.Argb.size() != std::size_t(P.Size) * std::size_t(P.Size))
      throw std::runtime_error("an icon picture must be 1 to 256 pixels square");
    Bitmaps.push_back(Bitmap(P));
  }
  std::vector<std::uint8_t> Out;
  Put16(Out, 0);
  Put16(Out, 1); // an icon, not a cursor
  Put16(Out, unsigned(Pictures.size()));
  std::size_t At = 6 + 16 * Pictures.size();
  for (std::size_t I = 0; I < Pictures.size(); ++I) {
    const unsigned Side = unsigned(Pictures[I].Size) & 0xff; // 0 says 256
    Out.push_back(std::uint8_t(Side));
    Out.push_back(std::uint8_t(Side));
    Out.push_back(0); // no palette
    Out.push_back(0);
    Put16(Out, 1);
    Put16(Out, 32);
    Put32(Out, std::uint32_t(Bitmaps[I].size()));
    Put32(Out, std::uint32_t(At));
    At += Bitmaps[I].size();
  }
  for (const std::vector<std::uint8_t>& B : Bitmaps)
    Out.insert(Out.end(), B.begin(), B.end());
  return Out;
}
