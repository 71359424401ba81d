// SPDX-License-Identifier: Zlib
// Files: the program's own folder, existence tests, whole-file reads and
// writes, and the system's reasons. Data files are named the Windows way
// ("Data\Tree.bmp"); the names stay as written everywhere and are mapped to
// the file system only here.
#pragma once

#include "platform/errors.h"
#include "platform/printable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// The folder of the running executable, with its trailing '/'.
std::string ProgramFolder();

// Makes ProgramFolder() answer Folder instead (a driver running the game from
// elsewhere); an empty Folder goes back to the executable's folder.
void SetProgramFolder(const std::string& Folder);

// The running executable's file name without its folder ("tilewalk" when
// the system cannot say).
std::string ExecutableName();

// Name as the file system spells it: every '\' becomes '/'. For the game's
// own names only: a folder the system names may hold a '\' of its own.
std::string SystemPath(const std::string& Name);

// The game's file Name ("Data\Tree.bmp") in the program's folder, as the
// file system spells it: only Name is mapped by SystemPath, not the folder.
std::string ProgramFile(const std::string& Name);

// True when a regular file (not a folder) exists at Path, taken as it is spelt.
bool FileExists(const std::string& Path);

// True when a folder exists at Name (after SystemPath).
bool FolderExists(const std::string& Name);

// Name made absolute against the current working directory (after SystemPath).
std::string ExpandFileName(const std::string& Name);

// The system's reason text for errno value ErrorNumber.
std::string SystemErrorText(int ErrorNumber);

// ---- Descriptors ----------------------------------------------------------------

// Owns an open file descriptor (-1 for none) and closes it on the way out.
class TFileHandle {
public:
  explicit TFileHandle(int Fd) : Fd(Fd) {}
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  ~TFileHandle();
  int Get() const { return Fd; }
  // Hands the descriptor over to the caller, who closes it.
  int Release() { return std::exchange(Fd, -1); }

private:
  int Fd;
};

// ---- Reading a file ------------------------------------------------------------
//
// The one reader of the level, the pictures, the replay's script and the
// Tiled maps' tilesets. Its errors carry the system's own number:
// an errno value on POSIX, the code Windows reports (GetLastError) on
// Windows.

// Why a file could not be opened, read or closed.
enum class TFileFault {
  Missing,       // no such file
  MissingFolder, // a folder on the way is missing, or is no folder
  TooManyOpen,   // the process or the system has no file left to open
  Denied,        // the system refuses the access
  Folder,        // a folder, not a file
  Device,        // no file that holds data: a device (a terminal, the zero device), which
                 // could feed bytes for ever, or a pipe where only regular files are read
  Other,         // anything else: its number says what
};

// A failure of the system on a file: its kind, the system's number, and as
// the message the system's words for it ("Not a regular file" for a
// device). Every caller words its own error from it.
class EFileError : public Exception {
public:
  EFileError(TFileFault Fault, int Code, const std::string& Reason)
      : Exception(Reason), Fault(Fault), Code(Code) {}
  TFileFault Fault;
  int Code;
};

// What a TReadFile opens.
enum class TReadable {
  Streams,       // a regular file or a pipe: a folder or a device is refused
  AnyButFolder,  // anything but a folder (POSIX; on Windows, Streams)
  RegularNoWait, // a regular file alone, whose reads never wait: one that would
                 // (/proc/kmsg) fails instead
};

// A file open for reading, closed on the way out. It is opened without
// waiting for a pipe's writer and without making a terminal the controlling
// one, and reads then wait as usual; other programs may read it meanwhile
// but not write it (Windows).
class TReadFile {
public:
  // Opens Path, taken as it is spelt. Raises EFileError.
  explicit TReadFile(const std::string& Path, TReadable What = TReadable::Streams);
  // Standard input, read as it is and never closed.
  static TReadFile StandardInput();
  TReadFile(TReadFile&& Other) noexcept;
  TReadFile& operator=(TReadFile&&) = delete;
  ~TReadFile();

  // Reads at most Into.size() bytes: how many, 0 at the end. A signal that
  // interrupts the wait runs OnSignal, when given, and the read goes on (a
  // pipe whose writer has gone has simply ended). Raises EFileError.
  std::size_t Read(std::span<std::uint8_t> Into, void (*OnSignal)() = nullptr);
  // True when a read could wait for bytes: a pipe or a terminal with none
  // waiting (always, under Emscripten, whose poll fails on Node's files).
  bool WouldWait() const;
  // The size of a regular file; -1 for a pipe or a device.
  long long Size() const;
  // The file itself, the same whatever name opened it (its device and inode;
  // on Windows its volume and file index). Raises EFileError.
  std::string Identity() const;
  // Closes the file; raises EFileError when the system reports a failure.
  void Close();

private:
  explicit TReadFile(std::intptr_t Handle, bool Owned) : Handle(Handle), Owned(Owned) {}
  std::intptr_t Handle; // a descriptor (POSIX) or a HANDLE (Windows); -1 once closed
  bool Owned;           // closed by us (not standard input)
};

// The input/output error of the level file for E: 2 "File not found", 3
// "Invalid filename" (a folder on the way is missing), 4 "Too many open
// files" and 5 "File access denied" (a folder and a device too) for the
// causes they stand for; any other keeps its number, with the message "I/O
// error <number>" and the system's words as its Detail (40: "I/O error 40",
// "Too many levels of symbolic links").
EInOutError StreamError(const EFileError& E);

// The reason the command-line tools print for E: the C library's words for
// the errno value it stands for, the same on every system ("No such file or
// directory", "Is a directory").
std::string ToolReason(const EFileError& E);

// A file's bytes, read without first zeroing the buffer they land in.
struct TFileBytes {
  std::unique_ptr<std::uint8_t[]> Data;
  std::size_t Size = 0;
};

// The bytes of the file Name (after SystemPath), at most Limit of them. Only
// a regular file or a pipe is read: a folder or a device raises EFOpenError,
// as a file that cannot be opened does; a failing read raises EReadError.
TFileBytes ReadFileBytes(const std::string& Name, std::size_t Limit);

// Writes Bytes as the whole file Path, taken as it is spelt, all or nothing:
// into a new file in the same folder, flushed to the disk, then renamed over
// Path (over a link's target, for a symbolic link). A device or a pipe is
// written in place. On any failure the new file is removed, an old file at
// Path is left as it was, and EFOpenError ("Cannot create file "<full
// path>". <system reason>") is raised.
void WriteFileBytes(const std::string& Path, std::span<const std::uint8_t> Bytes);

// ---- Files written as they grow ----------------------------------------------

// Creates Path, taken as it is spelt, anew and empty (a file already there is
// cut to nothing), for writing a piece at a time. -1, with errno set, when it
// cannot be created.
int CreateForWriting(const std::string& Path);

// Writes all of Bytes to Fd at once (no piece is left half written by the
// program); false, with errno set, when the system refused some of them.
bool WriteFully(int Fd, std::string_view Bytes);
