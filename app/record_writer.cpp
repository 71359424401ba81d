// SPDX-License-Identifier: Zlib
#include "app/recording.h"

#include "app/replay_script.h"
#include "platform/files.h"

#include <cerrno>
#include <charconv>

#include <unistd.h>

namespace {

// Half a second between writes: with a tick every 33 ms, nothing waits
// longer than about that to be written, and a second of play costs two
// writes.
constexpr std::int64_t FlushEveryMs = 500;

} // namespace

TRecordWriter::TRecordWriter(int Fd, std::int64_t (*ClockMs)())
    : Fd(Fd), ClockMs(ClockMs), FlushedAt(ClockMs()) {
  // Room for a flush's worth of lines, so that a frame allocates nothing.
  Pending.reserve(4096);
}

TRecordWriter::~TRecordWriter() {
  Flush();
  if (Fd >= 0)
    ::close(Fd);
}

void TRecordWriter::Text(std::string_view Lines) {
  EndRun();
  Pending += Lines;
}

void TRecordWriter::Tick() {
  if (Run != TickRun) {
    EndRun();
    Run = TickRun;
  }
  ++RunLength;
  FlushWhenDue();
}

void TRecordWriter::Paint() {
  if (Run != PaintRun) {
    EndRun();
    Run = PaintRun;
  }
  ++RunLength;
  FlushWhenDue();
}

void TRecordWriter::Press(TMouseButton Button, int X, int Y, const TPressKeys& Keys) {
  EndRun();
  AppendPressLine(Pending, Button, X, Y, Keys);
  Pending += '\n';
  FlushWhenDue();
}

void TRecordWriter::Close() {
  EndRun();
  Pending += "close\n";
  Flush();
}

void TRecordWriter::EndRun() {
  if (Run == NoRun)
    return;
  Pending += Run == TickRun ? "tick " : "paint ";
  char Number[24];
  Pending.append(Number, std::to_chars(Number, Number + sizeof Number, RunLength).ptr);
  Pending += '\n';
  Run = NoRun;
  RunLength = 0;
}

void TRecordWriter::FlushWhenDue() {
  if (ClockMs() - FlushedAt >= FlushEveryMs)
    Flush();
}

bool TRecordWriter::Flush() {
  EndRun();
  FlushedAt = ClockMs();
  if (Err != 0) {
    Pending.clear();
    return false;
  }
  if (!Pending.empty() && !WriteFully(Fd, Pending))
    Err = errno != 0 ? errno : EIO;
  Pending.clear();
  return Err == 0;
}
