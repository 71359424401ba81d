// SPDX-License-Identifier: Zlib
// What the POSIX and the Win32 file layers share of reading a file (an
// inside of the platform's file code, for no one else): the error of a file
// that cannot be opened.
#pragma once

#include "platform/files.h"

#include <string>

// Raises EFOpenError: Cannot open file "<Name made absolute>". <Reason>
[[noreturn]] void CannotOpen(const std::string& Name, const std::string& Reason);
// The same, the reason being the system's text for errno value Err.
[[noreturn]] void CannotOpen(const std::string& Name, int Err);
