#include "engine/engn.h"

#include "engine/map_reader.h"
#include "platform/errors.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when the folder that would hold Path exists: a missing file there is
// "File not found", a missing folder on the way "Invalid filename".
bool ParentFolderExists(const std::string& Path) {
  // Either separator: names on Windows keep their backslashes.
  std::string::size_type Slash = Path.find_last_of("/\\");
  return FolderExists(Slash == std::string::npos ? "."
                                                 : Path.substr(0, std::max<std::size_t>(Slash, 1)));
}

// Opens the level file for reading. Only regular files and pipes hold a
// level: a folder (which open accepts) or a device (which could feed bytes
// forever) is refused as access denied.
int OpenLevelFile(const std::string& FileName) {
  std::string Path = SystemPath(FileName);
  int Fd = OpenForReading(Path);
  if (Fd < 0) {
    int Errno = errno;
    if (Errno == ENOENT && !ParentFolderExists(Path))
      throw SystemIoError(ENOTDIR);
    throw SystemIoError(Errno);
  }
  TFileHandle File(Fd);
  struct stat St {};
  if (::fstat(Fd, &St) != 0)
    throw SystemIoError(errno);
  if (S_ISDIR(St.st_mode))
    throw SystemIoError(EISDIR);
  if (!S_ISREG(St.st_mode) && !S_ISFIFO(St.st_mode))
    throw SystemIoError(EACCES);
  return File.Release();
}

} // namespace

void InitMap(TMap& M, int Cols, int Rows) {
  M.ViewCol = 0;
  M.ViewRow = 0;
  // Wrapping, as the 32-bit fields do: a count of -2147483648 must not overflow.
  M.LastCol = int(unsigned(Cols) - 1u);
  M.LastRow = int(unsigned(Rows) - 1u);
  // A negative row count means nothing until there is a column to give it
  // to; counts above MaxMapSide are refused the same way rather than
  // allocated.
  if (NegativeMapSize(Cols, Rows) || Cols > MaxMapSide || Rows > MaxMapSide)
    throw ERangeError();
  int Height = std::max(Rows, 0);
  OutOfResourcesOnFailure([&] {
    M.Pics.assign(std::size_t(Cols), std::vector<std::int16_t>(std::size_t(Height), -1));
    M.Blocks.assign(std::size_t(Cols), std::vector<std::int16_t>(std::size_t(Height), 0));
  });
}

namespace {
// LoadMap's work; LoadMap adds the file's name to its errors.
void ReadMapFile(TMap& M, const std::string& FileName) {
  TFileHandle File(OpenLevelFile(FileName));
  auto Buffer = OutOfResourcesOnFailure(
      [] { return std::make_unique_for_overwrite<std::uint8_t[]>(LevelBlockSize); });
  TLevelText T(File.Get(), std::span(Buffer.get(), LevelBlockSize));
  ReadLevel(M, T);
  if (::close(File.Release()) != 0 && errno != EINTR)
    throw SystemIoError(errno);
}
} // namespace

void LoadMap(TMap& M, const std::string& FileName) {
  ReadingFile(FileName, [&] { ReadMapFile(M, FileName); });
}
