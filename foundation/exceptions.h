// The four exceptions with which an operation gives up: Exception (a code and a message),
// LoadFaultException (a list row that cannot be read), DieException (a write path that
// cannot go on) and ShutdownException (the server has closed the connection).
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

// A failure with a code (0 when none was given) and a message that the exception owns.
// Handlers of single operations catch it and show or log "%s (%d)" with the message and code.
class Exception : public std::exception {
 public:
  // A null message gives an empty one.
  Exception(std::int32_t code, const char* message);
  explicit Exception(const std::string& message);
  Exception(const Exception&) = default;
  ~Exception() override;

  const char* what() const noexcept override;
  std::int32_t Code() const { return mCode; }
  const std::string& Message() const { return mMessage; }

 private:
  std::int32_t mCode = 0;
  std::string mMessage;
};

// A list row that cannot be read: code 0, message "load fault".
class LoadFaultException : public Exception {
 public:
  LoadFaultException();
  LoadFaultException(const LoadFaultException&) = default;
};

// An operation that cannot continue ("ReadWithLock failed to get write lock"). The message
// is a literal that the exception does not own; what() returns it, null when none was given
// (callers show null as an empty message).
class DieException : public std::exception {
 public:
  explicit DieException(const char* message) : mMessage(message) {}
  DieException(const DieException&) = default;
  ~DieException() override;

  const char* what() const noexcept override;

 private:
  const char* mMessage;
};

// The server's disconnect notice, with the text that came with it. The text comes from a
// reply that is gone by the time a handler reads it, so the exception keeps its own copy;
// what() returns null when the thrower gave none.
class ShutdownException : public std::exception {
 public:
  explicit ShutdownException(const char* message);
  ShutdownException(const ShutdownException&) = default;
  ~ShutdownException() override;

  const char* what() const noexcept override;

 private:
  std::optional<std::string> mMessage;
};
