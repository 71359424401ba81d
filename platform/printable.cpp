// SPDX-License-Identifier: Zlib
#include "platform/printable.h"

// Builds the result in one pass, choosing for each byte whether to copy, blank or escape it.
std::string Printable(std::string_view Text, TControls Controls) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string Out;
  Out.reserve(Text.size());
  for (char C : Text) {
    // Where char is signed, UTF-8 bytes would otherwise compare below 0x20.
    unsigned char U = static_cast<unsigned char>(C);
    if (U >= 0x20 && U != 0x7F) {
      Out += C;
    } else if ((U == '\n' || U == '\r') && Controls != TControls::Escape) {
      Out += ' ';
    } else if (Controls == TControls::OnlyLineEndsAsSpaces) {
      Out += C;
    } else {
      Out += "\\x";
      Out += Hex[U >> 4];
      Out += Hex[U & 15];
    }
  }
  return Out;
}
