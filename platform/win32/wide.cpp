#include "platform/win32/wide.h"

#include <climits>

#include <windows.h>

std::wstring Wide(const std::string& Text) {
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
