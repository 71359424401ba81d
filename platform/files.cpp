// SPDX-License-Identifier: Zlib
#include "platform/files.h"

#include "platform/errors.h"
#include "platform/file_reading.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOverride;

// The running executable's path; empty when the system cannot say.
std::filesystem::path ExecutablePath() {
  std::error_code Ec;
  std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", Ec);
  return Ec ? std::filesystem::path() : Exe;
}

} // namespace

std::string ProgramFolder() {
  if (!FolderOverride.empty())
    return FolderOverride;
  std::filesystem::path Exe = ExecutablePath();
  if (Exe.empty())
    return "./";
  return Exe.parent_path().string() + "/";
}

std::string ExecutableName() {
  std::filesystem::path Exe = ExecutablePath();
  return Exe.empty() ? std::string("tilewalk") : Exe.filename().string();
}

void SetProgramFolder(const std::string& Folder) {
  FolderOverride = Folder;
  if (!FolderOverride.empty() && FolderOverride.back() != '/')
    FolderOverride += '/';
}

std::string SystemPath(const std::string& Name) {
  std::string P = Name;
  std::replace(P.begin(), P.end(), '\\', '/');
  return P;
}

bool FileExists(const std::string& Path) {
  struct stat St {};
  return ::stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

bool FolderExists(const std::string& Name) {
  struct stat St {};
  return ::stat(SystemPath(Name).c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

namespace {

// Path, taken as it is spelt, made absolute against the working directory.
std::string AbsolutePath(const std::string& Path) {
  if (!Path.empty() && Path.front() == '/')
    return Path;
  std::error_code Ec;
  std::filesystem::path Cwd = std::filesystem::current_path(Ec);
  if (Ec)
    return Path;
  return (Cwd / Path).lexically_normal().string();
}

} // namespace

std::string ExpandFileName(const std::string& Name) {
  return AbsolutePath(SystemPath(Name));
}

namespace {

// The GNU strerror_r may return a static string instead of filling Buf; the
// POSIX one (musl, as in the browser build) fills Buf and returns a status.
[[maybe_unused]] const char* ErrorTextOf(const char* Returned, const char*) {
  return Returned;
}
[[maybe_unused]] const char* ErrorTextOf(int, const char* Buf) {
  return Buf;
}

} // namespace

std::string SystemErrorText(int ErrorNumber) {
  char Buf[256] = "";
  return ErrorTextOf(strerror_r(ErrorNumber, Buf, sizeof Buf), Buf);
}

TFileHandle::~TFileHandle() {
  if (Fd >= 0)
    ::close(Fd);
}

namespace {

[[noreturn]] void CannotCreate(const std::string& Path, int Err) {
  const std::string Reason = SystemErrorText(Err);
  throw EFOpenError("Cannot create file \"" + Printable(AbsolutePath(Path)) + "\". " + Reason,
                    Reason);
}

// Writes all of Bytes to Fd; the errno of the failure, or 0.
int WriteAll(int Fd, std::span<const std::uint8_t> Bytes) {
  while (!Bytes.empty()) {
    ssize_t Put = ::write(Fd, Bytes.data(), Bytes.size());
    if (Put < 0 && errno == EINTR)
      continue;
    if (Put < 0)
      return errno;
    if (Put == 0)
      return EIO;
    Bytes = Bytes.subspan(std::size_t(Put));
  }
  return 0;
}

// A new file beside the one it is to replace, removed unless Keep()t.
class TNewFile {
public:
  // Creates the new file in Folder (with its trailing '/'); -1 in Fd, with
  // errno set, when it cannot be made.
  explicit TNewFile(const std::string& Folder) {
    // Our own unique name rather than mkstemp's, so that the file is made
    // with the permissions the umask gives, as any new file is.
    static unsigned Serial = 0;
    for (int Try = 0; Try < 100 && Fd < 0; ++Try) {
      Name = Folder + ".tilewalk-" + std::to_string(::getpid()) + "-" + std::to_string(++Serial) +
             ".tmp";
      Fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (Fd < 0 && errno != EEXIST)
        break;
    }
    Made = Fd >= 0;
  }
  TNewFile(const TNewFile&) = delete;
  TNewFile& operator=(const TNewFile&) = delete;
  ~TNewFile() {
    if (Fd >= 0)
      ::close(Fd);
    if (Made && !Kept)
      ::unlink(Name.c_str());
  }
  // Closes the file; the errno of the failure, or 0.
  int Close() {
    int Status = ::close(std::exchange(Fd, -1));
    return Status == 0 || errno == EINTR ? 0 : errno;
  }
  void Keep() { Kept = true; }

  int Fd = -1;
  std::string Name;

private:
  bool Made = false; // only a file this made is ever removed
  bool Kept = false;
};

// Writes Bytes into the existing device or pipe Path. A pipe nobody reads is
// refused at once (ENXIO) rather than waited on.
void WriteInPlace(const std::string& Path, std::span<const std::uint8_t> Bytes) {
  TFileHandle F(::open(Path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (F.Get() < 0)
    CannotCreate(Path, errno);
  int Flags = ::fcntl(F.Get(), F_GETFL);
  if (Flags < 0 || ::fcntl(F.Get(), F_SETFL, Flags & ~O_NONBLOCK) != 0)
    CannotCreate(Path, errno);
  if (int Err = WriteAll(F.Get(), Bytes))
    CannotCreate(Path, Err);
  if (::close(F.Release()) != 0 && errno != EINTR)
    CannotCreate(Path, errno);
}

} // namespace

void WriteFileBytes(const std::string& Path, std::span<const std::uint8_t> Bytes) {
  struct stat Old {};
  bool Exists = ::stat(Path.c_str(), &Old) == 0;
  if (Exists && !S_ISREG(Old.st_mode)) {
    WriteInPlace(Path, Bytes);
    return;
  }
  // A symbolic link stays a link: the file it names is the one replaced.
  std::string Target = Path;
  if (Exists) {
    std::error_code Ec;
    std::filesystem::path Real = std::filesystem::canonical(Path, Ec);
    if (!Ec)
      Target = Real.string();
  }
  std::string::size_type Slash = Target.find_last_of('/');
  std::string Folder = Slash == std::string::npos ? std::string() : Target.substr(0, Slash + 1);

  TNewFile New(Folder);
  if (New.Fd < 0)
    CannotCreate(Path, errno);
  // The old file's permissions, when the system allows; else the umask's.
  if (Exists && ::fchmod(New.Fd, Old.st_mode & 07777) != 0) {
  }
  if (int Err = WriteAll(New.Fd, Bytes))
    CannotCreate(Path, Err);
  // On the disk before it takes the old file's place, so that a crash leaves
  // one or the other whole.
  if (::fsync(New.Fd) != 0)
    CannotCreate(Path, errno);
  if (int Err = New.Close())
    CannotCreate(Path, Err);
  if (::rename(New.Name.c_str(), Target.c_str()) != 0)
    CannotCreate(Path, errno);
  New.Keep();
  // The rename itself lasts once the folder is on the disk; a folder that
  // cannot be synced (some file systems refuse) still holds the whole file.
  TFileHandle Dir(
      ::open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (Dir.Get() >= 0 && ::fsync(Dir.Get()) != 0) {
  }
}

int CreateForWriting(const std::string& Path) {
  int Fd;
  do
    Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  while (Fd < 0 && errno == EINTR);
  return Fd;
}

bool WriteFully(int Fd, std::string_view Bytes) {
  int Err =
      WriteAll(Fd, std::span(reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size()));
  if (Err != 0)
    errno = Err;
  return Err == 0;
}

// ---- Reading a file ------------------------------------------------------------

namespace {

// True when the folder that would hold Path exists: a missing file there is
// missing itself, a missing folder on the way makes the name invalid.
bool ParentFolderExists(const std::string& Path) {
  std::string::size_type Slash = Path.find_last_of('/');
  return FolderExists(Slash == std::string::npos ? "."
                                                 : Path.substr(0, std::max<std::size_t>(Slash, 1)));
}

TFileFault FaultOf(int Errno) {
  switch (Errno) {
  case ENOENT:
    return TFileFault::Missing;
  case ENOTDIR:
    return TFileFault::MissingFolder;
  case EMFILE:
  case ENFILE:
    return TFileFault::TooManyOpen;
  case EACCES:
  case EPERM:
    return TFileFault::Denied;
  case EISDIR:
    return TFileFault::Folder;
  default:
    return TFileFault::Other;
  }
}

[[noreturn]] void Fail(int Errno) {
  throw EFileError(FaultOf(Errno), Errno, SystemErrorText(Errno));
}

// The failure to open Path: the system says ENOENT for a missing folder on
// the way too.
[[noreturn]] void FailToOpen(const std::string& Path, int Errno) {
  if (Errno == ENOENT && !ParentFolderExists(Path))
    throw EFileError(TFileFault::MissingFolder, Errno, SystemErrorText(Errno));
  Fail(Errno);
}

} // namespace

TReadFile::TReadFile(const std::string& Path, TReadable What) : Handle(-1), Owned(true) {
  int Fd;
  do
    Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  while (Fd < 0 && errno == EINTR);
  if (Fd < 0)
    FailToOpen(Path, errno);
  TFileHandle File(Fd);
  struct stat St {};
  if (::fstat(Fd, &St) != 0)
    Fail(errno);
  // A folder opens; a device could feed bytes for ever (the zero device) or
  // take them from someone else (a terminal).
  if (S_ISDIR(St.st_mode))
    Fail(EISDIR);
  if ((What == TReadable::Streams && !S_ISREG(St.st_mode) && !S_ISFIFO(St.st_mode)) ||
      (What == TReadable::RegularNoWait && !S_ISREG(St.st_mode)))
    throw EFileError(TFileFault::Device, EACCES, "Not a regular file");
  if (What == TReadable::RegularNoWait) {
    Handle = File.Release();
    return;
  }
  int Flags = ::fcntl(Fd, F_GETFL);
  if (Flags < 0 || ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK) != 0)
    Fail(errno);
  Handle = File.Release();
}

TReadFile TReadFile::StandardInput() {
  return TReadFile(STDIN_FILENO, false);
}

TReadFile::TReadFile(TReadFile&& Other) noexcept
    : Handle(std::exchange(Other.Handle, -1)), Owned(Other.Owned) {}

TReadFile::~TReadFile() {
  if (Owned && Handle >= 0)
    ::close(int(Handle));
}

std::size_t TReadFile::Read(std::span<std::uint8_t> Into, void (*OnSignal)()) {
  for (;;) {
    ssize_t Got = ::read(int(Handle), Into.data(), Into.size());
    if (Got >= 0)
      return std::size_t(Got);
    if (errno != EINTR)
      Fail(errno);
    if (OnSignal)
      OnSignal();
  }
}

bool TReadFile::WouldWait() const {
#ifdef __EMSCRIPTEN__
  return true;
#else
  pollfd P{int(Handle), POLLIN, 0};
  return ::poll(&P, 1, 0) == 0;
#endif
}

long long TReadFile::Size() const {
  struct stat St {};
  return ::fstat(int(Handle), &St) == 0 && S_ISREG(St.st_mode) ? (long long)St.st_size : -1;
}

std::string TReadFile::Identity() const {
  struct stat St {};
  if (::fstat(int(Handle), &St) != 0)
    Fail(errno);
  return std::to_string(St.st_dev) + ":" + std::to_string(St.st_ino);
}

void TReadFile::Close() {
  int Fd = int(std::exchange(Handle, -1));
  if (Owned && ::close(Fd) != 0 && errno != EINTR)
    Fail(errno);
}

std::string ToolReason(const EFileError& E) {
  return SystemErrorText(E.Code);
}
