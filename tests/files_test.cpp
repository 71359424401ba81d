// SPDX-License-Identifier: Zlib
// The one reader, whole-file writes and the message form of names: what the
// tools' outputs and every error message rest on.
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/node_skip.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> NewBytes(100'000, 7);

// The names in Folder, sorted.
std::vector<std::string> Names(const fs::path& Folder) {
  std::vector<std::string> N;
  for (const auto& E : fs::directory_iterator(Folder))
    N.push_back(E.path().filename().string());
  std::sort(N.begin(), N.end());
  return N;
}

TEST(WriteFileBytes, AFailedWriteKeepsTheOldFileAndLeavesNoScrap) {
  SKIP_IN_NODE(NodeLacks::FileSizeLimit);
  SKIP_ON_WINDOWS(NeedsFileSizeLimit);
  TTempDir Dir;
  std::string File = Dir.Write("out.bmp", "old");
  try {
    TFileSizeLimit Disk(4096);
    WriteFileBytes(File, NewBytes);
    ADD_FAILURE() << "no error";
  } catch (const EFOpenError& E) {
    EXPECT_EQ(E.Message(), "Cannot create file \"" + File + "\". File too large");
    EXPECT_EQ(E.Reason, "File too large");
  }
  EXPECT_EQ(ReadFile(File), "old");
  EXPECT_EQ(Names(Dir.Path), std::vector<std::string>{"out.bmp"});
}

TEST(WriteFileBytes, ReplacesTheFileWholeKeepingItsPermissionsAndLinks) {
  SKIP_ON_WINDOWS(NeedsSymlink);
  TTempDir Dir;
  std::string File = Dir.Write("real.bmp", "old");
  ::chmod(File.c_str(), 0640);
  fs::create_symlink("real.bmp", Dir / "link.bmp");
  WriteFileBytes(Dir / "link.bmp", NewBytes);
  EXPECT_TRUE(fs::is_symlink(Dir / "link.bmp")) << "the link stays a link";
  EXPECT_EQ(ReadFile(File).size(), NewBytes.size());
  struct stat St {};
  ASSERT_EQ(::stat(File.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0640u);
  EXPECT_EQ(Names(Dir.Path), (std::vector<std::string>{"link.bmp", "real.bmp"}));
}

TEST(WriteFileBytes, ADeviceIsWrittenInPlaceAndAFolderIsRefused) {
  EXPECT_NO_THROW(WriteFileBytes(NullDevice, NewBytes));
  TTempDir Dir;
  fs::create_directory(Dir / "folder");
  EXPECT_THROW(WriteFileBytes(Dir / "folder", NewBytes), EFOpenError);
  EXPECT_THROW(WriteFileBytes(Dir / "missing/out.bmp", NewBytes), EFOpenError);
  EXPECT_EQ(Names(Dir.Path), (std::vector<std::string>{"folder"}));
}

TEST(WriteFileBytes, AnUnreadPipeIsRefusedNotWaitedOn) {
  SKIP_ON_WINDOWS(NeedsFifo);
  SKIP_IN_NODE(NodeLacks::Fifos);
  TTempDir Dir;
  ASSERT_EQ(MakeFifo(Dir / "pipe"), 0);
  EXPECT_THROW(WriteFileBytes(Dir / "pipe", NewBytes), EFOpenError);
  EXPECT_EQ(Names(Dir.Path), (std::vector<std::string>{"pipe"}));
}

// The one reader's refusals, each of the kind the level, picture and replay
// errors are worded from.
TEST(ReadFile, EachRefusalHasItsKind) {
  TTempDir Dir;
  Dir.Write("Folder/x", "");
#ifdef _WIN32
  const std::string Device = "NUL";
  // Windows itself refuses to open a folder as a file.
  const TFileFault FolderAsStream = TFileFault::Denied;
#else
  const std::string Device = "/dev/zero";
  const TFileFault FolderAsStream = TFileFault::Folder;
#endif
  struct {
    const char* Name;
    std::string Path;
    TReadable What;
    TFileFault Fault;
  } Rows[] = {
      {"a missing file", Dir / "missing.map", TReadable::Streams, TFileFault::Missing},
      {"a missing folder on the way", Dir / "nowhere/missing.map", TReadable::Streams,
       TFileFault::MissingFolder},
      {"a folder as a stream", Dir / "Folder", TReadable::Streams, FolderAsStream},
      {"a folder, told apart", Dir / "Folder", TReadable::AnyButFolder, TFileFault::Folder},
      {"an endless device", Device, TReadable::Streams, TFileFault::Device},
  };
  for (const auto& R : Rows) {
    try {
      TReadFile F(R.Path, R.What);
      ADD_FAILURE() << R.Name << ": opened";
    } catch (const EFileError& E) {
      EXPECT_EQ(int(E.Fault), int(R.Fault)) << R.Name << ": " << E.Message();
      EXPECT_FALSE(E.Message().empty()) << R.Name;
    }
  }
}

TEST(ReadFile, ReadsARegularFileToItsEnd) {
  TTempDir Dir;
  TReadFile F(Dir.Write("level.map", "1\n2\n"));
  EXPECT_EQ(F.Size(), 4);
  std::uint8_t Buf[3];
  std::string Got;
  for (std::size_t N; (N = F.Read(Buf)) > 0;)
    Got.append(reinterpret_cast<const char*>(Buf), N);
  EXPECT_EQ(Got, "1\n2\n");
  EXPECT_EQ(F.Read(Buf), 0u);
  // A file's bytes are always there (Node's build asks before every read).
  EXPECT_EQ(F.WouldWait(), InNode);
  F.Close();
}

// The Tiled import reads a tileset two maps name differently once.
TEST(ReadFile, TwoNamesOfOneFileAreOneFile) {
  TTempDir Dir;
  Dir.Write("Folder/a.tsx", "a");
  Dir.Write("b.tsx", "b");
  const std::string A = TReadFile(Dir / "Folder/a.tsx").Identity();
  EXPECT_EQ(TReadFile(Dir / "Folder/../Folder/a.tsx").Identity(), A);
  EXPECT_NE(TReadFile(Dir / "b.tsx").Identity(), A);
}

// A tileset is a regular file: a FIFO is refused before anyone waits on it.
TEST(ReadFile, OnlyARegularFileIsReadWithoutWaiting) {
  SKIP_IN_NODE(NodeLacks::Fifos);
  SKIP_ON_WINDOWS(NeedsFifo);
  TTempDir Dir;
  Dir.Write("x", "");
  ASSERT_EQ(MakeFifo(Dir / "pipe.tsx"), 0);
  try {
    TReadFile F(Dir / "pipe.tsx", TReadable::RegularNoWait);
    ADD_FAILURE() << "opened";
  } catch (const EFileError& E) {
    EXPECT_EQ(int(E.Fault), int(TFileFault::Device));
  }
}

TEST(Printable, ControlBytesAreEscapedAndTheRestKept) {
  struct {
    std::string Text, Expected;
  } Rows[] = {
      {"Data\\Tree.bmp", "Data\\Tree.bmp"},
      {"a\x1b[2Jb", "a\\x1B[2Jb"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"line\r\nend\x7f", "line\\x0D\\x0Aend\\x7F"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const auto& R : Rows)
    EXPECT_EQ(Printable(R.Text), R.Expected);
}

// The error line on standard error and the headless backend's "error" line
// keep each message on one line: a line end becomes a space.
TEST(Printable, LineEndsBecomeSpacesWhereAMessageMustStayOnOneLine) {
  struct {
    const char* Name;
    TControls Controls;
    std::string Text, Expected;
  } Rows[] = {
      {"escape: line ends escaped", TControls::Escape, "a\r\nb", "a\\x0D\\x0Ab"},
      {"line ends as spaces", TControls::LineEndsAsSpaces, "a\r\nb\x1b", "a  b\\x1B"},
      {"line ends as spaces: NUL escaped", TControls::LineEndsAsSpaces, std::string("a\0b", 3),
       "a\\x00b"},
      {"only line ends: the rest kept", TControls::OnlyLineEndsAsSpaces, "a\nb\x1b\x7f",
       "a b\x1b\x7f"},
      {"only line ends: UTF-8 kept", TControls::OnlyLineEndsAsSpaces, "caf\xC3\xA9\r",
       "caf\xC3\xA9 "},
  };
  for (const auto& R : Rows)
    EXPECT_EQ(Printable(R.Text, R.Controls), R.Expected) << R.Name;
}

} // namespace
