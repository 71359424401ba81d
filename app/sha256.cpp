// SPDX-License-Identifier: Zlib
#include "app/sha256.h"

namespace {

// Block uses one constant in each of its 64 rounds; a changed value or order would give digests
// that no longer match SHA-256.
constexpr std::uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// N must lie between 1 and 31: with 0 the left shift would be by the full 32 bits, which is
// undefined.
constexpr std::uint32_t Rotr(std::uint32_t X, int N) {
  return (X >> N) | (X << (32 - N));
}

} // namespace

// Mixes exactly 64 bytes at B into H; the caller must have that many there.
void TSha256::Block(const std::uint8_t* B) {
  std::uint32_t W[64];
  // Words are read high byte first whatever the machine's own order: the bytes 01 02 03 04 become
  // 0x01020304.
  for (int I = 0; I < 16; ++I)
    W[I] = std::uint32_t(B[4 * I]) << 24 | std::uint32_t(B[4 * I + 1]) << 16 |
           std::uint32_t(B[4 * I + 2]) << 8 | std::uint32_t(B[4 * I + 3]);
  for (int I = 16; I < 64; ++I) {
    std::uint32_t S0 = Rotr(W[I - 15], 7) ^ Rotr(W[I - 15], 18) ^ (W[I - 15] >> 3);
    std::uint32_t S1 = Rotr(W[I - 2], 17) ^ Rotr(W[I - 2], 19) ^ (W[I - 2] >> 10);
    W[I] = W[I - 16] + S0 + W[I - 7] + S1;
  }
  std::uint32_t A = H[0], Bv = H[1], C = H[2], D = H[3], E = H[4], F = H[5], G = H[6], Hv = H[7];
  for (int I = 0; I < 64; ++I) {
    std::uint32_t T1 =
        Hv + (Rotr(E, 6) ^ Rotr(E, 11) ^ Rotr(E, 25)) + ((E & F) ^ (~E & G)) + K[I] + W[I];
    std::uint32_t T2 = (Rotr(A, 2) ^ Rotr(A, 13) ^ Rotr(A, 22)) + ((A & Bv) ^ (A & C) ^ (Bv & C));
    // The variables move down from last to first, so each takes its neighbour's value before that
    // is overwritten.
    Hv = G;
    G = F;
    F = E;
    E = D + T1;
    D = C;
    C = Bv;
    Bv = A;
    A = T1 + T2;
  }
  // Adding to the old state, not replacing it, chains this block to the ones before.
  H[0] += A;
  H[1] += Bv;
  H[2] += C;
  H[3] += D;
  H[4] += E;
  H[5] += F;
  H[6] += G;
  H[7] += Hv;
}

void TSha256::Update(std::span<const std::uint8_t> Bytes) {
  Length += Bytes.size();
  std::size_t I = 0;
  // Fewer than 64 bytes are left in Pending between calls. With 10 waiting, 100 new bytes first
  // give 54 to complete that block, and the other 46 wait for the next call.
  if (PendingSize > 0) {
    while (PendingSize < 64 && I < Bytes.size())
      Pending[PendingSize++] = Bytes[I++];
    if (PendingSize < 64)
      return;
    Block(Pending.data());
    PendingSize = 0;
  }
  for (; I + 64 <= Bytes.size(); I += 64)
    Block(Bytes.data() + I);
  for (; I < Bytes.size(); ++I)
    Pending[PendingSize++] = Bytes[I];
}

std::string TSha256::HexDigest() {
  // Taken before the padding goes through Update, which adds to Length as well.
  const std::uint64_t Bits = Length * 8;
  std::uint8_t Tail[72] = {0x80};
  // Padding: 0x80, zeros up to 56 bytes into a block, then the length in bits.
  std::size_t Zeros = (PendingSize < 56 ? 56 : 120) - PendingSize;
  for (int I = 0; I < 8; ++I)
    Tail[Zeros + I] = std::uint8_t(Bits >> (56 - 8 * I));
  Update(std::span(Tail, Zeros + 8));
  static const char Hex[] = "0123456789abcdef";
  std::string Out;
  for (std::uint32_t V : H)
    for (int S = 28; S >= 0; S -= 4)
      Out += Hex[(V >> S) & 15];
  return Out;
}
