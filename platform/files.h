// Files: the program's own folder, existence tests and the system's reasons.
// Data files are named the Windows way ("Data\Tree.bmp"); the names stay as
// written everywhere and are mapped to the file system only here.
#pragma once

#include <string>

// The folder of the running executable, with its trailing '/'.
std::string ProgramFolder();

// Makes ProgramFolder() answer Folder instead (a driver running the game from
// elsewhere); an empty Folder goes back to the executable's folder.
void SetProgramFolder(const std::string& Folder);

// Name as the file system spells it: every '\' becomes '/'.
std::string SystemPath(const std::string& Name);

// True when a regular file (not a folder) exists at Name (after SystemPath).
bool FileExists(const std::string& Name);

// Name made absolute against the current working directory (after SystemPath).
std::string ExpandFileName(const std::string& Name);

// The system's reason text for errno value ErrorNumber.
std::string SystemErrorText(int ErrorNumber);
