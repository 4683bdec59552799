// ScopedDataHome: an empty folder of its own as XDG_DATA_HOME for the life of the object (a
// test's SetUp to its TearDown); the former value comes back and the folder is removed after.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class ScopedDataHome {
 public:
  explicit ScopedDataHome(const std::string& stem)
      : folder(std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(getpid()))) {
    if (const char* old = std::getenv("XDG_DATA_HOME")) mFormer = old;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  ~ScopedDataHome() {
    if (mFormer) setenv("XDG_DATA_HOME", mFormer->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

  const std::filesystem::path folder;

 private:
  std::optional<std::string> mFormer;
};
