// SPDX-License-Identifier: Zlib
#include "engine/map_reader.h"

#include "platform/files.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t EndOfFileByte = 26; // Ctrl-Z: the text ends here

// Bytes 0 to 32 separate numbers; byte 26 never reaches the scanners because
// Fill cuts every block at it.
bool IsSeparator(std::uint8_t B) {
  return B <= 32;
}

int HexDigit(std::uint8_t B) {
  if (B >= '0' && B <= '9')
    return B - '0';
  if (B >= 'a' && B <= 'f')
    return B - 'a' + 10;
  if (B >= 'A' && B <= 'F')
    return B - 'A' + 10;
  return -1;
}

// Converts one run by the number forms: a sign, then decimal digits within
// 32 bits, or a hexadecimal prefix and at most 8 significant digits whose 32
// bits are taken as signed. False when the run is malformed.
bool ParseNumber(const std::uint8_t* S, std::size_t N, std::int32_t& Value) {
  std::size_t I = 0;
  bool Negative = false;
  if (I < N && (S[I] == '+' || S[I] == '-')) {
    Negative = S[I] == '-';
    ++I;
  }
  bool Hex = false;
  if (I < N && (S[I] == '$' || S[I] == 'x' || S[I] == 'X')) {
    Hex = true;
    I += 1;
  } else if (I + 1 < N && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
    Hex = true;
    I += 2;
  }
  if (I == N)
    return false;
  if (Hex) {
    std::uint32_t U = 0;
    int Significant = 0;
    for (; I < N; ++I) {
      int D = HexDigit(S[I]);
      if (D < 0)
        return false;
      if (Significant > 0 || D != 0)
        ++Significant;
      if (Significant > 8)
        return false;
      U = U * 16 + std::uint32_t(D);
    }
    // Unsigned arithmetic: -$80000000 wraps to itself instead of overflowing.
    Value = std::int32_t(Negative ? 0u - U : U);
    return true;
  }
  constexpr std::uint64_t Limit = std::uint64_t(1) << 31;
  std::uint64_t U = 0;
  for (; I < N; ++I) {
    unsigned D = unsigned(S[I]) - '0';
    if (D > 9)
      return false;
    U = U * 10 + D;
    if (U > Limit)
      return false;
  }
  if (!Negative && U == Limit)
    return false;
  Value = std::int32_t(Negative ? 0u - std::uint32_t(U) : std::uint32_t(U));
  return true;
}

// The low 16 bits of V, read as signed: 65535 is -1, 65536 is 0.
std::int16_t Low16(std::int32_t V) {
  return std::int16_t(std::uint16_t(std::uint32_t(V)));
}

// Reads one layer column by column; a cell whose number fails keeps the value
// InitMap gave it, as the failure raises before the cell is set.
void ReadLayer(TLayer& Layer, TLevelText& T) {
  for (auto& Column : Layer)
    for (auto& Cell : Column)
      Cell = Low16(T.ReadNumber());
}

// Counts outside 1 to MaxMapSide are refused before anything is sized, so
// neither a huge allocation nor InitMap's counters ever see them. Negative
// counts are left to InitMap, whose sizing refuses them with a range error.
void CheckLevelSize(std::int32_t Cols, std::int32_t Rows) {
  if (NegativeMapSize(Cols, Rows))
    return;
  auto Refuse = [](std::int32_t Count, const char* What) {
    throw EInOutError(BadNumberError, "Level size out of range: " + std::to_string(Count) + " " +
                                          What + " (1 to " + std::to_string(MaxMapSide) +
                                          " allowed)");
  };
  if (Cols == 0 || Cols > MaxMapSide)
    Refuse(Cols, "columns");
  if (Rows <= 0 || Rows > MaxMapSide)
    Refuse(Rows, "rows");
}

} // namespace

TLevelText::TLevelText(TReadFile& File, std::span<std::uint8_t> Buffer)
    : Pos(Buffer.data()), End(Buffer.data()), File(&File), Buffer(Buffer) {}

TLevelText::TLevelText(std::span<const std::uint8_t> Bytes, std::size_t Block)
    : Pos(Bytes.data()), End(Bytes.data()), Rest(Bytes), Block(std::max<std::size_t>(Block, 1)) {}

// Hands out the next block, cut at byte 26; false when there is none.
bool TLevelText::Fill() {
  if (Ended)
    return false;
  std::size_t N = 0;
  if (File) {
    N = File->Read(Buffer);
    Pos = Buffer.data();
  } else {
    N = std::min(Block, Rest.size());
    Pos = Rest.data();
    Rest = Rest.subspan(N);
  }
  End = Pos + N;
  if (N == 0) {
    Ended = true;
    return false;
  }
  if (const void* Z = std::memchr(Pos, EndOfFileByte, N)) {
    End = static_cast<const std::uint8_t*>(Z);
    Ended = true;
  }
  return Pos != End;
}

std::int32_t TLevelText::ReadNumber() {
  // Local copies of the block pointers: the stores into Run could otherwise
  // alias them and force a reload per byte.
  const std::uint8_t* P = Pos;
  const std::uint8_t* E = End;
  for (;;) {
    while (P != E && IsSeparator(*P))
      ++P;
    if (P != E)
      break;
    Pos = P;
    if (!Fill())
      return 0;
    P = Pos;
    E = End;
  }
  // Nearly every value of a level is a short decimal number: read it in place
  // when it ends inside the block. Nine digits cannot overflow.
  {
    bool Negative = *P == '-';
    const std::uint8_t* Digits = P + (Negative ? 1 : 0);
    const std::uint8_t* Q = Digits;
    std::uint32_t V = 0;
    while (Q != E && Q - Digits < 9 && unsigned(*Q) - '0' <= 9u)
      V = V * 10 + (unsigned(*Q++) - '0');
    if (Q != Digits && Q != E && IsSeparator(*Q)) {
      Pos = Q;
      return std::int32_t(Negative ? 0u - V : V);
    }
  }
  std::uint8_t Run[MaxNumberLength];
  std::size_t N = 0;
  for (;;) {
    while (P != E && N < MaxNumberLength && !IsSeparator(*P))
      Run[N++] = *P++;
    Pos = P;
    if (P != E || N == MaxNumberLength || !Fill())
      break;
    P = Pos;
    E = End;
  }
  std::int32_t Value = 0;
  if (!ParseNumber(Run, N, Value))
    throw EInOutError(BadNumberError, "Invalid numeric input");
  return Value;
}

void TLevelText::SkipLine() {
  for (;;) {
    if (Pos != End) {
      if (const void* Lf = std::memchr(Pos, '\n', std::size_t(End - Pos))) {
        Pos = static_cast<const std::uint8_t*>(Lf) + 1;
        return;
      }
      Pos = End;
    }
    if (!Fill())
      return;
  }
}

void ReadLevel(TMap& M, TLevelText& T) {
  std::int32_t Cols = T.ReadNumber();
  T.SkipLine();
  std::int32_t Rows = T.ReadNumber();
  T.SkipLine();
  T.SkipLine(); // the third line, dropped whatever it holds
  CheckLevelSize(Cols, Rows);
  InitMap(M, Cols, Rows);
  ReadLayer(M.Pics, T);
  T.SkipLine(); // the rest of the last picture value's line
  ReadLayer(M.Blocks, T);
}

void LoadMapFromMemory(TMap& M, std::span<const std::uint8_t> Bytes, std::size_t Block) {
  TLevelText T(Bytes, Block);
  ReadLevel(M, T);
}
