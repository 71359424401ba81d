// SPDX-License-Identifier: Zlib
// Recordings of real play (docs/replay.md, "Recording a session"): every
// event the main form receives, written as it comes in the replay script
// language, so that tilewalk-replay, or tilewalk --play in the real window,
// shows the same frames in the same order.
#pragma once

#include "app/replay_script.h"
#include "platform/forms.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// ---- The header (recording_header.cpp) -----------------------------------------
// A recording opens with comment lines that name the program and the level:
//   # recorded by tilewalk VERSION
//   # level "FULL PATH"
//   # level sha256 HEX          (HEX is "unknown" when the level was no
//                                regular file that could be read)

// What a recording's header says; empty fields for lines it lacks.
struct TRecordingHeader {
  std::string Version;
  std::string LevelSha256;
};

// The header lines of a recording of LevelFile by this program.
std::string RecordingHeader(const std::string& LevelFile);
// Reads Line into H when it is one of the header's lines.
void ReadHeaderLine(std::string_view Line, TRecordingHeader& H);
// The SHA-256 of the regular file Path as 64 hex digits; "unknown" when it is
// no regular file, cannot be read, or passes 64 MiB.
std::string FileSha256(const std::string& Path);

// ---- Writing (record_writer.cpp) -------------------------------------------------

// Writes a recording into an open file as the events come: ticks and
// repaints in runs ("tick 30"), each press and the close on a line of its
// own. What has come is written out whole lines at a time, at least every
// half second by ClockMs and at every close, so a program killed loses at
// most the last half second.
class TRecordWriter {
public:
  // Takes over Fd (closed by the writer); ClockMs reads a steady clock in ms.
  TRecordWriter(int Fd, std::int64_t (*ClockMs)());
  ~TRecordWriter();
  TRecordWriter(const TRecordWriter&) = delete;
  TRecordWriter& operator=(const TRecordWriter&) = delete;

  // Lines written as they are (the header), ending in a line end.
  void Text(std::string_view Lines);
  void Tick();
  void Paint();
  void Press(TMouseButton Button, int X, int Y, const TPressKeys& Keys);
  // The close request: it and everything before it are written out.
  void Close();
  // Writes out everything that has come; false once a write has failed.
  bool Flush();
  // The errno of the write that failed, or 0.
  int Error() const { return Err; }

private:
  // Puts the run of ticks or paints under way into the pending text.
  void EndRun();
  // Flushes when the last flush is half a second old.
  void FlushWhenDue();

  int Fd;
  std::int64_t (*ClockMs)();
  std::int64_t FlushedAt;
  std::string Pending; // whole lines not yet written
  enum { NoRun, TickRun, PaintRun } Run = NoRun;
  std::int64_t RunLength = 0;
  int Err = 0;
};

// ---- Recording the main form (recorder.cpp) --------------------------------------

// Creates File and writes the header of a recording of LevelFile into it;
// false, with the reason in Why, when the file cannot be created or written.
bool StartRecording(const std::string& File, const std::string& LevelFile, std::string& Why);
// Makes F's handlers (its first timer's, the frame clock, and OnPaint,
// OnMouseDown, OnClose) record each
// event they are given before they handle it; the window's first paint,
// which every replay starts with, is not written. After CreateForm.
void RecordEvents(TForm& F);
// Writes out what has come so far (the page's download takes the file as
// it stands).
void FlushRecording();
// Writes what is left and closes the file. False when some write failed
// (said on standard error when it happened).
bool FinishRecording();

// ---- Playing (player.cpp) --------------------------------------------------------

// Reads and checks the recording File (at most 16 MiB, every line well formed
// for a Width x Height window), and says on standard error, as a warning,
// when its header names another program version or another level than
// LevelFile. False, with the reason in Why, when it cannot be played.
bool LoadPlayback(const std::string& File, const std::string& LevelFile, int Width, int Height,
                  std::string& Why);
// Checks every line of a recording's Text as LoadPlayback does, and reads its
// header into Header; false, with "line N: WHAT" in Why, at the first line
// that is too long or malformed.
bool CheckRecording(std::string_view Text, int Width, int Height, TRecordingHeader& Header,
                    std::string& Why);
// Makes F play the loaded recording: each tick of its first timer (33 ms)
// runs the recording up to and including its next frame (its presses then
// its tick or repaint), and writes that frame's line to Lines at once, as
// tilewalk-replay prints it (the first paint's too). The window's own presses are ignored, and its
// own repaints show the last frame again without running one. The recording's end, or its close,
// closes F. Shots are not taken. After CreateForm.
void PlayOnForm(TForm& F, std::FILE* Lines);
