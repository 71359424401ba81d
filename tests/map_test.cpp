// SPDX-License-Identifier: Zlib
#include "engine/engn.h"
#include "engine/map_reader.h"
#include "platform/errors.h"
#include "tests/node_skip.h"
#include "tests/test_files.h"
#ifdef _WIN32
#include "platform/win32/wide.h"
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

// One layer, column by column: "1 2|3 4" is column 0 = 1, 2 and column 1 = 3, 4.
std::string DescribeLayer(const TLayer& L) {
  // Columns are joined by '|' and rows by spaces, so an unsized layer gives "" while a layer of
  // three columns with no rows would give "||". The two stay distinguishable in the expected
  // strings.
  std::string S;
  for (std::size_t C = 0; C < L.size(); ++C) {
    if (C > 0)
      S += '|';
    for (std::size_t R = 0; R < L[C].size(); ++R) {
      if (R > 0)
        S += ' ';
      S += std::to_string(L[C][R]);
    }
  }
  return S;
}

// What a load did: its error (or "ok"), then the record as it stands.
std::string Outcome(const std::function<void(TMap&)>& Load) {
  // Each call starts from a fresh record, so nothing from an earlier load can leak into the
  // result, and a load that fails before it changes anything shows as "last 0,0; pics ; blocks ".
  TMap M;
  std::string Result = "ok";
  // Handlers are tried in order, so the one for I/O errors stands first: it adds the numeric code
  // and the optional detail. What reaches the second handler is marked "raised", which keeps a
  // range check error apart from an error with a code.
  try {
    Load(M);
  } catch (const EInOutError& E) {
    Result = std::to_string(E.ErrorCode) + " " + E.Message();
    if (!E.Detail.empty())
      Result += " (" + E.Detail + ")";
  } catch (const Exception& E) {
    Result = "raised " + E.Message();
  }
  // The record is described after the handlers, so a failed load also shows how far it got. With
  // "1 2 x 4" in a 2 x 2 level the text reads "pics 1 2|-1 -1": two values stored, the other cells
  // as InitMap left them.
  return Result + "; last " + std::to_string(M.LastCol) + "," + std::to_string(M.LastRow) +
         "; pics " + DescribeLayer(M.Pics) + "; blocks " + DescribeLayer(M.Blocks);
}

// One row of the load table. Name labels failures and also becomes the test's name through
// CaseName, so two names must still differ once their punctuation and spaces have turned into
// underscores.
struct TLoadCase {
  const char* Name;
  // A std::string instead of a char pointer because one case holds a NUL byte. That case is
  // written with the s suffix, which keeps the bytes after the NUL.
  std::string Text;     // the level file's bytes
  std::string Expected; // Outcome of loading it
};

// GoogleTest shows a case by its name, not its bytes (which hold pointers and
// so would rename the ctest entries from one build to the next).
void PrintTo(const TLoadCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

// A run of digits is cut after 32 bytes and the rest is read as another number: these 32 zeros
// followed by "5" give 0, then 5. It has to be defined above LoadCases, which uses it during its
// own initialization.
const std::string Cut32 = std::string(32, '0');

// Missing and malformed values differ: past the end of the file a value reads as 0, but a
// malformed one stops the load and leaves -1 in the remaining picture cells. Cells keep 16 bits,
// so $12345 (74565) becomes $2345, which is 9029. For counts, a malformed one is reported before
// any size is judged. Zero columns come next, then a negative count, then too many: "300, -3" is a
// range check error with last 299,-4, while "0, -3" complains of 0 columns and leaves the record
// untouched.
const TLoadCase LoadCases[] = {
    {"column by column", "2\n2\n\n1 2 3 4\n5 6 7 8\n",
     "ok; last 1,1; pics 1 2|3 4; blocks 5 6|7 8"},
    {"one column per line", "3\n2\n\n1 2\n3 4\n5 6\n7 8 9 10 11 12\n",
     "ok; last 2,1; pics 1 2|3 4|5 6; blocks 7 8|9 10|11 12"},
    {"text after the counts and on line 3 ignored",
     "2 columns 99\n1 row 99\nanything 3 4\n5 6\n7 8\n", "ok; last 1,0; pics 5|6; blocks 7|8"},
    {"blank lines before and between the counts", "\n\n2\n\n \n1\n9 9\n5 6\n7 8",
     "ok; last 1,0; pics 5|6; blocks 7|8"},
    {"empty third line at the end of the file", "2\n1\n", "ok; last 1,0; pics 0|0; blocks 0|0"},
    {"block value on the last picture line is skipped", "2\n1\n\n5 6 7\n8\n",
     "ok; last 1,0; pics 5|6; blocks 8|0"},
    {"layers may share lines before the last picture value", "2\n2\n\n1\n2 3 4 99\n5 6\n7\n8",
     "ok; last 1,1; pics 1 2|3 4; blocks 5 6|7 8"},
    {"file ends inside the picture layer", "2\n2\n\n1 2 3",
     "ok; last 1,1; pics 1 2|3 0; blocks 0 0|0 0"},
    {"file ends inside the block layer", "2\n1\n\n5 6\n7", "ok; last 1,0; pics 5|6; blocks 7|0"},
    {"file ends after the counts", "2\n1", "ok; last 1,0; pics 0|0; blocks 0|0"},
    {"byte 26 ends the file", "2\n1\n\n5\x1a 6\n7 8\n", "ok; last 1,0; pics 5|0; blocks 0|0"},
    {"byte 26 right after a digit ends the number",
     "2\n1\n\n5 6\n7 8\x1a"
     "9",
     "ok; last 1,0; pics 5|6; blocks 7|8"},
    {"byte 26 inside the skipped third line", "2\n1\nab\x1a\n5 6\n7 8\n",
     "ok; last 1,0; pics 0|0; blocks 0|0"},
    {"32-byte cut in a layer", "2\n1\n\n" + Cut32 + "5\n7 8\n",
     "ok; last 1,0; pics 0|5; blocks 7|8"},
    {"32-byte cut value then its rest", "3\n1\n\n" + std::string(31, '0') + "12 4\n7 8 9\n",
     "ok; last 2,0; pics 1|2|4; blocks 7|8|9"},
    {"32-byte cut of a count, rest of its line skipped",
     std::string(31, '0') + "2" + "999\n1\n\n5 6\n7 8\n", "ok; last 1,0; pics 5|6; blocks 7|8"},
    {"a lone CR separates but does not end a line", "2\r9\n1\n\n5\r6\r7\n8 9\n",
     "ok; last 1,0; pics 5|6; blocks 8|9"},
    {"CR LF line ends", "2\r\n1\r\n\r\n5 6\r\n7 8\r\n", "ok; last 1,0; pics 5|6; blocks 7|8"},
    {"control bytes and NUL separate", "2\t\x01\n1\v\n\n\t5\x00\x01\x1f\x1b 6\f\n7\v8\n"s,
     "ok; last 1,0; pics 5|6; blocks 7|8"},
    {"byte 127 is no separator", "2\n1\n\n5 6\x7f\n7 8\n",
     "106 Invalid numeric input; last 1,0; pics 5|-1; blocks 0|0"},
    {"values keep their low 16 bits", "4\n1\n\n65535 65536 -32769 $12345\n0 0 0 0\n",
     "ok; last 3,0; pics -1|0|32767|9029; blocks 0|0|0|0"},
    {"32-bit extremes", "3\n1\n\n2147483647 -2147483648 -$80000000\n1 1 1\n",
     "ok; last 2,0; pics -1|0|0; blocks 1|1|1"},
    {"malformed picture value keeps InitMap's cell", "2\n2\n\n1 2 x 4\n",
     "106 Invalid numeric input; last 1,1; pics 1 2|-1 -1; blocks 0 0|0 0"},
    {"malformed block value", "2\n1\n\n5 6\n7 1.5\n",
     "106 Invalid numeric input; last 1,0; pics 5|6; blocks 7|0"},
    {"malformed column count", "2a\n1\n\n5 6\n7 8\n",
     "106 Invalid numeric input; last 0,0; pics ; blocks "},
    {"malformed row count", "2\n--1\n\n5 6\n7 8\n",
     "106 Invalid numeric input; last 0,0; pics ; blocks "},
    {"malformed text on line 3 is never read", "2\n1\n1.5 abc\n5 6\n7 8\n",
     "ok; last 1,0; pics 5|6; blocks 7|8"},
    {"byte-order mark before the column count",
     "\xEF\xBB\xBF"
     "2\n1\n\n5 6\n7 8\n",
     "106 Invalid numeric input; last 0,0; pics ; blocks "},
    {"negative column count", "-1\n2\n\n", "raised Range check error; last -2,1; pics ; blocks "},
    {"most negative column count", "-2147483648\n2\n\n",
     "raised Range check error; last 2147483647,1; pics ; blocks "},
    {"negative row count", "2\n-3\n\n", "raised Range check error; last 1,-4; pics ; blocks "},
    {"negative row count with too many columns", "300\n-3\n\n",
     "raised Range check error; last 299,-4; pics ; blocks "},
    {"negative row count with no column", "0\n-3\n\n",
     "106 Level size out of range: 0 columns (1 to 256 allowed); last 0,0; pics ; blocks "},
    {"empty file", "",
     "106 Level size out of range: 0 columns (1 to 256 allowed); last 0,0; pics ; blocks "},
    {"no row count", "5",
     "106 Level size out of range: 0 rows (1 to 256 allowed); last 0,0; pics ; blocks "},
    {"257 columns", "257\n8\n\n",
     "106 Level size out of range: 257 columns (1 to 256 allowed); last 0,0; pics ; blocks "},
    {"257 rows", "16\n257\n\n",
     "106 Level size out of range: 257 rows (1 to 256 allowed); last 0,0; pics ; blocks "},
    {"huge hexadecimal count", "$7FFFFFFF\n1\n\n",
     "106 Level size out of range: 2147483647 columns (1 to 256 allowed); last 0,0; pics ; "
     "blocks "},
    {"malformed count wins over its size", "0\n1x\n\n",
     "106 Invalid numeric input; last 0,0; pics ; blocks "},
};

// Loads Text through each byte source; all must give the same outcome.
class LoadCase : public testing::TestWithParam<TLoadCase> {};

// Every source is held to the same expected text, so reading from a file and from memory cannot
// drift apart unnoticed. EXPECT keeps going after a mismatch and shows which sources disagree.
TEST_P(LoadCase, EverySourceGivesTheExpectedRecord) {
  const TLoadCase& Case = GetParam();
  TTempDir Dir;
  std::string File = Dir.Write("level.map", Case.Text);
  EXPECT_EQ(Outcome([&](TMap& M) { LoadMap(M, File); }), Case.Expected) << "from the file";
  // The span only borrows the bytes of Case.Text. It takes the length from size(), so embedded NUL
  // bytes are passed on too.
  auto Bytes = std::span(reinterpret_cast<const std::uint8_t*>(Case.Text.data()), Case.Text.size());
  // Blocks of 1 put a block edge between all neighbouring bytes, 2, 3 and 7 move the edges through
  // numbers and line ends, and the maximum hands over the text in one piece.
  for (std::size_t Block : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7),
                            std::numeric_limits<std::size_t>::max()})
    EXPECT_EQ(Outcome([&](TMap& M) { LoadMapFromMemory(M, Bytes, Block); }), Case.Expected)
        << "from memory in blocks of " << Block;
}

// GoogleTest accepts only letters, digits and underscores here, so "CR LF line ends" becomes
// "CR_LF_line_ends". The cast to unsigned char is needed because isalnum is undefined for negative
// char values.
std::string CaseName(const testing::TestParamInfo<TLoadCase>& Info) {
  std::string N;
  for (char C : std::string(Info.param.Name))
    N += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
  return N;
}

// ValuesIn reads the table while static objects are being initialized, so this line must stay
// below LoadCases in the same source file.
INSTANTIATE_TEST_SUITE_P(Map, LoadCase, testing::ValuesIn(LoadCases), CaseName);

// GoogleTest finds PrintTo by argument-dependent lookup, so it must live in the namespace of
// TLoadCase. If it were moved elsewhere the code would still compile but print raw bytes; this
// test notices that.
TEST(LoadCaseNames, ACaseIsShownByItsName) {
  EXPECT_EQ(testing::PrintToString(LoadCases[0]), LoadCases[0].Name);
}

// ---- Numbers -----------------------------------------------------------------

struct TTokenCase {
  const char* Token;
  // Kept as text so that a value and "malformed" fit the same column and compare the same way.
  const char* Expected; // the 32-bit value, or "malformed"
};

// Decimal numbers must fit a signed 32-bit integer, but hexadecimal ones may use all 32 bits:
// 2147483648 is malformed while $80000000 reads as -2147483648. A minus sign is applied after that
// wrap, so -$FFFFFFFF is -(-1) = 1. One sign may come first and a base prefix directly after it,
// which is why "$-1" and "00x1" fail.
const TTokenCase TokenCases[] = {
    {"31", "31"},
    {"$1F", "31"},
    {"0x1f", "31"},
    {"0X1F", "31"},
    {"x1F", "31"},
    {"X1f", "31"},
    {"+31", "31"},
    {"-0x10", "-16"},
    {"+$10", "16"},
    {"007", "7"},
    {"-0", "0"},
    {"0x0", "0"},
    {"2147483647", "2147483647"},
    {"-2147483648", "-2147483648"},
    {"0002147483647", "2147483647"},
    {"$FFFFFFFF", "-1"},
    {"-$FFFFFFFF", "1"},
    {"$80000000", "-2147483648"},
    {"-$80000000", "-2147483648"},
    {"$00000000FFFFFFFF", "-1"},
    {"1.5", "malformed"},
    {"1,2", "malformed"},
    {"abc", "malformed"},
    {"--1", "malformed"},
    {"+-1", "malformed"},
    {"-", "malformed"},
    {"+", "malformed"},
    {"$", "malformed"},
    {"x", "malformed"},
    {"0x", "malformed"},
    {"-0x", "malformed"},
    {"$-1", "malformed"},
    {"0$1", "malformed"},
    {"00x1", "malformed"},
    {"1x", "malformed"},
    {"$G", "malformed"},
    {"1e3", "malformed"},
    {"2147483648", "malformed"},
    {"-2147483649", "malformed"},
    {"99999999999999999999", "malformed"},
    {"$100000000", "malformed"},
    {"-$100000000", "malformed"},
    {"\xC3\xA9", "malformed"},
    {"1\x80", "malformed"},
};

TEST(MapNumbers, TokenForms) {
  for (const TTokenCase& Case : TokenCases)
    for (std::size_t Block : {std::size_t(1), std::numeric_limits<std::size_t>::max()}) {
      // The leading space makes the reader skip a separator first. The 42 behind the token shows
      // where reading stopped, even after a malformed token.
      std::string Text = std::string(" ") + Case.Token + " 42";
      // The reader is given a view of Text, so Text must be declared first and outlive it.
      TLevelText T(std::span(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()),
                   Block);
      std::string Actual;
      try {
        Actual = std::to_string(T.ReadNumber());
      } catch (const EInOutError& E) {
        // Only the bad number code counts as "malformed". Another error puts its message into
        // Actual, so it fails the comparison with its reason visible.
        Actual = E.ErrorCode == BadNumberError ? "malformed" : E.Message();
      }
      EXPECT_EQ(Actual, Case.Expected) << "token \"" << Case.Token << "\", blocks of " << Block;
      // The run ends at its separator: the next number is read whole.
      EXPECT_EQ(T.ReadNumber(), 42) << "after \"" << Case.Token << "\"";
    }
}

TEST(MapNumbers, MissingNumberReadsAsZero) {
  std::string Text = "  \n\t ";
  // Separators alone hold no number, so the reader runs to the end of the text and returns 0. This
  // is what lets a level file that stops early still load, with zeros in the cells it does not
  // reach.
  TLevelText T(std::span(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()));
  EXPECT_EQ(T.ReadNumber(), 0) << "and no error raised";
}

// ---- Whole levels --------------------------------------------------------------

TEST(Map, OneScreenLevel) {
  // Sixteen columns of eight rows, with one column on each text line. The values repeat every 5
  // and every 3 cells, out of step with the 8 rows, so swapped axes would show up.
  std::string Text = "16\n8\n\n";
  for (int I = 0; I < 128; ++I)
    Text += std::to_string(I % 5 - 1) + (I % 8 == 7 ? "\n" : " ");
  for (int I = 0; I < 128; ++I)
    Text += std::to_string(I % 3) + (I % 8 == 7 ? "\n" : " ");
  TTempDir Dir;
  TMap M;
  LoadMap(M, Dir.Write("MainMap.map", Text));
  EXPECT_EQ(M.ViewCol, 0);
  EXPECT_EQ(M.ViewRow, 0);
  EXPECT_EQ(M.LastCol, 15);
  EXPECT_EQ(M.LastRow, 7);
  // ASSERT, because the loop below indexes 16 columns and would run outside a smaller layer.
  ASSERT_EQ(M.Pics.size(), 16u);
  ASSERT_EQ(M.Blocks.size(), 16u);
  for (int C = 0; C < 16; ++C)
    for (int R = 0; R < 8; ++R) {
      // Value number C * 8 + R belongs to column C, row R. Column 1, row 2 is number 10, so its
      // picture is 10 % 5 - 1 = -1 and its block 10 % 3 = 1.
      EXPECT_EQ(M.Pics[C][R], (C * 8 + R) % 5 - 1) << "picture cell " << C << "," << R;
      EXPECT_EQ(M.Blocks[C][R], (C * 8 + R) % 3) << "block cell " << C << "," << R;
    }
}

// A level larger than one read block, with numbers across the block edges.
TEST(Map, LargestLevelAcrossReadBlocks) {
  // The values have one to three digits, so numbers fall at uneven places relative to the block
  // edges. Adding L makes each block value differ from the picture value of the same cell: cell 1
  // holds 7 in the first layer and 8 in the second.
  std::string Text = "256\n256\n\n";
  for (int L = 0; L < 2; ++L) {
    for (int I = 0; I < 256 * 256; ++I)
      Text += std::to_string((I * 7 + L) % 1000) + (I % 256 == 255 ? "\n" : " ");
  }
  // Guards the purpose of the test: if LevelBlockSize grew too large for this text, the load would
  // no longer cross at least two block edges.
  ASSERT_GT(Text.size(), 2 * LevelBlockSize);
  TTempDir Dir;
  TMap M;
  LoadMap(M, Dir.Write("big.map", Text));
  ASSERT_EQ(M.Pics.size(), 256u);
  for (int C = 0; C < 256; ++C)
    for (int R = 0; R < 256; ++R) {
      int I = C * 256 + R;
      // ASSERT stops at the first wrong cell; one shifted value could otherwise report a failure
      // for nearly all of the 65,536 cells in both layers.
      ASSERT_EQ(M.Pics[C][R], (I * 7) % 1000) << C << "," << R;
      ASSERT_EQ(M.Blocks[C][R], (I * 7 + 1) % 1000) << C << "," << R;
    }
}

// ---- Opening -------------------------------------------------------------------

std::string ErrorOf(const std::string& FileName) {
  // Despite the name, a load that succeeds is described too, starting with "ok".
  return Outcome([&](TMap& M) { LoadMap(M, FileName); });
}

TEST(MapOpen, Failures) {
  TTempDir Dir;
  // A regular file, needed by the row that uses it as a folder in "plain/level.map".
  Dir.Write("plain", "x");
  // A file that cannot be opened must leave the record as it was constructed. The rows below hold
  // only the error, and this text is appended when they are compared.
  const std::string Untouched = "; last 0,0; pics ; blocks ";
  struct TCase {
    const char* Name;
    std::string File;
    std::string Expected;
  };
  std::vector<TCase> Cases = {
      {"missing file", Dir / "missing.map", "2 File not found"},
      {"missing folder", Dir / "nowhere/level.map", "3 Invalid filename"},
      {"missing folders", Dir / "a/b/level.map", "3 Invalid filename"},
      {"a file used as a folder", Dir / "plain/level.map", "3 Invalid filename"},
      {"a folder as the level file", Dir.Path.string(), "5 File access denied"},
      {"a device as the level file", NullDevice, "5 File access denied"},
  };
  // Any other system error says its number, the one the system reports;
  // its reason in words, the system's own, is the detail for standard error.
#ifdef _WIN32
  // (A file held by another program: file_sharing_test.)
  Cases.push_back({"a name with a wildcard", Dir / "level?.map",
                   "123 I/O error 123 (" + SystemText(123) + ")"});
#else
  // Emscripten's C library numbers them as WASI does.
  Cases.push_back({"a symbolic link loop", Dir / "loop.map",
                   InNode ? "32 I/O error 32 (Symbolic link loop)"
                          : "40 I/O error 40 (Too many levels of symbolic links)"});
  Cases.push_back(
      {"a name too long", Dir / std::string(300, 'x'), "36 I/O error 36 (File name too long)"});
  // The relative target is resolved from the link's own folder, so the link points to itself and
  // following it never ends. It must exist before the loop below loads the rows.
  std::filesystem::create_symlink("loop.map", Dir / "loop.map");
#endif
  TNodeRows LongNames(NodeLacks::LongNames);
  for (const auto& Case : Cases) {
    // Only the row with the 300-letter name is meant to exceed 255 characters, so it is the one
    // that can be left out here.
    if (LongNames.LeaveOut(std::filesystem::path(Case.File).filename().string().size() > 255))
      continue;
    EXPECT_EQ(ErrorOf(Case.File), Case.Expected + Untouched) << Case.Name;
  }
}

TEST(MapOpen, WindowsStyleNames) {
  TTempDir Dir;
  Dir.Write("Data/level.map", "1\n1\n\n3\n4\n");
  // Backslashes must work as folder separators on every platform. Expecting the cell values 3 and
  // 4, and not just "ok", shows that the intended file was read.
  EXPECT_EQ(ErrorOf(Dir.Path.string() + "\\Data\\level.map"), "ok; last 0,0; pics 3; blocks 4");
}

TEST(MapOpen, NoPermission) {
  SKIP_ON_WINDOWS(NeedsPosixPermission);
#ifndef _WIN32
  // Root bypasses the permission bits, so the load would succeed and the expected error would
  // never come.
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads every file";
  TTempDir Dir;
  std::string File = Dir.Write("secret.map", "1\n1\n\n3\n4\n");
  ::chmod(File.c_str(), 0);
  EXPECT_EQ(ErrorOf(File), "5 File access denied; last 0,0; pics ; blocks ");
#endif
}

// A pipe whose writer stays open after the level: the reader must stop at the
// last block value instead of waiting for more bytes.
TEST(MapOpen, NothingIsReadPastTheLastValue) {
  SKIP_IN_NODE(NodeLacks::Fifos);
  SKIP_ON_WINDOWS(NeedsFifo);
#ifndef _WIN32
  TTempDir Dir;
  std::string Fifo = Dir / "level.pipe";
  ASSERT_EQ(MakeFifo(Fifo), 0);
  // A reader of our own lets the writer open without waiting; it reads nothing.
  int Holder = ::open(Fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(Holder, 0);
  // A non-blocking open for writing fails when no reader has the pipe open, so Holder has to be
  // opened first.
  int Writer = ::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(Writer, 0);
  // The newline after 8 matters: it ends the last number. Without it the reader could not know
  // that 8 is complete and would have to wait for another byte, even if it behaved correctly.
  std::string Text = "2\n1\n\n5 6\n7 8\n";
  ASSERT_EQ(::write(Writer, Text.data(), Text.size()), ssize_t(Text.size()));

  // Should the reader wait for more, closing the writer ends its wait.
  std::mutex Lock;
  std::condition_variable Done;
  bool Loaded = false;
  std::atomic<bool> Rescued = false;
  // The load runs on the main thread and would block forever if it asked for more bytes, so a
  // second thread has to break the wait. Lock guards Loaded; Rescued is atomic because it is set
  // outside the main thread.
  std::thread Watchdog([&] {
    std::unique_lock<std::mutex> L(Lock);
    // The predicate is checked before waiting, so a load that finishes before this thread gets
    // here is not missed, and a spurious wakeup does not end the wait early.
    if (!Done.wait_for(L, std::chrono::seconds(20), [&] { return Loaded; })) {
      Rescued = true;
      ::close(std::exchange(Writer, -1));
    }
  });
  std::string Result = ErrorOf(Fifo);
  {
    // Setting Loaded under the lock keeps the change from slipping in between the watchdog's check
    // and its wait, where the notification would be lost.
    std::lock_guard<std::mutex> L(Lock);
    Loaded = true;
  }
  Done.notify_one();
  // Joining comes before Writer is read, since the watchdog may have changed it, and before the
  // locals it captured by reference go away.
  Watchdog.join();
  if (Writer >= 0)
    ::close(Writer);
  ::close(Holder);
  // Checked separately because the result alone proves nothing: a reader that waited gets an end
  // of file after the rescue and can still return the right record.
  EXPECT_FALSE(Rescued) << "the reader waited for bytes after the last block value";
  EXPECT_EQ(Result, "ok; last 1,0; pics 5|6; blocks 7|8");
#endif
}

// ---- Fuzzer findings -------------------------------------------------------------

// Every seed and kept finding of the level fuzzer (first byte: the block size
// it uses, the rest: a level file) loads from a file as from memory in any
// block size, and leaves a record no larger than its counts.
TEST(MapCorpus, EveryInputLoadsAlikeFromEverySource) {
  // Counts the inputs actually loaded, so an empty corpus folder fails the test at the end instead
  // of passing without checking anything.
  std::size_t Inputs = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(TILEWALK_LEVEL_CORPUS)) {
    std::ifstream In(Entry.path(), std::ios::binary);
    std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // An empty file has no block size byte to remove, and substr(1) would throw on it.
    if (Bytes.empty())
      continue;
    ++Inputs;
    // The fuzzer's block size byte is dropped, not used: the loop below tries all sizes from 1 to
    // 16 on each input.
    std::string Text = Bytes.substr(1);
    TTempDir Dir;
    std::string File = Dir.Write("level.map", Text);
    // There is no fixed expected text here; the file load is the reference. Errors are part of the
    // outcome, so an input that fails must fail with the same error and the same partial record
    // from memory.
    std::string FromFile = Outcome([&](TMap& M) { LoadMap(M, File); });
    auto Span = std::span(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size());
    for (std::size_t Block = 1; Block <= 16; ++Block)
      ASSERT_EQ(Outcome([&](TMap& M) { LoadMapFromMemory(M, Span, Block); }), FromFile)
          << Entry.path() << " in blocks of " << Block;
  }
  EXPECT_GT(Inputs, 0u);
}

// ---- InitMap -------------------------------------------------------------------

TEST(MapInit, Sizes) {
  // The last column and row are set before the sizes are checked, so they show even when the call
  // raises: 257 columns give "last 256,0". With 0 columns there is no column to size, so a row
  // count of -1 passes. Unlike LoadMap, which reports 257 columns as error 106, InitMap raises a
  // range check error.
  struct {
    int Cols, Rows;
    std::string Expected;
  } Cases[] = {
      {3, 2, "ok; last 2,1; pics -1 -1|-1 -1|-1 -1; blocks 0 0|0 0|0 0"},
      {1, 1, "ok; last 0,0; pics -1; blocks 0"},
      {-1, 1, "raised Range check error; last -2,0; pics ; blocks "},
      {1, -1, "raised Range check error; last 0,-2; pics ; blocks "},
      {0, -1, "ok; last -1,-2; pics ; blocks "},
      {257, 1, "raised Range check error; last 256,0; pics ; blocks "},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(Outcome([&](TMap& M) {
                // Starts from a nonzero view so that the reset to 0 can be seen. When InitMap
                // raises, the check after it is skipped and Outcome records the error instead.
                M.ViewCol = 32;
                InitMap(M, Case.Cols, Case.Rows);
                EXPECT_EQ(M.ViewCol, 0);
              }),
              Case.Expected)
        << Case.Cols << " x " << Case.Rows;
}

TEST(MapInit, LargestMap) {
  TMap M;
  InitMap(M, MaxMapSide, MaxMapSide);
  // Written as 256 and not MaxMapSide, so changing the constant makes this test fail. The last
  // cell of both layers is then read to show that they are filled right to the corner.
  ASSERT_EQ(M.Pics.size(), 256u);
  EXPECT_EQ(M.Pics[255].size(), 256u);
  EXPECT_EQ(M.Pics[255][255], -1);
  EXPECT_EQ(M.Blocks[255][255], 0);
}

} // namespace
