#include "foundation/exceptions.h"

Exception::Exception(std::int32_t code, const char* message) : mCode(code), mMessage(message ? message : "") {}

Exception::Exception(const std::string& message) : mMessage(message) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept { return mMessage.c_str(); }

LoadFaultException::LoadFaultException() : Exception(0, "load fault") {}

DieException::~DieException() = default;

const char* DieException::what() const noexcept { return mMessage; }

ShutdownException::ShutdownException(const char* message) {
  if (message) mMessage = message;
}

ShutdownException::~ShutdownException() = default;

const char* ShutdownException::what() const noexcept { return mMessage ? mMessage->c_str() : nullptr; }
