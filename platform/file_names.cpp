// The parts of files.h that need no system call, shared by the POSIX and the
// Win32 file layers.
#include "platform/files.h"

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
