// SPDX-License-Identifier: Zlib
// The platform's errors. Every error the platform raises derives from
// Exception, whose message is what the error box shows; the event dispatch
// is the one place that catches them. An error raised while a file is read
// carries that file's name with it (ReadingFile), for the line the
// application writes to standard error beside the box.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

// Base of every platform error: a message, and the file being read when it
// arose.
class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
  std::string Message() const { return what(); }
  // The file being read when the error arose, as the program named it, when
  // the message does not name it already; empty otherwise.
  std::string FileName;
  // True when the message itself names the file (EFOpenError).
  bool NamesFile = false;
  // Words that follow the message on the standard error line only (the
  // system's reason for an I/O error whose message is its number alone);
  // the error box shows the message without them.
  std::string Detail;
};

// Runs Read, which reads the file Name. An Exception it raises passes on
// unchanged (the very object), with Name as its FileName unless the message
// or an inner read named a file already.
template <class F>
void ReadingFile(const std::string& Name, F&& Read) {
  try {
    Read();
  } catch (Exception& E) {
    if (!E.NamesFile && E.FileName.empty())
      E.FileName = Name;
    throw;
  }
}

// A file could not be opened ("Cannot open file "<full path>". <system
// reason>") or created ("Cannot create file ...", the same way). Reason is
// the reason alone, for a tool that words its own message.
class EFOpenError : public Exception {
public:
  explicit EFOpenError(const std::string& Message, const std::string& Reason = {})
      : Exception(Message), Reason(Reason) {
    NamesFile = true;
  }
  std::string Reason;
};

// A file that is no picture we can read: "Bitmap image is not valid".
class EInvalidGraphic : public Exception {
public:
  EInvalidGraphic() : Exception("Bitmap image is not valid") {}
};

// A file that ends before a part it must hold: "Stream read error".
class EReadError : public Exception {
public:
  EReadError() : Exception("Stream read error") {}
};

// An image larger than we are willing to allocate: "Out of system resources".
class EOutOfResources : public Exception {
public:
  EOutOfResources() : Exception("Out of system resources") {}
};

// Runs Allocate and gives what it gives; an allocation the system refuses on
// the way (std::bad_alloc) raises EOutOfResources instead, so that no file
// can end the program with an uncaught exception. Wraps every allocation
// whose size a file decides.
template <typename F>
decltype(auto) OutOfResourcesOnFailure(F&& Allocate) {
  try {
    return Allocate();
  } catch (const std::bad_alloc&) {
    throw EOutOfResources();
  }
}

// A text-file input/output failure, with its error number.
class EInOutError : public Exception {
public:
  EInOutError(int ErrorCode, const std::string& Message)
      : Exception(Message), ErrorCode(ErrorCode) {}
  int ErrorCode;
};

// A value outside the range its use allows: "Range check error".
class ERangeError : public Exception {
public:
  ERangeError() : Exception("Range check error") {}
};
