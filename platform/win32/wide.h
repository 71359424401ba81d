// SPDX-License-Identifier: Zlib
// Text at the Windows system calls: the program's strings are UTF-8, the
// calls take UTF-16; and the system's own words for its error codes.
#pragma once

#include <string>

// Text as UTF-16 (a malformed byte becomes U+FFFD).
std::wstring Wide(const std::string& Text);

// Text as UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string Utf8(const std::wstring& Text);

// The system's text for the Windows error code Code (FormatMessageW), on one
// line and without its closing full stop, as a Windows program puts it after
// a sentence of its own ("Cannot open file "...". Access is denied").
std::string SystemText(unsigned long Code);
