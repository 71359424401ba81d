// Text at the Windows system calls: the program's strings are UTF-8, the
// calls take UTF-16.
#pragma once

#include <string>

// Text as UTF-16 (a malformed byte becomes U+FFFD).
std::wstring Wide(const std::string& Text);

// Text as UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string Utf8(const std::wstring& Text);
