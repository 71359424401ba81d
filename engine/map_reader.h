// SPDX-License-Identifier: Zlib
// The level file's reader, apart from where its bytes come from: the number,
// line-end and end-of-file rules of the level format over a source that is
// either an open file read through a fixed buffer or bytes in memory.
// LoadMap (engn.h) is the entry the game uses; this header serves it and the
// tests and fuzzer that feed the reader from memory.
#pragma once

#include "engine/engn.h"
#include "platform/errors.h"
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

// Size of the block a level file is read in; nothing else grows with the file.
constexpr std::size_t LevelBlockSize = 64 * 1024;

// The longest run of non-separator bytes read as one number; longer runs are
// cut and their rest read as the next number.
constexpr std::size_t MaxNumberLength = 32;

// Error number of a malformed number; a column or row count outside 1 to
// MaxMapSide is refused as a bad number too, with its own message.
constexpr int BadNumberError = 106;

// The bytes of a level file, handed to the reader one block at a time. A
// fault raises EInOutError where it is found.
class TLevelText {
public:
  // Reads the open File through Buffer; the caller keeps and closes File.
  TLevelText(TReadFile& File, std::span<std::uint8_t> Buffer);
  // Reads Bytes, handed out Block bytes at a time (small blocks let tests
  // cross every block boundary).
  explicit TLevelText(std::span<const std::uint8_t> Bytes,
                      std::size_t Block = std::numeric_limits<std::size_t>::max());

  // Skips separators and reads one number; 0 when the text ends first. A
  // malformed number raises error 106, its run consumed; a failed read raises
  // EFileError (platform/files.h).
  std::int32_t ReadNumber();
  // Consumes bytes up to and including the next LF, or to the end of the
  // text. A failed read raises EFileError (platform/files.h).
  void SkipLine();

private:
  bool Fill();

  const std::uint8_t* Pos = nullptr;  // next unread byte of the current block
  const std::uint8_t* End = nullptr;  // end of the current block
  bool Ended = false;                 // no further block: end of data, byte 26 or an error
  TReadFile* File = nullptr;          // the file, or none for bytes in memory
  std::span<std::uint8_t> Buffer;     // the file's block buffer
  std::span<const std::uint8_t> Rest; // bytes in memory not yet handed out
  std::size_t Block = 0;              // block size for bytes in memory
};

// Reads a level from T into M: every step of LoadMap between opening and
// closing the file, raising as LoadMap does.
void ReadLevel(TMap& M, TLevelText& T);

// LoadMap over bytes in memory, handed to the reader Block bytes at a time.
void LoadMapFromMemory(TMap& M, std::span<const std::uint8_t> Bytes,
                       std::size_t Block = std::numeric_limits<std::size_t>::max());
