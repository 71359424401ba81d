// SPDX-License-Identifier: Zlib
#include "platform/win32/wide.h"

#include <algorithm>
#include <climits>

#include <windows.h>

// Converts text between UTF-8 and UTF-16, each way in two calls, one to measure and one to fill,
// and turns a system error code into one trimmed UTF-8 line.
std::wstring Wide(const std::string& Text) {
  // The calls take an int length and fail on 0, so neither case reaches them.
  if (Text.empty() || Text.size() > INT_MAX)
    return {};
  int N = MultiByteToWideChar(CP_UTF8, 0, Text.data(), int(Text.size()), nullptr, 0);
  std::wstring W(std::size_t(N > 0 ? N : 0), L'\0');
  if (N > 0)
    MultiByteToWideChar(CP_UTF8, 0, Text.data(), int(Text.size()), W.data(), N);
  return W;
}

std::string Utf8(const std::wstring& Text) {
  if (Text.empty() || Text.size() > INT_MAX)
    return {};
  int N =
      WideCharToMultiByte(CP_UTF8, 0, Text.data(), int(Text.size()), nullptr, 0, nullptr, nullptr);
  std::string S(std::size_t(N > 0 ? N : 0), '\0');
  if (N > 0)
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), int(Text.size()), S.data(), N, nullptr, nullptr);
  return S;
}

std::string SystemText(unsigned long Code) {
  wchar_t* Text = nullptr;
  DWORD N = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
  // On failure N is 0 and Text stays null, so W is empty and the code's number is returned
  // instead.
  std::wstring W(Text ? Text : L"", N);
  if (Text)
    LocalFree(Text);
  // Strips the closing line break and full stop together: "denied.\r\n" leaves "denied".
  while (!W.empty() && (W.back() <= L' ' || W.back() == L'.'))
    W.pop_back();
  std::replace_if(
      W.begin(), W.end(), [](wchar_t C) { return C == L'\r' || C == L'\n'; }, L' ');
  return W.empty() ? "System error " + std::to_string(Code) : Utf8(W);
}
