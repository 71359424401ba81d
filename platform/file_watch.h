// SPDX-License-Identifier: Zlib
// Watching one file for being saved anew, however the saving program writes
// it: in place (truncated, then written), as a new file renamed over the old
// one (Tiled, most editors), or removed and created again. The file's folder
// is watched, not the file, so a file replaced by another is still followed.
// inotify on Linux (linux/file_watch.cpp); on Windows the file's size and
// time, compared at every look (win32/file_watch_win32.cpp). The web build
// has none.
#pragma once

#include <memory>
#include <string>

class TFileWatch {
public:
  // Starts watching Path (taken as it is spelt; a relative name against the
  // working folder as it is now). A folder that cannot be watched gives a
  // watch that never reports a save.
  explicit TFileWatch(const std::string& Path);
  ~TFileWatch();
  TFileWatch(const TFileWatch&) = delete;
  TFileWatch& operator=(const TFileWatch&) = delete;

  // Looks for changes since the last look, without waiting. True once the
  // file has changed and then stayed as it was from one look to the next, so
  // that a save written in several steps is taken once it is whole: called
  // every 100 ms, a save is reported 100 to 200 ms after its last write.
  bool Saved();

  // False when the system refused to watch the folder.
  bool Watching() const;

  struct TState; // what the system's watch keeps

private:
  std::unique_ptr<TState> State;
  bool Changing = false; // a change was seen at the last look
};
