// SPDX-License-Identifier: Zlib
// The Windows file layer beside a second program that has the same file
// open: the level and the pictures are read while others may read them but
// not write them, and a file another program keeps to itself fails with the
// number and the words Windows gives.
#include "engine/engn.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/win32/wide.h"
#include "tests/test_files.h"
#include "tests/windows/held_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr unsigned long SharingViolation = 32;
constexpr TColor Red = RGBColor(255, 0, 0);

// "ok" when LoadMap reads File, else the input/output error's number and message.
std::string LoadOutcome(const std::string& File) {
  TMap M;
  try {
    LoadMap(M, File);
    return "ok";
  } catch (const EInOutError& E) {
    return std::to_string(E.ErrorCode) + " " + E.Message();
  }
}

// What each way of holding the file leaves to us.
struct THolding {
  const char* Mode;
  bool LeftForReading; // others only read it, so we may too
};
const THolding Holdings[] = {
    {"read", true}, {"write", false}, {"delete", false}, {"exclusive", false}};

TEST(SharedFiles, TheLevelIsReadBesideReadersOnly) {
  TTempDir Dir;
  const std::string Level = Dir.Write("level.map", "1\n1\n\n3\n4\n");
  for (const THolding& H : Holdings) {
    THeldFile Held(H.Mode, Level);
    ASSERT_EQ(Held.Said, "held") << H.Mode;
    EXPECT_EQ(LoadOutcome(Level), H.LeftForReading ? "ok" : "32 I/O error 32")
        << "held for " << H.Mode;
  }
}

TEST(SharedFiles, WhileTheLevelIsOpenOthersMayReadItButNotWriteIt) {
  TTempDir Dir;
  const std::string Level = Dir.Write("level.map", "1\n1\n\n3\n4\n");
  TReadFile Stream(Level);
  for (const THolding& H : Holdings) {
    THeldFile Held(H.Mode, Level);
    EXPECT_EQ(Held.Said, H.LeftForReading ? "held" : "error 32") << H.Mode;
  }
}

TEST(SharedFiles, APictureIsReadBesideReadersOnly) {
  TTempDir Dir;
  const std::string Picture = Dir.Write("Pic.bmp", Bmp24(TPixelRows{{Red}}));
  for (const THolding& H : Holdings) {
    THeldFile Held(H.Mode, Picture);
    ASSERT_EQ(Held.Said, "held") << H.Mode;
    TBitmap Bmp;
    try {
      Bmp.LoadFromFile(Picture);
      EXPECT_TRUE(H.LeftForReading) << "held for " << H.Mode << ": no error";
      EXPECT_EQ(Bmp.Canvas.Pixel(0, 0), Red) << H.Mode;
    } catch (const EFOpenError& E) {
      EXPECT_FALSE(H.LeftForReading) << "held for " << H.Mode << ": " << E.Message();
      EXPECT_EQ(E.Message(),
                "Cannot open file \"" + Picture + "\". " + SystemText(SharingViolation))
          << H.Mode;
    }
  }
}

TEST(SharedFiles, ThePictureReasonIsTheSystemsOwnText) {
  // Not the C library's words: a Windows program shows the system's.
  EXPECT_NE(SystemText(2), "No such file or directory");
  EXPECT_EQ(SystemText(2).find('\n'), std::string::npos);
  EXPECT_NE(SystemText(2).back(), '.');
}

} // namespace
