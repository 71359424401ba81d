// SPDX-License-Identifier: Zlib
// Pictures: our BMP decode into a TBitmap against SDL_LoadBMP_RW followed by
// the conversion to XRGB8888 (what a game on SDL does to get our pixel
// layout), and against stb_image. Inputs: an 800 x 400 24-bit picture and an
// 800 x 400 8-bit RLE picture made here, and every bundled picture.
#include "bench/bmp_files.h"
#include "bench/compare.h"
#include "bench/sdl_peer.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/graphics.h"

#include <benchmark/benchmark.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <random>
#include <string>
#include <vector>

namespace {

struct TPicture {
  std::string Name;
  std::vector<std::uint8_t> Bytes;
  bool Checked = false;
};

// Registered benchmarks keep pointers to these; a list never moves them.
std::list<TPicture> Pictures;
std::string BigFile; // the 24-bit picture on disk, for LoadFromFile

// Sky, ground and noise: a picture without runs, the worst case for nothing.
std::vector<std::uint8_t> Make24(int W, int H) {
  std::mt19937 Random(42);
  std::vector<std::uint32_t> P(std::size_t(W) * H);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      P[std::size_t(Y) * W + X] =
          RGBColor(std::uint8_t(X), std::uint8_t(Y), 0) ^ (Random() & 0x0F0F0F);
  return MakeBmp24(W, H, P);
}

// Tile-like art: bands of a few colours with short details, as RLE pictures hold.
std::vector<std::uint8_t> MakeRle8(int W, int H) {
  std::mt19937 Random(7);
  std::array<std::uint32_t, 256> Palette;
  for (int I = 0; I < 256; ++I)
    Palette[I] = RGBColor(std::uint8_t(I * 7), std::uint8_t(I * 13), std::uint8_t(I * 29));
  std::vector<std::uint8_t> Ix(std::size_t(W) * H);
  for (int Y = 0; Y < H; ++Y) {
    int X = 0;
    while (X < W) {
      int Run = 1 + int(Random() % 40);
      std::uint8_t C = std::uint8_t(Random() % 16 + (Y / 50) * 16);
      for (int I = 0; I < Run && X < W; ++I, ++X)
        Ix[std::size_t(Y) * W + X] = Random() % 8 == 0 ? std::uint8_t(Random()) : C;
    }
  }
  return MakeBmpRle8(W, H, Ix, Palette);
}

SDL_Surface* SdlDecode(const TPicture& P) {
  SDL_Surface* Loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(P.Bytes.data(), int(P.Bytes.size())), 1);
  if (!Loaded)
    return nullptr;
  SDL_Surface* Converted = SDL_ConvertSurfaceFormat(Loaded, SDL_PIXELFORMAT_XRGB8888, 0);
  SDL_FreeSurface(Loaded);
  return Converted;
}

void CheckSame(TPicture& P);

void PictureOurs(benchmark::State& State, TPicture* P) {
  CheckSame(*P);
  TBitmap B;
  for (auto _ : State) {
    B.LoadFromMemory(P->Bytes);
    benchmark::DoNotOptimize(B.ScanLine(0));
  }
}

void PictureOursFile(benchmark::State& State) {
  CheckSame(Pictures.front());
  TBitmap B;
  for (auto _ : State) {
    B.LoadFromFile(BigFile);
    benchmark::DoNotOptimize(B.ScanLine(0));
  }
}

void PictureSdl(benchmark::State& State, TPicture* P) {
  CheckSame(*P);
  for (auto _ : State) {
    SDL_Surface* S = SdlDecode(*P);
    benchmark::DoNotOptimize(S->pixels);
    SDL_FreeSurface(S);
  }
}

void PictureSdlFile(benchmark::State& State) {
  for (auto _ : State) {
    SDL_Surface* Loaded = SDL_LoadBMP(BigFile.c_str());
    SDL_Surface* S = SDL_ConvertSurfaceFormat(Loaded, SDL_PIXELFORMAT_XRGB8888, 0);
    SDL_FreeSurface(Loaded);
    benchmark::DoNotOptimize(S->pixels);
    SDL_FreeSurface(S);
  }
}

void PictureStb(benchmark::State& State, TPicture* P) {
  CheckSame(*P);
  for (auto _ : State) {
    int W, H, N;
    stbi_uc* Pixels = stbi_load_from_memory(P->Bytes.data(), int(P->Bytes.size()), &W, &H, &N, 4);
    benchmark::DoNotOptimize(Pixels);
    stbi_image_free(Pixels);
  }
}

// Both decoders must give the same picture, or the times compare different
// work; checked once, before the picture's first timing.
void CheckSame(TPicture& P) {
  if (P.Checked)
    return;
  P.Checked = true;
  TBitmap Ours;
  try {
    Ours.LoadFromMemory(P.Bytes);
  } catch (const Exception& E) {
    Fail(P.Name + ": our decoder: " + E.Message());
  }
  TSurface Peer(SdlDecode(P));
  if (!Peer)
    Fail(P.Name + ": SDL_LoadBMP_RW: " + SDL_GetError());
  if (std::string Diff = CompareXrgb(Ours, Peer.get()); !Diff.empty())
    Fail(P.Name + ": our picture and SDL2's differ: " + Diff);
}

void Register(TPicture P) {
  Pictures.push_back(std::move(P));
  TPicture* Pic = &Pictures.back();
  std::string Ours = "Picture/Ours/" + Pic->Name, Sdl = "Picture/SDL2/" + Pic->Name;
  benchmark::RegisterBenchmark(Ours.c_str(), PictureOurs, Pic)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(Sdl.c_str(), PictureSdl, Pic)->Unit(benchmark::kMicrosecond);
  AddComparison("Picture " + Pic->Name + ": decode vs SDL2 + convert", Ours, Sdl, 1.0);
  int W, H, N;
  if (stbi_info_from_memory(Pic->Bytes.data(), int(Pic->Bytes.size()), &W, &H, &N)) {
    std::string Stb = "Picture/stb/" + Pic->Name;
    benchmark::RegisterBenchmark(Stb.c_str(), PictureStb, Pic)->Unit(benchmark::kMicrosecond);
    AddComparison("Picture " + Pic->Name + ": decode vs stb_image", Ours, Stb, 0);
  }
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

} // namespace

void RegisterPictureBenchmarks() {
  TPicture Big{"800x400 24-bit", Make24(800, 400)};
  BigFile = ScratchDir() + "/Big24.bmp";
  {
    std::ofstream Out(BigFile, std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Big.Bytes.data()), std::streamsize(Big.Bytes.size()));
    if (!Out)
      Fail("cannot write " + BigFile);
  }
  Register(std::move(Big));
  benchmark::RegisterBenchmark("Picture/Ours/800x400 24-bit file", PictureOursFile)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Picture/SDL2/800x400 24-bit file", PictureSdlFile)
      ->Unit(benchmark::kMicrosecond);
  AddComparison("Picture 800x400 24-bit: LoadFromFile vs SDL_LoadBMP + convert",
                "Picture/Ours/800x400 24-bit file", "Picture/SDL2/800x400 24-bit file", 1.0);
  Register({"800x400 8-bit RLE", MakeRle8(800, 400)});

  // The bundled pictures, as the game finds them beside the program.
  std::filesystem::path Data = SystemPath(ProgramFolder() + "Data");
  std::vector<std::filesystem::path> Files;
  std::error_code Missing;
  for (const auto& E : std::filesystem::directory_iterator(Data, Missing))
    if (E.path().extension() == ".bmp")
      Files.push_back(E.path());
  if (Files.empty())
    std::fprintf(stderr, "note: no bundled pictures in %s\n", Data.c_str());
  std::sort(Files.begin(), Files.end());
  for (const auto& F : Files)
    Register({"Data/" + F.filename().string(), ReadBytes(F)});
}
