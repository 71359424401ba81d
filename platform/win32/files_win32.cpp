// SPDX-License-Identifier: Zlib
// Files on Windows: names are UTF-8 inside the program and wide at every
// system call, and '\' stays the separator. A file is read with others
// allowed to read it but not to write it. The level's errors carry the codes
// Windows reports, and a picture's reason is the system's own text, as any
// Windows program shows them; only ToolReason, for the tools, folds the
// codes into the C library's errno values.
#include "platform/files.h"

#include "platform/errors.h"
#include "platform/file_reading.h"
#include "platform/win32/wide.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

std::string FolderOverride;

bool IsSeparator(char C) {
  return C == '\\' || C == '/';
}

// The running executable's full name; empty when the system cannot say.
std::string ExecutablePath() {
  std::wstring Name(MAX_PATH, L'\0');
  for (;;) {
    DWORD Got = GetModuleFileNameW(nullptr, Name.data(), DWORD(Name.size()));
    if (Got == 0)
      return {};
    if (Got < Name.size()) {
      Name.resize(Got);
      return Utf8(Name);
    }
    // Truncated: a long name behind a \\?\ prefix; the system caps it at 32767.
    if (Name.size() >= 32768)
      return {};
    Name.resize(Name.size() * 2);
  }
}

// The errno value for a system error code, as the POSIX calls would set it:
// a missing folder on the way is ENOENT too, which the level reader tells
// apart from a missing file by looking for the folder, as on Linux.
int ErrnoOf(DWORD Code) {
  switch (Code) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_DRIVE:
  case ERROR_BAD_NETPATH:
  case ERROR_BAD_NET_NAME:
    return ENOENT;
  case ERROR_INVALID_NAME:
  case ERROR_BAD_PATHNAME:
  case ERROR_DIRECTORY:
    return ENOTDIR;
  case ERROR_TOO_MANY_OPEN_FILES:
    return EMFILE;
  case ERROR_ACCESS_DENIED:
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
  case ERROR_WRITE_PROTECT:
    return EACCES;
  case ERROR_NOT_ENOUGH_MEMORY:
  case ERROR_OUTOFMEMORY:
    return ENOMEM;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return ENOSPC;
  case ERROR_FILENAME_EXCED_RANGE:
    return ENAMETOOLONG;
  case ERROR_FILE_EXISTS:
  case ERROR_ALREADY_EXISTS:
    return EEXIST;
  default:
    return EIO;
  }
}

// Owns a system handle and closes it on the way out.
class THandle {
public:
  explicit THandle(HANDLE H) : H(H) {}
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  ~THandle() {
    if (H != INVALID_HANDLE_VALUE)
      CloseHandle(H);
  }
  HANDLE Get() const { return H; }
  HANDLE Release() { return std::exchange(H, INVALID_HANDLE_VALUE); }

private:
  HANDLE H;
};

} // namespace

std::string ProgramFolder() {
  if (!FolderOverride.empty())
    return FolderOverride;
  std::string Exe = ExecutablePath();
  std::string::size_type Sep = Exe.find_last_of("\\/");
  if (Sep == std::string::npos)
    return ".\\";
  return Exe.substr(0, Sep + 1);
}

std::string ExecutableName() {
  std::string Exe = ExecutablePath();
  std::string::size_type Sep = Exe.find_last_of("\\/");
  std::string Name = Sep == std::string::npos ? Exe : Exe.substr(Sep + 1);
  // "tilewalk.exe" is shown as "tilewalk", the name a player knows it by
  // and the one the Linux build shows.
  if (Name.size() > 4 && _stricmp(Name.c_str() + Name.size() - 4, ".exe") == 0)
    Name.resize(Name.size() - 4);
  return Name.empty() ? std::string("tilewalk") : Name;
}

void SetProgramFolder(const std::string& Folder) {
  FolderOverride = Folder;
  if (!FolderOverride.empty() && !IsSeparator(FolderOverride.back()))
    FolderOverride += '\\';
}

std::string SystemPath(const std::string& Name) {
  // Windows takes both separators as they are.
  return Name;
}

bool FileExists(const std::string& Name) {
  DWORD A = GetFileAttributesW(Wide(Name).c_str());
  return A != INVALID_FILE_ATTRIBUTES && !(A & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

bool FolderExists(const std::string& Name) {
  DWORD A = GetFileAttributesW(Wide(Name).c_str());
  return A != INVALID_FILE_ATTRIBUTES && (A & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ExpandFileName(const std::string& Name) {
  std::wstring W = Wide(Name);
  DWORD Need = GetFullPathNameW(W.c_str(), 0, nullptr, nullptr);
  if (Need == 0)
    return Name;
  std::wstring Full(Need, L'\0');
  DWORD Got = GetFullPathNameW(W.c_str(), Need, Full.data(), nullptr);
  if (Got == 0 || Got >= Need)
    return Name;
  Full.resize(Got);
  return Utf8(Full);
}

namespace {

// Opens Path for reading, others allowed to read it meanwhile but not to
// write or delete it, as the level must be. Flags: FILE_FLAG_BACKUP_SEMANTICS
// lets a folder open, so that it can be told apart. INVALID_HANDLE_VALUE,
// with the system's code in Code, when it cannot be opened.
HANDLE OpenShared(const std::wstring& Path, DWORD Flags, DWORD& Code) {
  HANDLE H = CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | Flags, nullptr);
  Code = H == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  return H;
}

} // namespace

std::string SystemErrorText(int ErrorNumber) {
  // The C runtime's texts are the C library's own for the common numbers
  // ("No such file or directory", "Permission denied", "Is a directory").
  return std::strerror(ErrorNumber);
}

TFileHandle::~TFileHandle() {
  if (Fd >= 0)
    ::_close(Fd);
}

namespace {

// True when Path names something that is no file on a disk (a device such
// as NUL or CON, a pipe).
bool IsStream(const std::wstring& Path) {
  THandle H(CreateFileW(Path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return H.Get() != INVALID_HANDLE_VALUE && GetFileType(H.Get()) != FILE_TYPE_DISK;
}

} // namespace

// ---- Reading a file ------------------------------------------------------------

namespace {

// The kind of failure the system's Code stands for. Only the codes a
// missing file, a missing folder, too many open files and a refused access
// are named by are taken for them, as the game's rules give them.
TFileFault FaultOf(DWORD Code) {
  switch (Code) {
  case ERROR_FILE_NOT_FOUND:
    return TFileFault::Missing;
  case ERROR_PATH_NOT_FOUND:
    return TFileFault::MissingFolder;
  case ERROR_TOO_MANY_OPEN_FILES:
    return TFileFault::TooManyOpen;
  case ERROR_ACCESS_DENIED:
    return TFileFault::Denied;
  default:
    return TFileFault::Other;
  }
}

[[noreturn]] void Fail(DWORD Code) {
  throw EFileError(FaultOf(Code), int(Code), SystemText(Code));
}

} // namespace

TReadFile::TReadFile(const std::string& Path, TReadable What) : Handle(-1), Owned(true) {
  // A folder fails to open as the system fails it (access denied), unless
  // FILE_FLAG_BACKUP_SEMANTICS lets it open, so that it is told apart.
  DWORD Code = 0;
  THandle H(OpenShared(Wide(Path), What == TReadable::AnyButFolder ? FILE_FLAG_BACKUP_SEMANTICS : 0,
                       Code));
  if (H.Get() == INVALID_HANDLE_VALUE)
    Fail(Code);
  DWORD Type = GetFileType(H.Get());
  if (Type == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION Info{};
    if (!GetFileInformationByHandle(H.Get(), &Info))
      Fail(GetLastError());
    if (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      throw EFileError(TFileFault::Folder, ERROR_ACCESS_DENIED, SystemText(ERROR_ACCESS_DENIED));
  } else if (Type != FILE_TYPE_PIPE || What == TReadable::RegularNoWait) {
    // A console or NUL could feed bytes for ever; only files and pipes hold data.
    throw EFileError(TFileFault::Device, ERROR_ACCESS_DENIED, "Not a regular file");
  }
  Handle = reinterpret_cast<std::intptr_t>(H.Release());
}

TReadFile TReadFile::StandardInput() {
  return TReadFile(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE)), false);
}

TReadFile::TReadFile(TReadFile&& Other) noexcept
    : Handle(std::exchange(Other.Handle, -1)), Owned(Other.Owned) {}

TReadFile::~TReadFile() {
  if (Owned && Handle != -1)
    CloseHandle(reinterpret_cast<HANDLE>(Handle));
}

std::size_t TReadFile::Read(std::span<std::uint8_t> Into, void (*)()) {
  DWORD Got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(Handle), Into.data(),
                DWORD(std::min<std::size_t>(Into.size(), 1u << 30)), &Got, nullptr)) {
    // A pipe whose writer has gone has simply ended.
    if (GetLastError() == ERROR_BROKEN_PIPE)
      return 0;
    Fail(GetLastError());
  }
  return Got;
}

bool TReadFile::WouldWait() const {
  // A file is always readable, a pipe when bytes or its end are waiting; a
  // console is taken as about to wait.
  HANDLE H = reinterpret_cast<HANDLE>(Handle);
  DWORD Type = GetFileType(H), Avail = 0;
  if (Type == FILE_TYPE_DISK)
    return false;
  if (Type == FILE_TYPE_PIPE)
    return PeekNamedPipe(H, nullptr, 0, nullptr, &Avail, nullptr) && Avail == 0;
  return true;
}

long long TReadFile::Size() const {
  HANDLE H = reinterpret_cast<HANDLE>(Handle);
  LARGE_INTEGER Size{};
  return GetFileType(H) == FILE_TYPE_DISK && GetFileSizeEx(H, &Size) ? Size.QuadPart : -1;
}

std::string TReadFile::Identity() const {
  BY_HANDLE_FILE_INFORMATION Info{};
  if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(Handle), &Info))
    Fail(GetLastError());
  return std::to_string(Info.dwVolumeSerialNumber) + ":" +
         std::to_string((std::uint64_t(Info.nFileIndexHigh) << 32) | Info.nFileIndexLow);
}

void TReadFile::Close() {
  HANDLE H = reinterpret_cast<HANDLE>(std::exchange(Handle, -1));
  if (Owned && !CloseHandle(H))
    Fail(GetLastError());
}

std::string ToolReason(const EFileError& E) {
  // The C library's words, as the tools print them on Linux.
  switch (E.Fault) {
  case TFileFault::Folder:
    return std::strerror(EISDIR);
  case TFileFault::Device:
    return std::strerror(EACCES);
  default:
    return std::strerror(ErrnoOf(DWORD(E.Code)));
  }
}

namespace {

[[noreturn]] void CannotCreate(const std::string& Path, DWORD Code) {
  const std::string Reason = SystemText(Code);
  throw EFOpenError("Cannot create file \"" + Printable(ExpandFileName(Path)) + "\". " + Reason,
                    Reason);
}

// Writes all of Bytes to H; the system's error code, or 0.
DWORD WriteAll(HANDLE H, std::span<const std::uint8_t> Bytes) {
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    DWORD Want = DWORD(std::min<std::size_t>(Bytes.size() - Done, 1u << 30));
    DWORD Put = 0;
    if (!WriteFile(H, Bytes.data() + Done, Want, &Put, nullptr))
      return GetLastError();
    if (Put == 0)
      return ERROR_WRITE_FAULT;
    Done += Put;
  }
  return 0;
}

// A new scratch file in the folder of Path, removed on the way out unless
// it has taken Path's place.
struct TNewFile {
  std::wstring Name;
  bool Kept = false;
  ~TNewFile() {
    if (!Name.empty() && !Kept)
      DeleteFileW(Name.c_str());
  }
};

} // namespace

void WriteFileBytes(const std::string& Path, std::span<const std::uint8_t> Bytes) {
  std::wstring Target = Wide(Path);
  // A device or a pipe cannot be replaced: it is written in place.
  if (IsStream(Target)) {
    THandle H(CreateFileW(Target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (H.Get() == INVALID_HANDLE_VALUE)
      CannotCreate(Path, GetLastError());
    if (DWORD Err = WriteAll(H.Get(), Bytes))
      CannotCreate(Path, Err);
    return;
  }
  // Into a new file beside Path, on the disk before it takes the old file's
  // place, so that a crash leaves one or the other whole.
  std::string::size_type Sep = Path.find_last_of("\\/");
  std::wstring Folder = Sep == std::string::npos ? L"." : Wide(Path.substr(0, Sep + 1));
  // A missing folder is said as the system says it for a file opened there.
  if (!FolderExists(Sep == std::string::npos ? "." : Path.substr(0, Sep + 1)))
    CannotCreate(Path, ERROR_PATH_NOT_FOUND);
  TNewFile New;
  wchar_t Scratch[MAX_PATH];
  if (GetTempFileNameW(Folder.c_str(), L"tw", 0, Scratch) == 0)
    CannotCreate(Path, GetLastError());
  New.Name = Scratch;
  {
    THandle H(CreateFileW(Scratch, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
    if (H.Get() == INVALID_HANDLE_VALUE)
      CannotCreate(Path, GetLastError());
    if (DWORD Err = WriteAll(H.Get(), Bytes))
      CannotCreate(Path, Err);
    if (!FlushFileBuffers(H.Get()) || !CloseHandle(H.Release()))
      CannotCreate(Path, GetLastError());
  }
  if (!MoveFileExW(Scratch, Target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    CannotCreate(Path, GetLastError());
  New.Kept = true;
}

int CreateForWriting(const std::string& Path) {
  THandle H(CreateFileW(Wide(Path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (H.Get() == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(GetLastError());
    return -1;
  }
  int Fd = _open_osfhandle(reinterpret_cast<intptr_t>(H.Get()), _O_WRONLY | _O_BINARY);
  if (Fd < 0) {
    errno = EMFILE;
    return -1;
  }
  H.Release();
  return Fd;
}

bool WriteFully(int Fd, std::string_view Bytes) {
  HANDLE H = reinterpret_cast<HANDLE>(_get_osfhandle(Fd));
  DWORD Err = H == INVALID_HANDLE_VALUE
                  ? ERROR_INVALID_HANDLE
                  : WriteAll(H, std::span(reinterpret_cast<const std::uint8_t*>(Bytes.data()),
                                          Bytes.size()));
  if (Err != 0)
    errno = ErrnoOf(Err);
  return Err == 0;
}
