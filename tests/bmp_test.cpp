// SPDX-License-Identifier: Zlib
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/graphics.h"
#include "tests/alloc_watch.h"
#include "tests/test_files.h"
#ifdef _WIN32
#include "platform/win32/wide.h"
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;
using TPixels = std::vector<std::uint32_t>;

// Joined to the names in the manifest by plain concatenation, so the macro's value has to end with
// a path separator.
const std::string Suite = TILEWALK_BMPSUITE;

// The bytes of Path, which must be there.
TBytes ReadExisting(const std::string& Path) {
  // The expectation records a failure but does not stop the test. A file that cannot be opened
  // comes back as no bytes, which ReadPpm refuses for want of its magic and DecodeBmp takes for an
  // empty picture.
  std::ifstream F(Path, std::ios::binary);
  EXPECT_TRUE(F) << "cannot read " << Path;
  return TBytes(std::istreambuf_iterator<char>(F), {});
}

// A binary PPM (P6, maxval 255) as 0x00RRGGBB pixels.
bool ReadPpm(const std::string& Path, int& W, int& H, TPixels& Pixels) {
  // Only the first 64 bytes are parsed as text, enough for the short header. A comment line inside
  // the header is not understood: reading W then fails and leaves 0, and the file is refused.
  TBytes B = ReadExisting(Path);
  std::string Head(B.begin(), B.begin() + std::min<std::size_t>(B.size(), 64));
  std::istringstream S(Head);
  std::string Magic;
  int Max = 0;
  S >> Magic >> W >> H >> Max;
  // Magic is tested first for a reason: on an empty file the reads above leave W and H untouched,
  // and CompareWithPpm passes them in unset.
  if (Magic != "P6" || Max != 255 || W <= 0 || H <= 0)
    return false;
  // One whitespace byte separates the maxval from the pixels. For a header "P6", "127 64", "255"
  // on three lines, the read position after 255 is 13, and the pixels start at 14. A byte too many
  // or too few would shift every channel.
  std::size_t Start = std::size_t(S.tellg()) + 1;
  // Checked before the loop so that no triple is read past the end of B. The product is taken in
  // std::size_t, since W and H come from the file and could overflow an int. Bytes after the last
  // pixel are ignored.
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
  // The sizes are compared before any pixel, because the loop below indexes Actual.Pixels by the
  // reference's count. It relies on the decoder giving Width * Height pixels.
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
      // Pixels lie row by row from the top, so I % W is the column and I / W the row: with W =
      // 127, index 130 is pixel (3, 1). Only the first difference is told, which keeps a failure
      // short when a whole picture is wrong.
      Out << std::hex << "pixel (" << std::dec << I % W << ", " << I / W << ") is " << std::hex << A
          << ", expected " << E;
      return Out.str();
    }
  }
  return {};
}

// One line of the manifest, both paths relative to Suite. Reference may be empty for a bad
// picture, whose pixels are then not compared; a good picture needs one, since its test compares
// without asking.
struct TManifestRow {
  std::string Picture;
  std::string Reference;
};

// Reads the tab-separated list that drives both suite tests. A manifest that cannot be opened
// gives no rows and no error here; the tests notice it by counting the pictures they saw.
std::vector<TManifestRow> Manifest() {
  std::ifstream F(Suite + "MANIFEST.tsv");
  std::vector<TManifestRow> Rows;
  std::string Line;
  std::getline(F, Line); // header
  while (std::getline(F, Line)) {
    // A line without a tab, such as a blank one, is skipped. A line that ends in its tab gives an
    // empty Reference.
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
  // Byte 28 is the low byte of the bit count: 14 bytes of file header, then 14 into the info
  // header, where MakeBmp puts it too for headers other than the 12-byte one. The size test makes
  // sure that the whole two-byte field is there.
  return File.size() > 29 && File[28] == 16 ? 1 : 0;
}

// What decoding gave, as a short word for the tables below.
template <typename F>
std::string Outcome(F&& Decode) {
  // The clauses are tried in order, so the general Exception has to stay last or it would take the
  // three kinds before it. What does not derive from Exception, a bare std::bad_alloc say, passes
  // through and fails the test in GoogleTest.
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
    // The word "Exception" appears in this answer and in none of the others;
    // EveryBadPictureIsRefusedOrSound searches for it to tell an unexpected kind of error from a
    // proper refusal.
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
    TBytes File = ReadExisting(Suite + Row.Picture);
    TDecodedBmp D;
    // An assertion and not an expectation: D holds nothing to compare when decoding raised. It
    // ends the test at the first good picture that is refused, while a wrong pixel below lets the
    // others still be looked at.
    ASSERT_EQ(Outcome([&] { D = DecodeBmp(File); }), "picture");
    EXPECT_EQ(CompareWithPpm(D, Suite + Row.Reference, ToleranceFor(File)), "");
  }
  // Without this count the test would pass on a missing or empty manifest, having looked at
  // nothing.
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
    TBytes File = ReadExisting(Suite + Row.Picture);
    TDecodedBmp D;
    std::string Got = Outcome([&] { D = DecodeBmp(File); });
    auto E = Expected.find(Row.Picture);
    // A picture listed above must give exactly its answer. One that the table does not know, as
    // after an addition to the suite, may decode or raise any of the three specific errors, but
    // not some other Exception.
    if (E != Expected.end()) {
      EXPECT_EQ(Got, E->second);
    } else {
      EXPECT_TRUE(Got == "picture" || Got.find("Exception") == std::string::npos) << Got;
    }
    // Checked for listed and unlisted pictures alike. The sizes must be above zero because an
    // empty picture also counts as decoded, and the pixel count must match them, which
    // CompareWithPpm depends on.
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

namespace {

// ---- Pictures built in memory -----------------------------------------------

constexpr TColor Red = RGBColor(255, 0, 0), Green = RGBColor(0, 255, 0), Blue = RGBColor(0, 0, 255),
                 White = clWhite, Black = clBlack, Yellow = RGBColor(255, 255, 0),
                 Cyan = RGBColor(0, 255, 255), Grey = RGBColor(128, 128, 128);

// What a fixture's headers say; MakeBmp lays them out as a file would.
struct TFixture {
  // The cases below fill this in with designated initialisers, which must follow the order of
  // declaration, so moving a member breaks them. What a case leaves out keeps its default here: an
  // uncompressed 4 x 2 picture of 8 bits with a 40-byte header.
  std::uint32_t HeaderSize = 40;
  std::int32_t Width = 4;
  // Positive for rows stored bottom-up, negative for top-down: -2 stores the same two rows with
  // the top one first.
  std::int32_t Height = 2;
  std::uint16_t Planes = 1;
  std::uint16_t Bits = 8;
  // As the cases use it: 1 is RLE8, 2 RLE4, 3 bit fields, 4 JPEG, 5 PNG and 6 bit fields with
  // alpha. Under the 64-byte OS/2 header 3 means Huffman and 4 RLE24.
  std::uint32_t Compression = 0;
  // Written as given and not derived from Palette, so that a case can make the two disagree. With
  // 0 and a table shorter than the depth allows, it is the pixel offset that ends the table.
  std::uint32_t ClrUsed = 0;
  std::uint32_t SizeImage = 0;
  std::vector<std::uint32_t> Masks = {}; // in the header or after a 40-byte one
  std::vector<TColor> Palette = {};
  TBytes Pixels = {};        // exactly as stored, rows padded by the caller
  std::int64_t OffBits = -1; // -1: right after the colour table
  const char* Signature = "BM";
};

// Writes V lowest byte first, as BMP fields are stored: 1078 (0x436) in four bytes becomes 36 04
// 00 00. It overwrites in place and never grows B, so At + Bytes must lie within it, and Bytes may
// be at most 4, the width of V.
void Put(TBytes& B, std::size_t At, std::uint32_t V, int Bytes) {
  for (int I = 0; I < Bytes; ++I)
    B[At + I] = std::uint8_t(V >> (8 * I));
}

// Lays out file header, info header, masks, colour table and pixels in that order. Everything
// before the pixels is first made as zeros, then the fields are written over it, so a field that
// is not set reads as 0. Nothing is checked for sense: the error cases depend on faulty values
// being written as they are.
TBytes MakeBmp(const TFixture& F) {
  const bool Core = F.HeaderSize == 12;
  const std::size_t EntrySize = Core ? 3 : 4;
  // After a 40-byte header the masks take room of their own and push the colour table back: three
  // masks put it at 14 + 40 + 12 = 66. A longer header has room for them inside, so nothing is
  // added.
  const bool MasksAfter = F.HeaderSize == 40 && !F.Masks.empty();
  const std::size_t PaletteAt = 14 + F.HeaderSize + (MasksAfter ? 4 * F.Masks.size() : 0);
  const std::size_t DataAt = PaletteAt + EntrySize * F.Palette.size();
  TBytes B(DataAt, 0);
  B[0] = std::uint8_t(F.Signature[0]);
  B[1] = std::uint8_t(F.Signature[1]);
  // A case may store an offset of its own, 0 for instance, but the pixels still go right after the
  // colour table.
  Put(B, 10, std::uint32_t(F.OffBits < 0 ? DataAt : F.OffBits), 4);
  Put(B, 14, F.HeaderSize, 4);
  // The 12-byte header has two-byte sizes, which puts its planes and bit count four bytes earlier
  // than in the longer headers. It has no compression or colour count fields.
  if (Core) {
    Put(B, 18, std::uint32_t(F.Width), 2);
    Put(B, 20, std::uint32_t(F.Height), 2);
    Put(B, 22, F.Planes, 2);
    Put(B, 24, F.Bits, 2);
  } else {
    Put(B, 18, std::uint32_t(F.Width), 4);
    Put(B, 22, std::uint32_t(F.Height), 4);
    Put(B, 26, F.Planes, 2);
    Put(B, 28, F.Bits, 2);
    // Each later field is written only if the header reaches its end: compression ends at 34 = 14
    // + 20, image size at 38 = 14 + 24, colours used at 50 = 14 + 36. In the 16-byte header they
    // would land in the colour table.
    if (F.HeaderSize >= 20)
      Put(B, 30, F.Compression, 4);
    if (F.HeaderSize >= 24)
      Put(B, 34, F.SizeImage, 4);
    if (F.HeaderSize >= 36)
      Put(B, 46, F.ClrUsed, 4);
  }
  // Offset 54 serves both layouts: just behind a 40-byte header, and inside a 52-byte one, which
  // runs to 66.
  for (std::size_t I = 0; I < F.Masks.size(); ++I)
    Put(B, 14 + 40 + 4 * I, F.Masks[I], 4);
  for (std::size_t I = 0; I < F.Palette.size(); ++I) {
    // Entries are stored blue, green, red. In the four-byte form the last byte stays 0.
    B[PaletteAt + EntrySize * I] = GetBValue(F.Palette[I]);
    B[PaletteAt + EntrySize * I + 1] = GetGValue(F.Palette[I]);
    B[PaletteAt + EntrySize * I + 2] = GetRValue(F.Palette[I]);
  }
  B.insert(B.end(), F.Pixels.begin(), F.Pixels.end());
  // Written last, once the pixels have been appended and the size is final.
  Put(B, 2, std::uint32_t(B.size()), 4);
  return B;
}

// Turns a whole picture into one string, so that a failed EXPECT_EQ prints both pictures as hex
// colours. The space after each colour is needed, as the numbers have no leading zeros and would
// otherwise run together.
std::string Show(const TPixels& P) {
  std::ostringstream S;
  S << std::hex;
  for (TColor C : P)
    S << C << ' ';
  return S.str();
}

// DecodeCases and Good8 copy this while the program starts. Objects of one source file are
// initialised in the order they are defined, so it has to stay above them.
const std::vector<TColor> Palette8 = {Black, Red, Green, Blue, White, Yellow, Cyan, Grey};

// The 4 x 2 picture every depth below stores: red green blue white on top,
// yellow cyan grey black below (rows bottom-up in the file).
const TPixels Picture = {Red, Green, Blue, White, Yellow, Cyan, Grey, Black};

struct TDecodeCase {
  const char* Name;
  // Pixels are packed from the high bits down, with each row padded to 4 bytes. In the 1-bit case
  // the first byte, 0x50 or 0101, is the bottom row: black, white, black, white. In the 2-bit case
  // 0x6C is 01 10 11 00: red, green, blue, black.
  TFixture Fixture;
  // Eight pixels, since all cases are 4 x 2. Narrow channels are scaled to the full 0 to 255 and
  // not just shifted: a 5-bit 16 becomes 132 (16 * 255 / 31 = 131.6), a 4-bit 8 becomes 136.
  TPixels Expected; // rows top to bottom
};

// In the RLE8 delta case, 1 1 sets the bottom left pixel to index 1 and leaves the position at
// column 1. The code 0 2 with 2 1 then moves two columns right and one row up, so 1 2 sets column
// 3 of the top row. The six pixels passed over take index 0, cyan here. In the plain pairs the
// first byte is a count and the second the colour; a first byte of 0 starts an escape.
const TDecodeCase DecodeCases[] = {
    {"1 bit, two colours",
     {.Bits = 1, .Palette = {Black, White}, .Pixels = {0x50, 0, 0, 0, 0xA0, 0, 0, 0}},
     {White, Black, White, Black, Black, White, Black, White}},
    {"2 bits",
     {.Bits = 2, .Palette = {Black, Red, Green, Blue}, .Pixels = {0x05, 0, 0, 0, 0x6C, 0, 0, 0}},
     {Red, Green, Blue, Black, Black, Black, Red, Red}},
    {"4 bits",
     {.Bits = 4, .Palette = Palette8, .Pixels = {0x56, 0x70, 0, 0, 0x12, 0x34, 0, 0}},
     Picture},
    {"8 bits", {.Bits = 8, .Palette = Palette8, .Pixels = {5, 6, 7, 0, 1, 2, 3, 4}}, Picture},
    {"8 bits, OS/2 core header with 3-byte palette",
     {.HeaderSize = 12, .Bits = 8, .Palette = Palette8, .Pixels = {5, 6, 7, 0, 1, 2, 3, 4}},
     Picture},
    {"8 bits, 16-byte OS/2 2.x header",
     {.HeaderSize = 16, .Bits = 8, .Palette = Palette8, .Pixels = {5, 6, 7, 0, 1, 2, 3, 4}},
     Picture},
    {"8 bits, 64-byte OS/2 2.x header",
     {.HeaderSize = 64, .Bits = 8, .Palette = Palette8, .Pixels = {5, 6, 7, 0, 1, 2, 3, 4}},
     Picture},
    {"8 bits, V4 header",
     {.HeaderSize = 108, .Bits = 8, .Palette = Palette8, .Pixels = {5, 6, 7, 0, 1, 2, 3, 4}},
     Picture},
    {"8 bits, V5 header",
     {.HeaderSize = 124, .Bits = 8, .Palette = Palette8, .Pixels = {5, 6, 7, 0, 1, 2, 3, 4}},
     Picture},
    {"8 bits, top-down",
     {.Height = -2, .Bits = 8, .Palette = Palette8, .Pixels = {1, 2, 3, 4, 5, 6, 7, 0}},
     Picture},
    {"8 bits, index beyond a 2-entry palette reads black",
     {.Bits = 8, .ClrUsed = 2, .Palette = {Red, Green}, .Pixels = {0, 1, 2, 255, 1, 0, 7, 1}},
     {Green, Red, Black, Green, Red, Green, Black, Black}},
    {"4 bits, index beyond a 3-entry palette reads black",
     {.Bits = 4,
      .ClrUsed = 3,
      .Palette = {Red, Green, Blue},
      .Pixels = {0x01, 0x2F, 0, 0, 0x12, 0x3F, 0, 0}},
     {Green, Blue, Black, Black, Red, Green, Blue, Black}},
    {"8 bits, palette cut short by the pixel offset",
     {.Bits = 8, .Palette = {Red, Green}, .Pixels = {0, 1, 1, 0, 1, 0, 0, 1}},
     {Green, Red, Red, Green, Red, Green, Green, Red}},
    {"8 bits, no pixel offset: the pixels follow the colour table",
     {.Bits = 8,
      .ClrUsed = 8,
      .Palette = Palette8,
      .Pixels = {5, 6, 7, 0, 1, 2, 3, 4},
      .OffBits = 0},
     Picture},
    {"16 bits, default 5-5-5",
     {.Bits = 16,
      .Pixels = {0xE0, 0x7F, 0x1F, 0x00, 0x00, 0x00, 0x10, 0x42, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00,
                 0xFF, 0x7F}},
     {Red, Green, Blue, White, Yellow, Blue, Black, RGBColor(132, 132, 132)}},
    {"16 bits, 5-6-5 bit fields",
     {.Bits = 16,
      .Compression = 3,
      .Masks = {0xF800, 0x07E0, 0x001F},
      .Pixels = {0xE0, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00,
                 0xFF, 0xFF}},
     {Red, Green, Blue, White, Yellow, Cyan, Black, Black}},
    {"16 bits, 5-6-5 in a 52-byte header",
     {.HeaderSize = 52,
      .Bits = 16,
      .Compression = 3,
      .Masks = {0xF800, 0x07E0, 0x001F},
      .Pixels = {0xE0, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00,
                 0xFF, 0xFF}},
     {Red, Green, Blue, White, Yellow, Cyan, Black, Black}},
    {"16 bits, 4-4-4 with alpha bit fields",
     {.Bits = 16,
      .Compression = 6,
      .Masks = {0x0F00, 0x00F0, 0x000F, 0xF000},
      .Pixels = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x88, 0xF8, 0x00, 0xFF, 0xF0, 0x00, 0x0F, 0x00,
                 0xFF, 0x0F}},
     {Red, Green, Blue, White, Black, Black, Black, RGBColor(136, 136, 136)}},
    {"24 bits",
     {.Bits = 24, .Pixels = {0, 255, 255, 255, 255, 0, 128, 128, 128, 0,   0,   0,
                             0, 0,   255, 0,   255, 0, 255, 0,   0,   255, 255, 255}},
     Picture},
    {"24 bits, top-down",
     {.Height = -2, .Bits = 24, .Pixels = {0, 0,   255, 0,   255, 0, 255, 0,   0,   255, 255, 255,
                                           0, 255, 255, 255, 255, 0, 128, 128, 128, 0,   0,   0}},
     Picture},
    {"32 bits, default 8-8-8, alpha dropped",
     {.Bits = 32, .Pixels = {0, 255, 255, 9, 255, 255, 0, 9, 128, 128, 128, 9, 0,   0,   0,   9,
                             0, 0,   255, 9, 0,   255, 0, 9, 255, 0,   0,   9, 255, 255, 255, 9}},
     Picture},
    {"32 bits, 10-10-10 bit fields",
     {.Bits = 32,
      .Compression = 3,
      .Masks = {0x3FF00000, 0x000FFC00, 0x000003FF},
      .Pixels = {0, 0, 0xF0, 0x3F, 0, 0,    0,    0, 0,    0,    0, 0, 0,    0,    0,    0,
                 0, 0, 0xF0, 0x3F, 0, 0xFC, 0x0F, 0, 0xFF, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
     {Red, Green, Blue, White, Red, Black, Black, Black}},
    {"32 bits, 20-6-6 bit fields",
     {.Bits = 32,
      .Compression = 3,
      .Masks = {0xFFFFF000, 0x00000FC0, 0x0000003F},
      .Pixels = {0, 0,    0,    0x80, 0,    0,    0, 0, 0,    0, 0, 0, 0,    0,    0,    0,
                 0, 0xF0, 0xFF, 0xFF, 0xC0, 0x0F, 0, 0, 0x3F, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
     {Red, Green, Blue, White, RGBColor(128, 0, 0), Black, Black, Black}},
    {"32 bits, blue-green-red bit fields",
     {.Bits = 32,
      .Compression = 3,
      .Masks = {0x0000FF, 0x00FF00, 0xFF0000},
      .Pixels = {0,   0, 0, 0, 0, 0,   0, 0, 0, 0, 0,   0, 0, 0, 0, 0,
                 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 1, 2, 3, 0}},
     {Red, Green, Blue, RGBColor(1, 2, 3), Black, Black, Black, Black}},
    {"RLE8 runs, absolute run and end of line",
     {.Bits = 8,
      .Compression = 1,
      .Palette = Palette8,
      .Pixels = {2, 5, 0, 3, 6, 7, 0, 0, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1}},
     {Red, Green, Blue, White, Yellow, Yellow, Cyan, Grey}},
    {"RLE8 delta, unset pixels take palette index 0",
     {.Bits = 8,
      .Compression = 1,
      .Palette = {Cyan, Red, Green},
      .Pixels = {1, 1, 0, 2, 2, 1, 1, 2, 0, 1}},
     {Cyan, Cyan, Cyan, Green, Red, Cyan, Cyan, Cyan}},
    {"RLE8 run past the row's end stays on its row",
     {.Bits = 8,
      .Compression = 1,
      .Palette = {Black, Red, Green},
      .Pixels = {7, 1, 0, 0, 1, 2, 0, 1}},
     {Green, Black, Black, Black, Red, Red, Red, Red}},
    {"RLE8 absolute run past the row's end stays on its row",
     {.Bits = 8,
      .Compression = 1,
      .Palette = {Black, Red, Green},
      .Pixels = {0, 6, 1, 2, 1, 2, 1, 2, 0, 0, 1, 2, 0, 1}},
     {Green, Black, Black, Black, Red, Green, Red, Green}},
    {"RLE8 without an end code stops where the data stops",
     {.Bits = 8, .Compression = 1, .Palette = {Black, Red}, .Pixels = {3, 1, 0}},
     {Black, Black, Black, Black, Red, Red, Red, Black}},
    {"RLE8 delta below the last row ends the picture",
     {.Bits = 8, .Compression = 1, .Palette = {Black, Red}, .Pixels = {1, 1, 0, 2, 0, 9, 4, 1}},
     {Black, Black, Black, Black, Red, Black, Black, Black}},
    {"RLE8 index beyond the palette reads black",
     {.Bits = 8,
      .Compression = 1,
      .Palette = {Red, Green},
      .Pixels = {1, 200, 0, 3, 1, 255, 1, 0, 0, 0, 4, 1, 0, 1}},
     {Green, Green, Green, Green, Black, Green, Black, Green}},
    {"RLE8 absolute run cut short by the end of the data",
     {.Bits = 8, .Compression = 1, .Palette = {Black, Red}, .Pixels = {0, 5, 1, 1}},
     {Black, Black, Black, Black, Red, Red, Black, Black}},
    {"RLE8 delta cut short by the end of the data",
     {.Bits = 8, .Compression = 1, .Palette = {Black, Red}, .Pixels = {1, 1, 0, 2, 1}},
     {Black, Black, Black, Black, Red, Black, Black, Black}},
    {"RLE8 codes past the image size are not read",
     {.Bits = 8,
      .Compression = 1,
      .SizeImage = 4,
      .Palette = {Black, Red},
      .Pixels = {4, 1, 0, 0, 4, 1, 0, 1}},
     {Black, Black, Black, Black, Red, Red, Red, Red}},
    {"RLE4 runs alternate their two colours",
     {.Bits = 4,
      .Compression = 2,
      .Palette = Palette8,
      .Pixels = {2, 0x56, 0, 3, 0x70, 0x00, 0, 0, 4, 0x12, 0, 1}},
     {Red, Green, Red, Green, Yellow, Cyan, Grey, Black}},
    {"RLE4 absolute run",
     {.Bits = 4,
      .Compression = 2,
      .Palette = Palette8,
      .Pixels = {0, 4, 0x56, 0x70, 0, 0, 0, 4, 0x12, 0x34, 0, 1}},
     Picture},
};

TEST(BmpDecode, EachDepthAndHeaderGivesThePicture) {
  for (const TDecodeCase& C : DecodeCases) {
    SCOPED_TRACE(C.Name);
    TDecodedBmp D;
    ASSERT_EQ(Outcome([&] { D = DecodeBmp(MakeBmp(C.Fixture)); }), "picture");
    EXPECT_EQ(D.Width, 4);
    EXPECT_EQ(D.Height, 2);
    EXPECT_EQ(Show(D.Pixels), Show(C.Expected));
  }
}

// 24-bit rows are read two pixels a load: a row of every width up to 7, its
// last pixel ending the file (no padding after it), is read pixel for pixel
// and not a byte past the file (held in memory of exactly its size).
TEST(BmpDecode, TwentyFourBitRowsOfEveryWidthEndingTheFile) {
  // Rows of 1 to 7 pixels cover odd and even counts, hence rows with and without a single pixel
  // left after the pairs.
  for (int W = 1; W <= 7; ++W) {
    SCOPED_TRACE("width " + std::to_string(W));
    TBytes Row;
    TPixels Want;
    for (int X = 0; X < W; ++X) {
      // All channel values in the row differ, the largest being 30 * 6 + 3 = 183, so a swapped
      // channel or a pixel read one byte off shows up.
      const TColor C = RGBColor(30 * X + 1, 30 * X + 2, 30 * X + 3);
      Want.push_back(C);
      Row.insert(Row.end(), {GetBValue(C), GetGValue(C), GetRValue(C)});
    }
    const TBytes File = MakeBmp({.Width = W, .Height = 1, .Bits = 24, .Pixels = Row});
    // A vector may own more memory than its size, and a read past the end could go unnoticed
    // there. In an array of exactly the file's size a memory checker sees the first byte too many.
    const auto Exact = std::make_unique<std::uint8_t[]>(File.size());
    std::memcpy(Exact.get(), File.data(), File.size());
    const TDecodedBmp D = DecodeBmp(std::span<const std::uint8_t>(Exact.get(), File.size()));
    EXPECT_EQ(Show(D.Pixels), Show(Want));
  }
}

TEST(BmpDecode, EmptyFileGivesEmptyPicture) {
  // No bytes at all is a valid, empty picture and not a read error. A file with even part of a
  // header is judged as a file: Good8 cut to 10 bytes raises EReadError.
  TDecodedBmp D = DecodeBmp({});
  EXPECT_EQ(D.Width, 0);
  EXPECT_EQ(D.Height, 0);
  EXPECT_TRUE(D.Pixels.empty());
}

// Takes its bytes by value, so the shared files below stay whole. The size field inside the file
// is left as it was.
TBytes Cut(TBytes B, std::size_t Size) {
  B.resize(Size);
  return B;
}

// Overwrites one field of a copy. The offsets used below are those of the 40-byte header: 10 pixel
// offset, 14 header size, 18 width, 22 height, 26 planes, 28 bit count, 30 compression.
TBytes With(TBytes B, std::size_t At, std::uint32_t V, int Bytes) {
  Put(B, At, V, Bytes);
  return B;
}

// 94 bytes: 54 of headers, 32 of colour table, 8 of pixels. So a cut at 30 falls in the info
// header, one at 64 in the colour table.
const TBytes Good8 = MakeBmp({.Bits = 8, .Palette = Palette8, .Pixels = {5, 6, 7, 0, 1, 2, 3, 4}});
// 78 bytes: 54 of headers and two rows of 12. That is why a header size of 124, valid in itself,
// runs past the end.
const TBytes Good24 = MakeBmp({.Bits = 24, .Pixels = TBytes(24, 7)});
// Its only code is the end of the picture, so two bytes of data stand for whatever size a case
// writes into the header.
const TBytes GoodRle = MakeBmp({.Bits = 8, .Compression = 1, .Palette = {Black}, .Pixels = {0, 1}});

// The width of the blank RLE pictures below unless they say otherwise.
constexpr std::int32_t BlankRleWidth = 4096;

// The most rows 64 end-of-line codes (128 bytes) may claim in a picture
// BlankRleWidth wide.
constexpr std::int32_t BlankRleRows = std::int32_t(RleCoverage(128, BlankRleWidth) / BlankRleWidth);

// A blank RLE picture Width wide, Height rows, Codes end-of-line codes.
TBytes BlankRle(std::int32_t Height, int Codes, std::int32_t Width = BlankRleWidth) {
  // An end-of-line code is two zero bytes, so 64 codes are 128 bytes, the amount BlankRleRows is
  // worked out from. No end-of-picture code follows; the decoder stops where the data does.
  TBytes Eol;
  for (int I = 0; I < Codes; ++I)
    Eol.insert(Eol.end(), {0, 0});
  return MakeBmp({.Width = Width,
                  .Height = Height,
                  .Bits = 8,
                  .Compression = 1,
                  .Palette = {Black},
                  .Pixels = Eol});
}

// Expected is one of the words Outcome gives. It may also be "picture", for a file just inside a
// limit that must still be accepted.
struct TErrorCase {
  const char* Name;
  TBytes File;
  std::string Expected;
};

// Limits are tested from both sides where that matters. One row above the pixel limit is
// EOutOfResources; exactly at the limit the size is accepted, and the file then fails with
// EReadError for its missing pixels. The most negative height has no positive counterpart in 32
// bits, so a plain negation would overflow.
const TErrorCase ErrorCases[] = {
    {"ends within the file header", Cut(Good8, 10), "EReadError"},
    {"ends just after the file header", Cut(Good8, 14), "EReadError"},
    {"ends within the info header", Cut(Good8, 30), "EReadError"},
    {"ends within the colour table", Cut(Good8, 14 + 40 + 10), "EReadError"},
    {"ends within the bit field masks",
     Cut(MakeBmp({.Bits = 16, .Compression = 3, .Masks = {0xF800, 0x07E0, 0x1F}}), 60),
     "EReadError"},
    {"pixel data cut short", Cut(Good8, Good8.size() - 1), "EReadError"},
    {"pixel offset past the end", With(Good24, 10, 4000, 4), "EReadError"},
    {"no BM signature",
     MakeBmp({.Bits = 8, .Palette = Palette8, .Pixels = TBytes(8), .Signature = "MB"}),
     "EInvalidGraphic"},
    {"two planes", MakeBmp({.Planes = 2, .Bits = 8, .Palette = Palette8, .Pixels = TBytes(8)}),
     "EInvalidGraphic"},
    {"no planes", MakeBmp({.Planes = 0, .Bits = 8, .Palette = Palette8, .Pixels = TBytes(8)}),
     "EInvalidGraphic"},
    {"info header size 66", With(Good24, 14, 66, 4), "EInvalidGraphic"},
    {"info header size 200", With(Good24, 14, 200, 4), "EInvalidGraphic"},
    {"info header size past the end", With(Good24, 14, 124, 4), "EReadError"},
    {"bit count 3", With(Good24, 28, 3, 2), "EInvalidGraphic"},
    {"bit count 0", With(Good24, 28, 0, 2), "EInvalidGraphic"},
    {"bit count 64", With(Good24, 28, 64, 2), "EInvalidGraphic"},
    {"embedded JPEG", With(Good24, 30, 4, 4), "EInvalidGraphic"},
    {"embedded PNG", With(Good24, 30, 5, 4), "EInvalidGraphic"},
    {"OS/2 Huffman", MakeBmp({.HeaderSize = 64, .Bits = 1, .Compression = 3, .Pixels = TBytes(8)}),
     "EInvalidGraphic"},
    {"OS/2 RLE24", MakeBmp({.HeaderSize = 64, .Bits = 24, .Compression = 4, .Pixels = TBytes(24)}),
     "EInvalidGraphic"},
    {"RLE8 at 4 bits", With(GoodRle, 28, 4, 2), "EInvalidGraphic"},
    {"bit fields at 24 bits",
     MakeBmp(
         {.Bits = 24, .Compression = 3, .Masks = {0xFF0000, 0xFF00, 0xFF}, .Pixels = TBytes(24)}),
     "EInvalidGraphic"},
    {"mask with a gap",
     MakeBmp({.Bits = 16, .Compression = 3, .Masks = {0xF801, 0x07E0, 0x1E}, .Pixels = TBytes(16)}),
     "EInvalidGraphic"},
    {"negative width", With(Good24, 18, std::uint32_t(-4), 4), "EInvalidGraphic"},
    {"zero width", With(Good24, 18, 0, 4), "EInvalidGraphic"},
    {"zero height", With(Good24, 22, 0, 4), "EInvalidGraphic"},
    {"top-down RLE", With(GoodRle, 22, std::uint32_t(-2), 4), "EInvalidGraphic"},
    {"width above the side limit", With(Good24, 18, MaxImageSide + 1, 4), "EOutOfResources"},
    {"height above the side limit", With(Good24, 22, MaxImageSide + 1, 4), "EOutOfResources"},
    {"most negative height", With(Good24, 22, 0x80000000u, 4), "EOutOfResources"},
    {"largest width", With(Good24, 18, 0x7FFFFFFF, 4), "EOutOfResources"},
    {"area above the pixel limit",
     With(With(Good24, 18, MaxImageSide, 4), 22, std::uint32_t(MaxImagePixels / MaxImageSide + 1),
          4),
     "EOutOfResources"},
    {"area at the limit, pixel data missing",
     With(With(Good24, 18, MaxImageSide, 4), 22, std::uint32_t(MaxImagePixels / MaxImageSide), 4),
     "EReadError"},
    {"RLE picture far larger than its codes", With(With(GoodRle, 18, 2048, 4), 22, 2048, 4),
     "EInvalidGraphic"},
    {"RLE picture its end-of-line codes can cover", BlankRle(BlankRleRows, 64), "picture"},
    {"RLE picture beyond what its codes can cover", BlankRle(BlankRleRows + 1, 64),
     "EInvalidGraphic"},
    {"RLE picture of 4096 x 1024 from 2 KB of codes", BlankRle(1024, 1024), "picture"},
    // Small files claiming pictures of 256 MiB within the image limits.
    {"100 bytes of RLE codes for 16384 x 4096", BlankRle(4096, 50, 16384), "EInvalidGraphic"},
    {"1 KB of RLE codes for 8000 x 8000", BlankRle(8000, 512, 8000), "EInvalidGraphic"},
};

TEST(BmpDecode, EachFaultGivesItsError) {
  // The watch sees the pixels of a picture that is decoded.
  ResetAllocationWatch();
  // Shows that the watch works before anything relies on it, as an upper bound alone would also
  // hold if nothing were counted. The file is about 12 KB, so only the decoded pixels, 64 * 64 * 4
  // = 16384 bytes, can reach the size asserted next.
  DecodeBmp(MakeBmp({.Width = 64, .Height = 64, .Bits = 24, .Pixels = TBytes(64 * 64 * 3)}));
  ASSERT_GE(LargestAllocation(), std::size_t(64 * 64 * 4));

  for (const TErrorCase& C : ErrorCases) {
    SCOPED_TRACE(C.Name);
    // Reset for each case, so that the largest allocation is this decoding's own. The files were
    // built at start-up and do not count.
    ResetAllocationWatch();
    EXPECT_EQ(Outcome([&] { DecodeBmp(C.File); }), C.Expected);
    // Refused before the pixels: nothing near a row of the claimed picture.
    if (C.Expected != "picture") {
      EXPECT_LT(LargestAllocation(), std::size_t(4096));
    }
  }
}

TEST(BmpDecode, APictureLoadsAtAnySizeTheImagesHold) {
  struct TCase {
    const char* Name;
    std::int32_t Width, Height;
  };
  const TCase Cases[] = {
      {"a hero strip of 4097 x 25", 4097, 25},
      {"as wide as an image may be", MaxImageSide, 2},
      {"as high as an image may be", 2, MaxImageSide},
      {"4096 x 1025, above 2^22 pixels", 4096, 1025},
  };
  TTempDir Dir;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // 8 bits a pixel: the last pixel of each row palette index 1 (red).
    const std::size_t Stride = (std::size_t(C.Width) + 3) / 4 * 4;
    // Index 0 is white, so each row is white up to its last pixel. A width of 4097 gives a stride
    // of 4100, with the red index at byte 4096 of the row and three bytes of padding behind it.
    TBytes Rows(Stride * std::size_t(C.Height), 0);
    for (std::size_t Y = 0; Y < std::size_t(C.Height); ++Y)
      Rows[Y * Stride + std::size_t(C.Width) - 1] = 1;
    TBitmap B;
    B.LoadFromFile(Dir.Write("big.bmp", MakeBmp({.Width = C.Width,
                                                 .Height = C.Height,
                                                 .Bits = 8,
                                                 .Palette = {White, Red},
                                                 .Pixels = Rows})));
    ASSERT_EQ(B.Width(), C.Width);
    ASSERT_EQ(B.Height(), C.Height);
    // The far corner and its row's neighbour pin the row length: a stride or width off by one
    // would move the red pixel. The rows are all alike, so their order plays no part here.
    EXPECT_EQ(B.Canvas.Pixel(C.Width - 1, C.Height - 1), Red);
    EXPECT_EQ(B.Canvas.Pixel(C.Width - 2, 0), White);
  }
}

TEST(BmpDecode, AnAllocationTheSystemRefusesIsOutOfResources) {
  // Everything a case needs is made first; then allocations of a MiB or more
  // fail, as they do under a small address-space limit.
  const std::size_t Limit = std::size_t(1) << 20;
  // Its 1.5 MiB of file and 2 MiB of decoded pixels are both above the limit, so reading and
  // decoding each have an allocation that fails.
  const TBytes Big24 =
      MakeBmp({.Width = 1024, .Height = 512, .Bits = 24, .Pixels = TBytes(1024 * 512 * 3)});
  const TBytes BigRle = BlankRle(2048, 8500, 2048); // 17 KB for 16 MiB of pixels
  const TPixels Pixels(1024 * 512);
  TTempDir Dir;
  const std::string File = Dir.Write("big.bmp", Big24);
  // Shared by the cases that load and resize, and empty from the start. It must still be empty
  // after each failure, so one case cannot prepare another's result.
  TBitmap B;
  struct TCase {
    const char* Name;
    std::function<void()> Run;
  };
  const TCase Cases[] = {
      {"decoding 24-bit pixels", [&] { DecodeBmp(Big24); }},
      {"decoding RLE pixels", [&] { DecodeBmp(BigRle); }},
      {"reading a picture file", [&] { B.LoadFromFile(File); }},
      {"sizing an image", [&] { B.SetSize(1024, 512); }},
      {"encoding a picture", [&] { EncodeBmp24(1024, 512, Pixels); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The helper lets allocations succeed again before it returns, so the comparison and its
    // message can use the heap.
    EXPECT_EQ(WhatFailingAllocationsRaise(Limit, C.Run), "Out of system resources");
    EXPECT_TRUE(B.Empty()) << "the image stays as it was";
  }
}

// ---- Loading into a TBitmap ---------------------------------------------------

TEST(BmpLoad, MissingFileNamesItsFullPathAndReason) {
  TBitmap B;
  try {
    // Opened by a relative name, while the message must hold the absolute path. The text is
    // compared in full, which is why the exception is caught here and not left to EXPECT_THROW.
    B.LoadFromFile("no-such-picture.bmp");
    FAIL() << "no error";
  } catch (const EFOpenError& E) {
    std::string Path = (std::filesystem::current_path() / "no-such-picture.bmp").string();
#ifdef _WIN32
    // Error code 2 is the system's "file not found". Its wording depends on the system's language,
    // so it is asked for and not written out.
    const std::string Reason = SystemText(2); // the system's words, as a Windows program's
#else
    const std::string Reason = "No such file or directory";
#endif
    EXPECT_EQ(E.Message(), "Cannot open file \"" + Path + "\". " + Reason);
  }
}

TEST(BmpLoad, AFileGivesItsPicture) {
  TTempDir Dir;
  TBitmap B;
  B.LoadFromFile(Dir.Write("good.bmp", Good8));
  ASSERT_EQ(B.Width(), 4);
  ASSERT_EQ(B.Height(), 2);
  // The two pixels lie in different rows, so a picture loaded upside down fails: (2, 0) would be
  // grey and (1, 1) green.
  EXPECT_EQ(B.Canvas.Pixel(2, 0), Blue);
  EXPECT_EQ(B.Canvas.Pixel(1, 1), Cyan);
}

TEST(BmpLoad, AfterAnyErrorTheImageIsAsItWas) {
  const std::string Missing = "no-such-picture.bmp";
  TTempDir Dir;
  const std::string Bad = Dir.Write("bad.bmp", Cut(Good8, 30));
  struct TCase {
    const char* Name;
    std::function<void(TBitmap&)> Load;
  };
  const TCase Cases[] = {
      {"cannot open", [&](TBitmap& B) { B.LoadFromFile(Missing); }},
      {"read error from a file", [&](TBitmap& B) { B.LoadFromFile(Bad); }},
      {"read error", [](TBitmap& B) { B.LoadFromMemory(Cut(Good8, 10)); }},
      {"invalid", [](TBitmap& B) { B.LoadFromMemory(With(Good8, 26, 2, 2)); }},
      {"too large", [](TBitmap& B) { B.LoadFromMemory(With(Good24, 18, 1 << 20, 4)); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TBitmap B;
    // The image starts with a size, a pixel and transparency settings that none of the files would
    // give. A load that changed the image before it had finished checking would therefore leave a
    // trace.
    B.SetSize(3, 2);
    B.Canvas.SetPixel(1, 1, Red);
    B.Transparent = true;
    B.TransparentColor = Green;
    // Any Exception will do, as the kinds are checked by the decoding tests. What counts here is
    // the state afterwards.
    EXPECT_THROW(C.Load(B), Exception);
    EXPECT_EQ(B.Width(), 3);
    EXPECT_EQ(B.Height(), 2);
    EXPECT_EQ(B.Canvas.Pixel(1, 1), Red);
    EXPECT_EQ(B.Canvas.Pixel(0, 0), White);
    EXPECT_TRUE(B.Transparent);
    EXPECT_EQ(B.TransparentColor, Green);
  }
}

TEST(BmpLoad, EmptyFileEmptiesTheImage) {
  TTempDir Dir;
  TBitmap B;
  B.SetSize(3, 2);
  // Unlike the failures above, an empty file replaces what the image held.
  B.LoadFromFile(Dir.Write("empty.bmp", TBytes{}));
  EXPECT_TRUE(B.Empty());
}

// ---- Encoding ----------------------------------------------------------------

TEST(BmpEncode, RoundTripsThroughTheDecoder) {
  // Between them the widths need every possible row padding: 4 pixels none, 1 and 5 one byte, 2
  // two bytes, 7 three.
  const struct { int W, H; } Sizes[] = {{1, 1}, {4, 2}, {5, 3}, {7, 1}, {2, 9}};
  for (auto S : Sizes) {
    SCOPED_TRACE(std::to_string(S.W) + " x " + std::to_string(S.H));
    TPixels P(std::size_t(S.W) * S.H);
    // The values are masked to 24 bits because the file has no room for a fourth byte, which would
    // be lost on the way and fail the comparison.
    for (std::size_t I = 0; I < P.size(); ++I)
      P[I] = std::uint32_t(I * 0x3B9AC9u + 0x123456u) & 0xFFFFFF;
    TBytes F = EncodeBmp24(S.W, S.H, P);
    // 54 bytes of headers, then rows rounded up to 4 bytes: 5 x 3 has rows of 16 and a file of 54
    // + 48 = 102.
    EXPECT_EQ(F.size(), 54 + std::size_t((S.W * 3 + 3) / 4 * 4) * S.H);
    TDecodedBmp D = DecodeBmp(F);
    EXPECT_EQ(D.Width, S.W);
    EXPECT_EQ(D.Height, S.H);
    EXPECT_EQ(Show(D.Pixels), Show(P));
  }
}

TEST(BmpEncode, WritesAStandardBottomUpFile) {
  TBytes F = EncodeBmp24(1, 2, TPixels{Red, Blue});
  ASSERT_EQ(F.size(), std::size_t(54 + 8));
  EXPECT_EQ(F[0], 'B');
  EXPECT_EQ(F[1], 'M');
  // The low byte of the file size, 54 + 2 rows of 4. The fields checked here hold values below
  // 256, so their first byte tells them.
  EXPECT_EQ(F[2], 62);
  EXPECT_EQ(F[10], 54);
  EXPECT_EQ(F[14], 40);
  EXPECT_EQ(F[28], 24);
  // The bottom row first, blue-green-red, padded to 4 bytes.
  EXPECT_EQ(TBytes(F.begin() + 54, F.end()), (TBytes{255, 0, 0, 0, 0, 0, 255, 0}));
}

TEST(BmpEncode, EmptyPictureGivesAnEmptyFileAndBadSizesRaise) {
  // A pixel count that does not match the size, or a negative side, is a range error. The last
  // line passes exactly as many pixels as its size needs, so only the side limit can refuse it.
  EXPECT_TRUE(EncodeBmp24(0, 0, {}).empty());
  EXPECT_THROW(EncodeBmp24(2, 2, TPixels(3)), ERangeError);
  EXPECT_THROW(EncodeBmp24(-1, 0, {}), ERangeError);
  EXPECT_THROW(EncodeBmp24(MaxImageSide + 1, 1, TPixels(MaxImageSide + 1)), EOutOfResources);
}

} // namespace
