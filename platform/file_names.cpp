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
