// Small fixtures for tests: scratch folders, files and BMP pictures.
#pragma once

#include "platform/graphics.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

// A fresh folder under the system's temp dir, removed with everything in it.
class TTempDir {
public:
  TTempDir() {
    std::string Templ = (std::filesystem::temp_directory_path() / "tilewalk-XXXXXX").string();
    Path = mkdtemp(Templ.data());
  }
  ~TTempDir() {
    std::error_code Ec;
    std::filesystem::remove_all(Path, Ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  // The full path of Name inside the folder.
  std::string operator/(const std::string& Name) const { return (Path / Name).string(); }
  std::filesystem::path Path;
};

// Runs the rest of a scope in another working directory.
class TChangeDir {
public:
  explicit TChangeDir(const std::filesystem::path& To) : Old(std::filesystem::current_path()) {
    std::filesystem::current_path(To);
  }
  ~TChangeDir() {
    std::error_code Ec;
    std::filesystem::current_path(Old, Ec);
  }
  TChangeDir(const TChangeDir&) = delete;
  TChangeDir& operator=(const TChangeDir&) = delete;

private:
  std::filesystem::path Old;
};

// Writes Bytes to Path, making its folder first.
inline void WriteFile(const std::filesystem::path& Path, const std::string& Bytes) {
  std::filesystem::create_directories(Path.parent_path());
  std::ofstream(Path, std::ios::binary) << Bytes;
}

// A picture given as rows of colours, top row first.
using TPicture = std::vector<std::vector<TColor>>;

// A plain bottom-up 24-bit BMP file of Pic.
inline std::string Bmp24(const TPicture& Pic) {
  int H = int(Pic.size()), W = H ? int(Pic[0].size()) : 0;
  int Stride = (W * 3 + 3) & ~3;
  std::uint32_t Size = 54 + std::uint32_t(Stride) * std::uint32_t(H);
  std::string B(Size, '\0');
  auto Put = [&](std::size_t At, std::uint32_t V, int N) {
    for (int I = 0; I < N; ++I)
      B[At + I] = char((V >> (8 * I)) & 0xFF);
  };
  B[0] = 'B';
  B[1] = 'M';
  Put(2, Size, 4);
  Put(10, 54, 4);
  Put(14, 40, 4);
  Put(18, std::uint32_t(W), 4);
  Put(22, std::uint32_t(H), 4);
  Put(26, 1, 2);
  Put(28, 24, 2);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      std::size_t At = 54 + std::size_t(H - 1 - Y) * Stride + std::size_t(X) * 3;
      TColor C = Pic[Y][X];
      Put(At, GetBValue(C), 1);
      Put(At + 1, GetGValue(C), 1);
      Put(At + 2, GetRValue(C), 1);
    }
  return B;
}

// A TBitmap holding Pic.
inline std::unique_ptr<TBitmap> MakeBitmap(const TPicture& Pic) {
  auto B = std::make_unique<TBitmap>();
  int H = int(Pic.size()), W = H ? int(Pic[0].size()) : 0;
  B->SetSize(W, H);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      B->Canvas.SetPixel(X, Y, Pic[Y][X]);
  return B;
}

// The pixels of B as rows, top row first.
inline TPicture PictureOf(const TBitmap& B) {
  TPicture P(B.Height(), std::vector<TColor>(B.Width()));
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X)
      P[Y][X] = B.Canvas.Pixel(X, Y);
  return P;
}
