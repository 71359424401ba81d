// SPDX-License-Identifier: Zlib
// The files the Tiled import reads for a map (its tilesets) and the ones the
// export writes for itself. A map names its tilesets, so a hostile map can
// name any file: each is opened once, as a regular file whose reads never
// wait, and everything is asked of that one open file (a name checked first
// and opened after could have become a FIFO in between).
#include "app/levels/tiled.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes asked of one read: a multiple of 8, as /proc/self/pagemap takes no other.
constexpr std::size_t ReadPiece = 64u << 10;

[[noreturn]] void FailFile(const std::string& Path, const std::string& Why) {
  throw ETiledError("tileset file \"" + Path + "\" " + Why);
}

// The bytes left in File, at most MaxTiledFileSize of them.
std::string ReadOpenFile(TReadFile& File, const std::string& Path, std::size_t SizeHint) {
  std::string Bytes;
  Bytes.reserve(std::min(SizeHint, MaxTiledFileSize) + 1);
  while (Bytes.size() <= MaxTiledFileSize) {
    std::size_t At = Bytes.size();
    Bytes.resize(At + ReadPiece);
    std::size_t Got;
    try {
      Got = File.Read(std::span(reinterpret_cast<std::uint8_t*>(Bytes.data() + At), ReadPiece));
    } catch (const EFileError& E) {
      FailFile(Path, "cannot be read: " + E.Message());
    }
    Bytes.resize(At + Got);
    if (Got == 0)
      return Bytes;
  }
  FailFile(Path, "is larger than " + std::to_string(MaxTiledFileSize >> 20) + " MiB");
}

[[noreturn]] void CannotCreate(const std::string& Path, int Err) {
  const std::string Reason = SystemErrorText(Err);
  throw EFOpenError("Cannot create file \"" + Printable(ExpandFileName(Path)) + "\". " + Reason,
                    Reason);
}

} // namespace

std::optional<TTiledFile> OpenTiledFile(const std::string& Path) {
  // Never waiting: opening a FIFO does not wait for a writer (and it is
  // refused), and a file that has nothing to give yet (/proc/kmsg) fails the
  // read at once.
  std::shared_ptr<TReadFile> File;
  std::string Key;
  try {
    File = std::make_shared<TReadFile>(Path, TReadable::RegularNoWait);
    Key = File->Identity();
  } catch (const EFileError& E) {
    switch (E.Fault) {
    case TFileFault::Missing:
    case TFileFault::MissingFolder:
      return std::nullopt;
    case TFileFault::Folder:
    case TFileFault::Device:
      FailFile(Path, "is not a regular file");
    default:
      FailFile(Path, "cannot be opened: " + E.Message());
    }
  }
  std::size_t Size = std::size_t(std::max(File->Size(), 0LL));
  return TTiledFile{Key, [File, Path, Size] { return ReadOpenFile(*File, Path, Size); }};
}

void ReplaceWholeFile(const std::string& Path, const std::string& Bytes) {
  std::string::size_type Slash = Path.find_last_of('/');
  std::string Folder = Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
  // A new file of our own (O_EXCL: never one a link at that name points to),
  // renamed over the name, which replaces whatever entry is there.
  std::string New;
  int Fd = -1;
  for (int Try = 0; Try < 100 && Fd < 0; ++Try) {
    static unsigned Serial = 0;
    New = Folder + ".tilewalk-" + std::to_string(::getpid()) + "-" + std::to_string(++Serial) +
          ".tmp";
    Fd = ::open(New.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (Fd < 0 && errno != EEXIST)
      break;
  }
  if (Fd < 0)
    CannotCreate(Path, errno);
  TFileHandle F(Fd);
  auto Discard = [&New](int Err) {
    ::unlink(New.c_str());
    return Err;
  };
  for (std::size_t Done = 0; Done < Bytes.size();) {
    ssize_t Put = ::write(F.Get(), Bytes.data() + Done, Bytes.size() - Done);
    if (Put < 0 && errno == EINTR)
      continue;
    if (Put <= 0)
      CannotCreate(Path, Discard(Put < 0 ? errno : EIO));
    Done += std::size_t(Put);
  }
  if (::fsync(F.Get()) != 0 || (::close(F.Release()) != 0 && errno != EINTR))
    CannotCreate(Path, Discard(errno));
  if (::rename(New.c_str(), Path.c_str()) != 0)
    CannotCreate(Path, Discard(errno));
}
