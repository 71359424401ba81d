// SPDX-License-Identifier: Zlib
#include "app/levels/level_check.h"

#include "app/levels/tiled.h"
#include "engine/map_reader.h"
#include "game/layout.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/graphics.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

namespace {

// Largest level file the cut-short check reads whole; past it that check is skipped.
constexpr std::size_t MaxCheckedLevelSize = 64u << 20;

// A value no level needs, standing in for every value a cut file lacks.
constexpr int Absent = -30001;

// A picture within this much of its key colour in every channel, touching a
// keyed pixel, is the remains of an antialiased edge.
constexpr int FringeDistance = 64;

struct TChecker {
  std::string Folder;
  std::vector<TFinding> Findings;
  void Warn(const std::string& S) { Findings.push_back({false, S}); }
  void Fail(const std::string& S) { Findings.push_back({true, S}); }
};

std::string Cell(std::size_t C, std::size_t R) {
  return "column " + std::to_string(C) + ", row " + std::to_string(R);
}

std::string ErrorText(const std::exception& E) {
  if (const auto* Io = dynamic_cast<const EInOutError*>(&E))
    return std::to_string(Io->ErrorCode) + ": " + (Io->Detail.empty() ? Io->what() : Io->Detail);
  return E.what();
}

// Loads the level; nullopt (and an error finding) when it cannot be read.
std::optional<TMap> Load(TChecker& K, const std::string& LevelName) {
  TMap M;
  try {
    if (IsTiledMapName(LevelName)) {
      std::vector<std::string> Notes;
      LoadTiledMap(M, LevelName, Notes);
      for (const std::string& N : Notes)
        K.Warn(N);
    } else {
      LoadMap(M, LevelName);
    }
  } catch (const std::exception& E) {
    K.Fail("the level cannot be read: " + ErrorText(E));
    return std::nullopt;
  }
  return M;
}

// The game reads a file that stops early as if it went on with zeros. Read
// again with a run of stand-in values after its end, every cell that differs
// is one the file lacks.
void CheckCutShort(TChecker& K, const std::string& LevelName, const TMap& M) {
  TFileBytes Bytes;
  try {
    Bytes = ReadFileBytes(LevelName, MaxCheckedLevelSize + 1);
  } catch (const std::exception&) {
    return;
  }
  if (Bytes.Size > MaxCheckedLevelSize)
    return;
  std::vector<std::uint8_t> Text(Bytes.Data.get(), Bytes.Data.get() + Bytes.Size);
  // Byte 26 ends the text; what follows it is never read.
  for (std::size_t I = 0; I < Text.size(); ++I)
    if (Text[I] == 26) {
      Text.resize(I);
      break;
    }
  std::size_t Cells = M.Pics.size() * (M.Pics.empty() ? 0 : M.Pics.front().size());
  std::string Tail = "\n";
  for (std::size_t I = 0; I < 2 * Cells; ++I)
    Tail += std::to_string(Absent) + "\n";
  Text.insert(Text.end(), Tail.begin(), Tail.end());
  TMap Padded;
  try {
    LoadMapFromMemory(Padded, Text);
  } catch (const std::exception&) {
    return;
  }
  std::size_t Rows = M.Pics.empty() ? 0 : M.Pics.front().size();
  for (const auto& [Layer, Name] : {std::pair{&TMap::Pics, "picture"}, {&TMap::Blocks, "block"}})
    for (std::size_t C = 0; C < M.Pics.size(); ++C)
      for (std::size_t R = 0; R < Rows; ++R)
        if ((M.*Layer)[C][R] != (Padded.*Layer)[C][R]) {
          std::size_t Read = C * Rows + R;
          K.Warn("the level file ends early: it holds " + std::to_string(Read) + " of " +
                 std::to_string(Cells) + " " + Name + " values; from " + Cell(C, R) + " of the " +
                 Name + " layer on, the game reads 0");
          return;
        }
}

void CheckValues(TChecker& K, const TMap& M) {
  struct TUse {
    int Cells = 0;
    std::size_t Col = 0, Row = 0;
  };
  std::map<int, TUse> Unknown;
  for (std::size_t C = 0; C < M.Pics.size(); ++C)
    for (std::size_t R = 0; R < M.Pics[C].size(); ++R) {
      int V = M.Pics[C][R];
      if (V >= -1 && V < int(TileSlotCount))
        continue;
      TUse& U = Unknown[V];
      if (U.Cells++ == 0)
        U = {1, C, R};
    }
  for (const auto& [V, U] : Unknown)
    K.Warn("picture value " + std::to_string(V) + " names no slot (" + std::to_string(U.Cells) +
           (U.Cells == 1 ? " cell" : " cells") + ", the first at " + Cell(U.Col, U.Row) +
           "); it draws nothing");
  if (M.Pics.size() % ViewCols != 0)
    K.Warn("the level is " + std::to_string(M.Pics.size()) + " columns wide, not a multiple of " +
           std::to_string(ViewCols) +
           ": on its last screen the view runs past the end (white, nothing solid)");
  // The hero starts at the top-left corner and falls down column 0 of the view.
  bool Ground = false;
  if (!M.Blocks.empty())
    for (std::size_t R = 0; R < M.Blocks[0].size() && R < std::size_t(ViewRows); ++R)
      Ground = Ground || M.Blocks[0][R] == 1;
  if (!Ground)
    K.Warn("no solid cell in column 0 (rows 0 to " + std::to_string(ViewRows - 1) +
           ") under the hero's start: it falls through the screen for ever");
}

// Most cells a finding lists by name; the rest it counts.
constexpr std::size_t ListedCells = 10;

// "column 3, row 6; column 4, row 6" for Cells, the ones past ListedCells counted.
std::string CellList(const std::vector<std::pair<std::size_t, std::size_t>>& Cells) {
  std::string S;
  for (std::size_t I = 0; I < Cells.size() && I < ListedCells; ++I)
    S += (I > 0 ? "; " : "") + Cell(Cells[I].first, Cells[I].second);
  if (Cells.size() > ListedCells)
    S += "; and " + std::to_string(Cells.size() - ListedCells) + " more";
  return S;
}

// What is drawn and what is solid are two layers: a platform picture over a
// free cell is walked through, a solid cell with no picture is a wall no one
// sees.
void CheckSolidity(TChecker& K, const TMap& M) {
  constexpr int Platform = 1; // the platform slot, Data\Plat.bmp
  std::vector<std::pair<std::size_t, std::size_t>> Hollow, Invisible;
  for (std::size_t C = 0; C < M.Pics.size(); ++C)
    for (std::size_t R = 0; R < M.Pics[C].size(); ++R) {
      int Pic = M.Pics[C][R];
      bool Solid = M.Blocks[C][R] == 1;
      if (Pic == Platform && !Solid)
        Hollow.emplace_back(C, R);
      if (Solid && !(Pic >= 0 && Pic < int(TileSlots.size())))
        Invisible.emplace_back(C, R);
    }
  auto Count = [](std::size_t N, const char* What) {
    return std::to_string(N) + " " + What + (N == 1 ? "" : "s");
  };
  if (!Hollow.empty())
    K.Warn(Count(Hollow.size(), "platform picture") + " with no solid block under " +
           (Hollow.size() == 1 ? "it" : "them") + " (the hero walks through): " + CellList(Hollow));
  if (!Invisible.empty())
    K.Warn(Count(Invisible.size(), "solid cell") +
           " with no picture (an invisible wall): " + CellList(Invisible));
}

// The picture Name beside the level; absent when missing or broken (a
// finding says which).
std::unique_ptr<TBitmap> LoadPicture(TChecker& K, const std::string& Name, bool Used,
                                     const std::string& WhenMissing) {
  std::string Path = K.Folder + Name;
  if (!FileExists(Path)) {
    if (Used)
      K.Warn(Name + " is missing: " + WhenMissing);
    return nullptr;
  }
  auto Pic = std::make_unique<TBitmap>();
  try {
    Pic->LoadFromFile(Path);
  } catch (const std::exception& E) {
    K.Fail(Name + " cannot be read: " + std::string(E.what()) + " (the game stops loading it)");
    return nullptr;
  }
  return Pic;
}

// Pixels near Pic's key colour that touch a keyed pixel.
int FringePixels(const TBitmap& Pic, TColor Key) {
  auto Near = [Key](TColor P) {
    return P != Key && std::abs(GetRValue(P) - GetRValue(Key)) <= FringeDistance &&
           std::abs(GetGValue(P) - GetGValue(Key)) <= FringeDistance &&
           std::abs(GetBValue(P) - GetBValue(Key)) <= FringeDistance;
  };
  int Count = 0;
  for (int Y = 0; Y < Pic.Height(); ++Y)
    for (int X = 0; X < Pic.Width(); ++X) {
      if (!Near(Pic.Canvas.Pixel(X, Y)))
        continue;
      bool Touches = false;
      for (auto [DX, DY] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
        Touches = Touches || Pic.Canvas.Pixel(X + DX, Y + DY) == Key;
      Count += Touches;
    }
  return Count;
}

std::string Hex(TColor C) {
  char S[8];
  std::snprintf(S, sizeof S, "%06x", unsigned(C & 0xFFFFFF));
  return S;
}

void CheckTiles(TChecker& K, const TMap& M) {
  std::array<int, TileSlots.size()> Uses{};
  for (const auto& Column : M.Pics)
    for (std::int16_t V : Column)
      if (V >= 0 && V < int(Uses.size()))
        ++Uses[std::size_t(V)];
  for (std::size_t S = 0; S < TileSlots.size(); ++S) {
    std::string Name = SystemPath(TileSlots[S].FileName);
    std::string Missing = Uses[S] == 1
                              ? "the 1 cell of slot " + std::to_string(S) + " draws nothing"
                              : "the " + std::to_string(Uses[S]) + " cells of slot " +
                                    std::to_string(S) + " draw nothing";
    std::unique_ptr<TBitmap> Pic = LoadPicture(K, Name, Uses[S] > 0, Missing);
    if (!Pic)
      continue;
    KeyTilePicture(*Pic, TileSlots[S].Transparent);
    if (!Pic->Transparent)
      continue;
    if (int N = FringePixels(*Pic, Pic->TransparentColor))
      K.Warn(Name + ": " + std::to_string(N) + " pixels next to the key colour " +
             Hex(Pic->TransparentColor) +
             " are nearly that colour (an antialiased edge shows as a coloured rim)");
  }
}

// What the hero is doing while strip slot 1 to 4 shows.
constexpr std::array<const char*, StripSlots.size()> StripShows = {
    nullptr, "walking left", "jumping left", "walking right", "jumping right"};

void CheckStrips(TChecker& K) {
  for (std::size_t S = 1; S < StripSlots.size(); ++S) {
    std::string Name = SystemPath(StripSlots[S].FileName);
    std::unique_ptr<TBitmap> Pic =
        LoadPicture(K, Name, true, std::string("the hero is not drawn while ") + StripShows[S]);
    if (!Pic)
      continue;
    int Frames = StripSlots[S].LastFrame + 1;
    int Need = Frames * HeroSize;
    if (Pic->Width() < Need || Pic->Height() < HeroSize)
      K.Warn(Name + " is " + std::to_string(Pic->Width()) + " x " + std::to_string(Pic->Height()) +
             " pixels; its " + std::to_string(Frames) + " frames need " + std::to_string(Need) +
             " x " + std::to_string(HeroSize) + " (what is missing shows white)");
  }
}

} // namespace

std::vector<TFinding> CheckLevel(const std::string& LevelName) {
  TChecker K;
  K.Folder = FolderOf(LevelName);
  std::optional<TMap> M = Load(K, LevelName);
  if (M) {
    if (!IsTiledMapName(LevelName))
      CheckCutShort(K, LevelName, *M);
    CheckValues(K, *M);
    CheckSolidity(K, *M);
    CheckTiles(K, *M);
  }
  CheckStrips(K);
  return K.Findings;
}
