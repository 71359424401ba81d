// Files on Windows: names are UTF-8 inside the program and wide at every
// system call, and '\' stays the separator. A file is read with others
// allowed to read it but not to write it. The level's errors carry the codes
// Windows reports, and a picture's reason is the system's own text, as any
// Windows program shows them; only OpenForReading, for the tools, folds the
// codes into the C library's errno values.
#include "platform/files.h"

#include "platform/errors.h"
#include "platform/file_reading.h"
#include "platform/win32/wide.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// Why OpenStreamHandle refused a file.
enum class TRefusal { None, System, Device };

// Opens Path as a stream: a file on a disk or a pipe. A folder fails as
// the system fails it (access denied); a device (a console, NUL), which
// could feed bytes forever, is refused as access denied too.
HANDLE OpenStreamHandle(const std::wstring& Path, DWORD& Code, TRefusal& Why) {
  THandle H(OpenShared(Path, 0, Code));
  Why = TRefusal::System;
  if (H.Get() == INVALID_HANDLE_VALUE)
    return INVALID_HANDLE_VALUE;
  DWORD Type = GetFileType(H.Get());
  if (Type != FILE_TYPE_DISK && Type != FILE_TYPE_PIPE) {
    Code = ERROR_ACCESS_DENIED;
    Why = TRefusal::Device;
    return INVALID_HANDLE_VALUE;
  }
  Why = TRefusal::None;
  return H.Release();
}

// A descriptor of the C library for H, which it then owns; -1 when it has
// none left (the handle is closed then).
int DescriptorOf(HANDLE H) {
  int Fd = _open_osfhandle(reinterpret_cast<intptr_t>(H), _O_RDONLY | _O_BINARY);
  if (Fd < 0)
    CloseHandle(H);
  return Fd;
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

int OpenForReading(const std::string& Path) {
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder open, so that it is told apart
  // (EISDIR) from a file the system refuses.
  DWORD Code = 0;
  THandle H(OpenShared(Wide(Path), FILE_FLAG_BACKUP_SEMANTICS, Code));
  if (H.Get() == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(Code);
    return -1;
  }
  DWORD Type = GetFileType(H.Get());
  if (Type == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION Info{};
    if (!GetFileInformationByHandle(H.Get(), &Info)) {
      errno = ErrnoOf(GetLastError());
      return -1;
    }
    if (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      errno = EISDIR;
      return -1;
    }
  } else if (Type != FILE_TYPE_PIPE) {
    // A console or NUL could feed bytes forever; only files and pipes hold data.
    errno = EACCES;
    return -1;
  }
  int Fd = DescriptorOf(H.Release());
  if (Fd < 0)
    errno = EMFILE;
  return Fd;
}

int OpenStream(const std::string& Path, int& Error) {
  DWORD Code = 0;
  TRefusal Why;
  HANDLE H = OpenStreamHandle(Wide(Path), Code, Why);
  if (H == INVALID_HANDLE_VALUE) {
    Error = int(Code);
    return -1;
  }
  int Fd = DescriptorOf(H);
  if (Fd < 0)
    Error = ERROR_TOO_MANY_OPEN_FILES;
  return Fd;
}

long long ReadStream(int Fd, std::uint8_t* Into, std::size_t Count, int& Error) {
  HANDLE H = reinterpret_cast<HANDLE>(_get_osfhandle(Fd));
  DWORD Got = 0;
  if (!ReadFile(H, Into, DWORD(std::min<std::size_t>(Count, 1u << 30)), &Got, nullptr)) {
    // A pipe whose writer has gone has simply ended.
    if (GetLastError() == ERROR_BROKEN_PIPE)
      return 0;
    Error = int(GetLastError());
    return -1;
  }
  return Got;
}

int CloseStream(int Fd) {
  // The C library closes the handle and keeps the system's code of a
  // failure in _doserrno.
  _doserrno = 0;
  if (_close(Fd) == 0)
    return 0;
  return _doserrno != 0 ? int(_doserrno) : ERROR_INVALID_HANDLE;
}

EInOutError StreamError(int Error) {
  switch (Error) {
  case ERROR_FILE_NOT_FOUND:
    return EInOutError(2, "File not found");
  case ERROR_PATH_NOT_FOUND:
    return EInOutError(3, "Invalid filename");
  case ERROR_TOO_MANY_OPEN_FILES:
    return EInOutError(4, "Too many open files");
  case ERROR_ACCESS_DENIED:
    return EInOutError(5, "File access denied");
  default: {
    EInOutError E(int(Error), "I/O error " + std::to_string(Error));
    E.Detail = SystemText(DWORD(Error));
    return E;
  }
  }
}

TFileBytes ReadFileBytes(const std::string& Name, std::size_t Limit) {
  DWORD Code = 0;
  TRefusal Why;
  THandle F(OpenStreamHandle(Wide(SystemPath(Name)), Code, Why));
  // A device could feed bytes for ever or take them from someone else: no
  // picture comes from one.
  if (Why == TRefusal::Device)
    CannotOpen(Name, "Not a regular file");
  if (F.Get() == INVALID_HANDLE_VALUE)
    CannotOpen(Name, SystemText(Code));
  HANDLE H = F.Get();
  LARGE_INTEGER Size{};
  bool IsFile = GetFileType(H) == FILE_TYPE_DISK && GetFileSizeEx(H, &Size);
  std::size_t Capacity = IsFile ? std::size_t(std::min<std::uint64_t>(
                                      std::uint64_t(Size.QuadPart) + 1, std::uint64_t(Limit)))
                                : std::size_t(1) << 16;
  return ReadGrowing(Capacity, Limit, [&](std::uint8_t* Into, std::size_t Count) {
    DWORD Got = 0;
    if (!ReadFile(H, Into, DWORD(std::min<std::size_t>(Count, 1u << 30)), &Got, nullptr)) {
      // A pipe whose writer has gone has simply ended.
      if (GetLastError() == ERROR_BROKEN_PIPE)
        return std::size_t(0);
      throw EReadError();
    }
    return std::size_t(Got);
  });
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
