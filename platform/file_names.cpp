// SPDX-License-Identifier: Zlib
// The parts of the file layer that need no system call of their own, shared
// by the POSIX and the Win32 file layers.
#include "platform/files.h"

#include "platform/errors.h"
#include "platform/file_reading.h"

std::string ProgramFile(const std::string& Name) {
  return ProgramFolder() + SystemPath(Name);
}

void CannotOpen(const std::string& Name, const std::string& Reason) {
  throw EFOpenError("Cannot open file \"" + Printable(ExpandFileName(Name)) + "\". " + Reason,
                    Reason);
}

void CannotOpen(const std::string& Name, int Err) {
  CannotOpen(Name, SystemErrorText(Err));
}

EInOutError StreamError(const EFileError& E) {
  switch (E.Fault) {
  case TFileFault::Missing:
    return EInOutError(2, "File not found");
  case TFileFault::MissingFolder:
    return EInOutError(3, "Invalid filename");
  case TFileFault::TooManyOpen:
    return EInOutError(4, "Too many open files");
  case TFileFault::Denied:
  case TFileFault::Folder:
  case TFileFault::Device:
    return EInOutError(5, "File access denied");
  case TFileFault::Other:
    break;
  }
  // The number alone, as the game's rules show it; the system's words go
  // with it to standard error.
  EInOutError Error(E.Code, "I/O error " + std::to_string(E.Code));
  Error.Detail = E.Message();
  return Error;
}
