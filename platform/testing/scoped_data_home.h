// ScopedDataHome: an empty folder of its own as XDG_DATA_HOME for the life of the object (a
// test's SetUp to its TearDown); the former value comes back and the folder is removed after.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/testing/scoped_variable.h"

class ScopedDataHome {
 public:
  explicit ScopedDataHome(const std::string& stem)
      : folder(std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(getpid()))),
        mVariable("XDG_DATA_HOME", Emptied(folder)) {}
  ~ScopedDataHome() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

  const std::filesystem::path folder;

 private:
  static std::string Emptied(const std::filesystem::path& at) {
    std::filesystem::remove_all(at);
    std::filesystem::create_directories(at);
    return at.string();
  }
  ScopedVariable mVariable;
};
