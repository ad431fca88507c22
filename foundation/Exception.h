// The base of the program's own exceptions, with the message text that callers show or log.
#pragma once
#include <stdexcept>
#include <string>

namespace foundation {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// The silent abort: ends the current operation and carries no message; whoever catches it at
// the top of an event shows nothing.
class EAbort : public Exception {
 public:
  EAbort() : Exception("") {}
};

}  // namespace foundation
