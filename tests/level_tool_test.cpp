// Runs the tilewalk-level program and checks what it prints and returns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string Program = std::string(TILEWALK_OUT) + "/tilewalk-level";

class TempFolder {
public:
  TempFolder() {
    std::string Pattern =
        (std::filesystem::temp_directory_path() / "tilewalk-tool-XXXXXX").string();
    if (::mkdtemp(Pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    Path = Pattern;
  }
  ~TempFolder() {
    std::error_code Ec;
    std::filesystem::remove_all(Path, Ec);
  }
  std::string Write(const std::string& Name, const std::string& Text) const {
    std::string P = Path + "/" + Name;
    std::ofstream(P, std::ios::binary) << Text;
    return P;
  }
  std::string Path;
};

std::string ReadAll(const std::string& File) {
  std::ifstream In(File, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs the program with Args (each quoted for the shell) from Dir.
TRun RunTool(const TempFolder& Dir, const std::vector<std::string>& Args) {
  std::string Command = "'" + Program + "'";
  for (const std::string& A : Args)
    Command += " '" + A + "'";
  Command += " >'" + Dir.Path + "/stdout' 2>'" + Dir.Path + "/stderr'";
  int Raw = std::system(Command.c_str());
  TRun Run;
  Run.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
  Run.Out = ReadAll(Dir.Path + "/stdout");
  Run.Err = ReadAll(Dir.Path + "/stderr");
  return Run;
}

struct TToolCase {
  const char* Name;
  std::string Level; // written to level.map; the first argument names it
  std::vector<std::string> Args;
  int Status;
  std::string Out;
  std::string Err;
};

const TToolCase ToolCases[] = {
    {"a good level, shown row by row",
     "3\n2\n\n1 2 3 4 5 6\n7 8 9 10 11 65535\n",
     {"level.map"},
     0,
     "columns 3\nrows 2\npictures\n1 3 5\n2 4 6\nblocks\n7 9 11\n8 10 -1\n",
     ""},
    {"a bad value: the record so far, then the error",
     "2\n2\n\n1 2 3 oops\n",
     {"level.map"},
     1,
     "columns 2\nrows 2\npictures\n1 3\n2 -1\nblocks\n0 0\n0 0\n",
     "error 106: Invalid numeric input\n"},
    {"a bad count: nothing sized",
     "1.0\n2\n\n",
     {"level.map"},
     1,
     "",
     "error 106: Invalid numeric input\n"},
    {"a missing file", "", {"missing.map"}, 1, "", "error 2: File not found\n"},
    {"a missing folder", "", {"nowhere/level.map"}, 1, "", "error 3: Invalid filename\n"},
    {"a negative count", "-4\n8\n\n", {"level.map"}, 1, "", "error: Range check error\n"},
    {"too many columns",
     "257\n8\n\n",
     {"level.map"},
     1,
     "",
     "error 106: Level size out of range: 257 columns (1 to 256 allowed)\n"},
    {"no argument", "", {}, 2, "", "usage: tilewalk-level FILE\n"},
    {"two arguments", "", {"level.map", "level.map"}, 2, "", "usage: tilewalk-level FILE\n"},
    {"help", "", {"--help"}, 2, "", "usage: tilewalk-level FILE\n"},
};

TEST(LevelTool, OutputAndStatus) {
  ASSERT_TRUE(std::filesystem::exists(Program)) << Program;
  for (const TToolCase& Case : ToolCases) {
    TempFolder Dir;
    Dir.Write("level.map", Case.Level);
    std::vector<std::string> Args;
    for (const std::string& A : Case.Args)
      Args.push_back(Dir.Path + "/" + A);
    if (!Case.Args.empty() && Case.Args[0][0] == '-')
      Args = Case.Args;
    TRun Run = RunTool(Dir, Args);
    EXPECT_EQ(Run.Status, Case.Status) << Case.Name;
    EXPECT_EQ(Run.Out, Case.Out) << Case.Name;
    EXPECT_EQ(Run.Err, Case.Err) << Case.Name;
  }
}

} // namespace
