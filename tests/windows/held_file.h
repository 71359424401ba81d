// SPDX-License-Identifier: Zlib
// Another program holding a file open, for the Windows file tests: what the
// system does when a second program has the file is what they check.
#pragma once

#include "platform/files.h"
#include "platform/win32/wide.h"

#include <stdexcept>
#include <string>

#include <windows.h>

// file_holder.exe (beside the test program) holding File open as Mode says
// (read, write, delete or exclusive: see file_holder.cpp) while this lives.
class THeldFile {
public:
  THeldFile(const std::string& Mode, const std::string& File) {
    SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
    HANDLE Write = nullptr;
    if (!CreatePipe(&Read, &Write, &Inherit, 0))
      throw std::runtime_error("no pipe for file_holder.exe");
    SetHandleInformation(Read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW Start{};
    Start.cb = sizeof Start;
    Start.dwFlags = STARTF_USESTDHANDLES;
    Start.hStdOutput = Write;
    Start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    Start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // Built up piece by piece: GCC 12 warns falsely of an overlap in "\"" + ....
    std::string Line = "\"";
    Line += ProgramFolder();
    Line += "file_holder.exe\" ";
    Line += Mode;
    Line += " \"";
    Line += File;
    Line += '"';
    std::wstring Command = Wide(Line);
    const bool Started = CreateProcessW(nullptr, Command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &Start, &Process);
    CloseHandle(Write);
    if (!Started)
      throw std::runtime_error("cannot start file_holder.exe: " + SystemText(GetLastError()));
    // Its one line: once it is there, the file is held (or could not be).
    char C = 0;
    DWORD Got = 0;
    while (ReadFile(Read, &C, 1, &Got, nullptr) && Got == 1 && C != '\n')
      if (C != '\r')
        Said += C;
  }
  ~THeldFile() {
    if (Process.hProcess) {
      TerminateProcess(Process.hProcess, 0);
      WaitForSingleObject(Process.hProcess, 10 * 1000);
      CloseHandle(Process.hProcess);
      CloseHandle(Process.hThread);
    }
    CloseHandle(Read);
  }
  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;

  // What the holder said: "held", or "error <code>".
  std::string Said;

private:
  HANDLE Read = nullptr;
  PROCESS_INFORMATION Process{};
};
