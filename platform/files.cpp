#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOverride;

} // namespace

std::string ProgramFolder() {
  if (!FolderOverride.empty())
    return FolderOverride;
  std::error_code Ec;
  std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", Ec);
  if (Ec)
    return "./";
  return Exe.parent_path().string() + "/";
}

void SetProgramFolder(const std::string& Folder) {
  FolderOverride = Folder;
  if (!FolderOverride.empty() && FolderOverride.back() != '/')
    FolderOverride += '/';
}

std::string SystemPath(const std::string& Name) {
  std::string P = Name;
  std::replace(P.begin(), P.end(), '\\', '/');
  return P;
}

bool FileExists(const std::string& Name) {
  struct stat St {};
  return ::stat(SystemPath(Name).c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

std::string ExpandFileName(const std::string& Name) {
  std::string P = SystemPath(Name);
  if (!P.empty() && P.front() == '/')
    return P;
  std::error_code Ec;
  std::filesystem::path Cwd = std::filesystem::current_path(Ec);
  if (Ec)
    return P;
  return (Cwd / P).lexically_normal().string();
}

std::string SystemErrorText(int ErrorNumber) {
  char Buf[256];
  // The GNU strerror_r may return a static string instead of filling Buf.
  const char* Text = strerror_r(ErrorNumber, Buf, sizeof Buf);
  return Text;
}
