// ScopedVariable: an environment variable set for the life of the object; its former value
// (or its absence) comes back after, so a test leaves the process's environment as it found it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::string& value) : mName(std::move(name)) {
    if (const char* old = std::getenv(mName.c_str())) mFormer = old;
    setenv(mName.c_str(), value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (mFormer) setenv(mName.c_str(), mFormer->c_str(), 1);
    else unsetenv(mName.c_str());
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string mName;
  std::optional<std::string> mFormer;
};
