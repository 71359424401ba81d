#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

// ---- Allocation watch ------------------------------------------------------
// The largest single allocation since the last reset, so a test can show a
// refused picture was refused before its pixels were allocated.

namespace {
std::size_t LargestAllocation = 0;
}

void* operator new(std::size_t N) {
  LargestAllocation = std::max(LargestAllocation, N);
  if (void* P = std::malloc(N ? N : 1))
    return P;
  throw std::bad_alloc();
}
void* operator new[](std::size_t N) {
  return operator new(N);
}
void operator delete(void* P) noexcept {
  std::free(P);
}
void operator delete[](void* P) noexcept {
  std::free(P);
}
void operator delete(void* P, std::size_t) noexcept {
  std::free(P);
}
void operator delete[](void* P, std::size_t) noexcept {
  std::free(P);
}

namespace {

using TBytes = std::vector<std::uint8_t>;
using TPixels = std::vector<std::uint32_t>;

const std::string Suite = std::string(TILEWALK_TESTDATA) + "/bmpsuite/";

TBytes ReadFile(const std::string& Path) {
  std::ifstream F(Path, std::ios::binary);
  EXPECT_TRUE(F) << "cannot read " << Path;
  return TBytes(std::istreambuf_iterator<char>(F), {});
}

// A binary PPM (P6, maxval 255) as 0x00RRGGBB pixels.
bool ReadPpm(const std::string& Path, int& W, int& H, TPixels& Pixels) {
  TBytes B = ReadFile(Path);
  std::string Head(B.begin(), B.begin() + std::min<std::size_t>(B.size(), 64));
  std::istringstream S(Head);
  std::string Magic;
  int Max = 0;
  S >> Magic >> W >> H >> Max;
  if (Magic != "P6" || Max != 255 || W <= 0 || H <= 0)
    return false;
  std::size_t Start = std::size_t(S.tellg()) + 1;
  if (B.size() < Start + std::size_t(W) * H * 3)
    return false;
  Pixels.resize(std::size_t(W) * H);
  for (std::size_t I = 0; I < Pixels.size(); ++I) {
    const std::uint8_t* P = &B[Start + 3 * I];
    Pixels[I] = RGBColor(P[0], P[1], P[2]);
  }
  return true;
}

// Empty when Actual equals the reference (each channel within Tolerance),
// else where and how they first differ.
std::string CompareWithPpm(const TDecodedBmp& Actual, const std::string& Ppm, int Tolerance) {
  int W, H;
  TPixels Ref;
  if (!ReadPpm(Ppm, W, H, Ref))
    return "unreadable reference " + Ppm;
  std::ostringstream Out;
  if (Actual.Width != W || Actual.Height != H) {
    Out << "size " << Actual.Width << " x " << Actual.Height << ", expected " << W << " x " << H;
    return Out.str();
  }
  for (std::size_t I = 0; I < Ref.size(); ++I) {
    const TColor A = Actual.Pixels[I], E = Ref[I];
    if (std::abs(GetRValue(A) - GetRValue(E)) > Tolerance ||
        std::abs(GetGValue(A) - GetGValue(E)) > Tolerance ||
        std::abs(GetBValue(A) - GetBValue(E)) > Tolerance) {
      Out << std::hex << "pixel (" << std::dec << I % W << ", " << I / W << ") is " << std::hex << A
          << ", expected " << E;
      return Out.str();
    }
  }
  return {};
}

struct TManifestRow {
  std::string Picture;
  std::string Reference;
};

std::vector<TManifestRow> Manifest() {
  std::ifstream F(Suite + "MANIFEST.tsv");
  std::vector<TManifestRow> Rows;
  std::string Line;
  std::getline(F, Line); // header
  while (std::getline(F, Line)) {
    std::size_t Tab = Line.find('\t');
    if (Tab == std::string::npos)
      continue;
    Rows.push_back({Line.substr(0, Tab), Line.substr(Tab + 1)});
  }
  return Rows;
}

// 16-bit pictures may differ by a level where 5- and 6-bit channels are
// scaled to 8 bits another way.
int ToleranceFor(const TBytes& File) {
  return File.size() > 29 && File[28] == 16 ? 1 : 0;
}

// What decoding gave, as a short word for the tables below.
template <typename F>
std::string Outcome(F&& Decode) {
  try {
    Decode();
    return "picture";
  } catch (const EReadError&) {
    return "EReadError";
  } catch (const EInvalidGraphic&) {
    return "EInvalidGraphic";
  } catch (const EOutOfResources&) {
    return "EOutOfResources";
  } catch (const Exception& E) {
    return "Exception: " + E.Message();
  }
}

// ---- The suite -------------------------------------------------------------

TEST(BmpSuite, EveryGoodPictureMatchesItsReference) {
  int Seen = 0;
  for (const TManifestRow& Row : Manifest()) {
    if (Row.Picture.rfind("good/", 0) != 0)
      continue;
    ++Seen;
    SCOPED_TRACE(Row.Picture);
    TBytes File = ReadFile(Suite + Row.Picture);
    TDecodedBmp D;
    ASSERT_EQ(Outcome([&] { D = DecodeBmp(File); }), "picture");
    EXPECT_EQ(CompareWithPpm(D, Suite + Row.Reference, ToleranceFor(File)), "");
  }
  EXPECT_GT(Seen, 20);
}

// Each bad file gets the answer we chose for its fault; one that decodes
// must still be a whole picture.
TEST(BmpSuite, EveryBadPictureIsRefusedOrSound) {
  const std::map<std::string, std::string> Expected = {
      {"bad/badbitcount.bmp", "EInvalidGraphic"},
      {"bad/badbitssize.bmp", "picture"}, // the image size field is not needed
      {"bad/baddens1.bmp", "picture"},    // nor are the resolutions
      {"bad/baddens2.bmp", "picture"},
      {"bad/badfilesize.bmp", "picture"}, // nor the file size
      {"bad/badheadersize.bmp", "EInvalidGraphic"},
      {"bad/badpalettesize.bmp", "picture"}, // only 2^bits entries are read
      {"bad/badplanes.bmp", "EInvalidGraphic"},
      {"bad/badrle.bmp", "picture"}, // runs are clipped at the row's end
      {"bad/badrle4.bmp", "picture"},
      {"bad/badrle4bis.bmp", "picture"},
      {"bad/badrle4ter.bmp", "picture"},
      {"bad/badrlebis.bmp", "picture"},
      {"bad/badrleter.bmp", "picture"},
      {"bad/badwidth.bmp", "EInvalidGraphic"},
      {"bad/pal8badindex.bmp", "picture"}, // the missing colours read as black
      {"bad/reallybig.bmp", "EOutOfResources"},
      {"bad/rgb16-880.bmp", "picture"},
      {"bad/rletopdown.bmp", "EInvalidGraphic"},
      {"bad/shortfile.bmp", "EReadError"},
  };
  int Seen = 0;
  for (const TManifestRow& Row : Manifest()) {
    if (Row.Picture.rfind("bad/", 0) != 0)
      continue;
    ++Seen;
    SCOPED_TRACE(Row.Picture);
    TBytes File = ReadFile(Suite + Row.Picture);
    TDecodedBmp D;
    std::string Got = Outcome([&] { D = DecodeBmp(File); });
    auto E = Expected.find(Row.Picture);
    if (E != Expected.end()) {
      EXPECT_EQ(Got, E->second);
    } else {
      EXPECT_TRUE(Got == "picture" || Got.find("Exception") == std::string::npos) << Got;
    }
    if (Got == "picture") {
      EXPECT_GT(D.Width, 0);
      EXPECT_GT(D.Height, 0);
      EXPECT_EQ(D.Pixels.size(), std::size_t(D.Width) * D.Height);
      if (!Row.Reference.empty()) {
        EXPECT_EQ(CompareWithPpm(D, Suite + Row.Reference, ToleranceFor(File)), "");
      }
    }
  }
  EXPECT_GT(Seen, 10);
}

} // namespace
