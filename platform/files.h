// Files: the program's own folder, existence tests, whole-file reads and
// writes, and the system's reasons. Data files are named the Windows way
// ("Data\Tree.bmp"); the names stay as written everywhere and are mapped to
// the file system only here.
#pragma once

#include "platform/errors.h"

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

// Text fit for a message line: each control byte (ESC, NUL, a line end, ...)
// is shown as \xHH; every other byte stays as it is.
std::string Printable(std::string_view Text);

// ---- Whole files -------------------------------------------------------------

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

// Opens Path, taken as it is spelt, for reading, without waiting for a
// pipe's writer and without making a terminal the controlling one; reads
// then block as usual. Other programs may read the file meanwhile but not
// write it (Windows). -1, with errno set, when it cannot be opened.
int OpenForReading(const std::string& Path);

// ---- Streams: the level file ---------------------------------------------------
//
// Their errors are the system's own numbers: errno values on POSIX, the
// codes Windows reports (GetLastError) on Windows.

// Opens the file Path, taken as it is spelt, to be read as a stream: other
// programs may read it meanwhile but not write it. Only a regular file or a
// pipe is a stream; a folder or a device is refused as access denied. The
// file descriptor, or -1 with the system's error number in Error.
int OpenStream(const std::string& Path, int& Error);

// Reads at most Count bytes of the stream Fd into Into: how many (0 at its
// end), or -1 with the system's error number in Error.
long long ReadStream(int Fd, std::uint8_t* Into, std::size_t Count, int& Error);

// Closes the stream Fd: 0, or the system's error number.
int CloseStream(int Fd);

// The input/output error for the system's error number Error of a stream:
// 2 "File not found", 3 "Invalid filename" (a folder on the way is missing),
// 4 "Too many open files" and 5 "File access denied" for the causes they
// stand for; any other keeps its number, with the message "I/O error
// <number>" and the system's reason in words as its Detail (40: "I/O error
// 40", "Too many levels of symbolic links").
EInOutError StreamError(int Error);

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
