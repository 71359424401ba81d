#include "platform/files.h"

#include "platform/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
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

bool FileExists(const std::string& Name) {
  struct stat St {};
  return ::stat(SystemPath(Name).c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

bool FolderExists(const std::string& Name) {
  struct stat St {};
  return ::stat(SystemPath(Name).c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

std::string ExpandFileName(const std::string& Name) {
  std::string P = SystemPath(Name);
  if (!P.empty() && P.front() == '/')
    return P;
  std::error_code Ec;
  std::filesystem::path Cwd = std::filesystem::current_path(Ec);
  if (Ec)
    return P;
  return (Cwd / P).lexically_normal().string();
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

[[noreturn]] void CannotOpen(const std::string& Name, int Err) {
  throw EFOpenError("Cannot open file \"" + ExpandFileName(Name) + "\". " + SystemErrorText(Err));
}

} // namespace

int OpenForReading(const std::string& Path) {
  int Fd;
  do
    Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  while (Fd < 0 && errno == EINTR);
  if (Fd < 0)
    return -1;
  int Flags = ::fcntl(Fd, F_GETFL);
  if (Flags < 0 || ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK) != 0) {
    int Errno = errno;
    ::close(Fd);
    errno = Errno;
    return -1;
  }
  return Fd;
}

TFileBytes ReadFileBytes(const std::string& Name, std::size_t Limit) {
  TFileHandle F(OpenForReading(SystemPath(Name)));
  if (F.Get() < 0)
    CannotOpen(Name, errno);
  struct stat St {};
  if (::fstat(F.Get(), &St) != 0)
    CannotOpen(Name, errno);
  if (S_ISDIR(St.st_mode))
    CannotOpen(Name, EISDIR);
  // A regular file is read in one piece of its own size; anything else
  // (a pipe) grows its buffer as bytes come, up to the same bound.
  std::size_t Capacity = S_ISREG(St.st_mode)
                             ? std::min<std::size_t>(std::size_t(St.st_size) + 1, Limit)
                             : std::size_t(1) << 16;
  TFileBytes B{std::make_unique_for_overwrite<std::uint8_t[]>(Capacity), 0};
  while (B.Size < Limit) {
    if (B.Size == Capacity) {
      std::size_t Grown = std::min(Capacity * 2, Limit);
      auto Bigger = std::make_unique_for_overwrite<std::uint8_t[]>(Grown);
      std::memcpy(Bigger.get(), B.Data.get(), B.Size);
      B.Data = std::move(Bigger);
      Capacity = Grown;
    }
    ssize_t Got = ::read(F.Get(), B.Data.get() + B.Size, Capacity - B.Size);
    if (Got < 0 && errno == EINTR)
      continue;
    if (Got < 0)
      throw EReadError();
    if (Got == 0)
      break;
    B.Size += std::size_t(Got);
  }
  return B;
}

bool WriteFileBytes(const std::string& Path, std::span<const std::uint8_t> Bytes, int& Errno) {
  std::FILE* F = std::fopen(Path.c_str(), "wb");
  if (F == nullptr) {
    Errno = errno;
    return false;
  }
  bool Written = std::fwrite(Bytes.data(), 1, Bytes.size(), F) == Bytes.size();
  Errno = errno;
  // A full disk may show only when the buffered bytes go out at the close.
  if (std::fclose(F) != 0 && Written) {
    Written = false;
    Errno = errno;
  }
  return Written;
}
