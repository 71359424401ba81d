// SPDX-License-Identifier: Zlib
// The second program of the Windows file tests: opens FILE as MODE says,
// says on its standard output whether it could ("held", or "error <the
// system's code>"), and keeps the file open until it is ended (at most a
// minute, so that a test that dies leaves nothing running).
//
//   file_holder.exe read|write|delete|exclusive FILE
//
// read: reading, others may read; write: writing, others may read and
// write; delete: to delete, others may do anything; exclusive: reading,
// others may do nothing.
#include <cstdio>
#include <cstring>

#include <windows.h>

int main(int Argc, char** Argv) {
  if (Argc != 3) {
    std::fprintf(stderr, "usage: file_holder.exe read|write|delete|exclusive FILE\n");
    return 2;
  }
  const char* Mode = Argv[1];
  const DWORD Any = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  DWORD Access = 0, Share = 0;
  if (std::strcmp(Mode, "read") == 0) {
    Access = GENERIC_READ;
    Share = FILE_SHARE_READ;
  } else if (std::strcmp(Mode, "write") == 0) {
    Access = GENERIC_WRITE;
    Share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  } else if (std::strcmp(Mode, "delete") == 0) {
    Access = DELETE;
    Share = Any;
  } else if (std::strcmp(Mode, "exclusive") == 0) {
    Access = GENERIC_READ;
    Share = 0;
  } else {
    std::fprintf(stderr, "file_holder.exe: unknown mode %s\n", Mode);
    return 2;
  }
  HANDLE H =
      CreateFileA(Argv[2], Access, Share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (H == INVALID_HANDLE_VALUE)
    std::printf("error %lu\n", GetLastError());
  else
    std::printf("held\n");
  std::fflush(stdout);
  Sleep(60 * 1000);
  if (H != INVALID_HANDLE_VALUE)
    CloseHandle(H);
  return 0;
}
