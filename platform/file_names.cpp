// The parts of the file layer that need no system call of their own, shared
// by the POSIX and the Win32 file layers.
#include "platform/files.h"

#include "platform/errors.h"
#include "platform/file_reading.h"

std::string ProgramFile(const std::string& Name) {
  return ProgramFolder() + SystemPath(Name);
}

std::string Printable(std::string_view Text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string Out;
  Out.reserve(Text.size());
  for (char C : Text) {
    unsigned char U = static_cast<unsigned char>(C);
    if (U < 0x20 || U == 0x7F) {
      Out += "\\x";
      Out += Hex[U >> 4];
      Out += Hex[U & 15];
    } else {
      Out += C;
    }
  }
  return Out;
}

void CannotOpen(const std::string& Name, const std::string& Reason) {
  throw EFOpenError("Cannot open file \"" + Printable(ExpandFileName(Name)) + "\". " + Reason,
                    Reason);
}

void CannotOpen(const std::string& Name, int Err) {
  CannotOpen(Name, SystemErrorText(Err));
}
