// The platform's errors. Every error the platform raises derives from
// Exception, whose message is what the error box shows; the event dispatch
// is the one place that catches them.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

// Base of every platform error: a message and nothing else.
class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
  std::string Message() const { return what(); }
};

// A file could not be opened ("Cannot open file "<full path>". <system
// reason>") or created ("Cannot create file ...", the same way).
class EFOpenError : public Exception {
public:
  using Exception::Exception;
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
