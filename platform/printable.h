// SPDX-License-Identifier: Zlib
// Text fit for one message line: the one place that decides how a control
// byte (ESC, NUL, a line end, ...) of a name or a message is shown, so that
// no file can move the cursor of the terminal that reads our errors.
#pragma once

#include <string>
#include <string_view>

// What Printable does with a byte below 0x20 or the byte 0x7F.
enum class TControls {
  Escape,               // every one shown as \xHH
  LineEndsAsSpaces,     // CR and LF become a space, every other one \xHH
  OnlyLineEndsAsSpaces, // CR and LF become a space, every other one kept
};

// Text with its control bytes shown as Controls says; every other byte
// (UTF-8 included) stays as it is.
std::string Printable(std::string_view Text, TControls Controls = TControls::Escape);
