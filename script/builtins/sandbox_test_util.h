// Test support for the script sandbox: a fixture that gives the test a private root with
// the program's data folder (XDG_DATA_HOME), the private temporary folder (TMPDIR), one
// safe folder that is the whole safe-path list, and a folder outside all of them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/app_flags.h"
#include "script/builtins/script_sandbox.h"
#include "script/script_value.h"

namespace sandbox_test {

namespace fs = std::filesystem;

class SandboxFolders {
 public:
  SandboxFolders() {
    static int serial = 0;
    root = fs::temp_directory_path() / ("bv_sandbox_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::create_directories(root / "xdg");
    fs::create_directories(root / "tmp");
    fs::create_directories(root / "safe");
    fs::create_directories(root / "outside");
    root = fs::canonical(root);
    SaveAndSet("XDG_DATA_HOME", (root / "xdg").string(), mOldData);
    SaveAndSet("TMPDIR", (root / "tmp").string(), mOldTmp);
    safe = (root / "safe").string();
    outside = (root / "outside").string();
    data = ProgramDataFolder();
    data.pop_back();
    SafePathList() = safe;
  }
  ~SandboxFolders() {
    Restore("XDG_DATA_HOME", mOldData);
    Restore("TMPDIR", mOldTmp);
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  SandboxFolders(const SandboxFolders&) = delete;
  SandboxFolders& operator=(const SandboxFolders&) = delete;

  fs::path root;
  std::string safe;
  std::string outside;
  std::string data;  // the program's data folder, without its final '/'

 private:
  struct Saved {
    bool had = false;
    std::string value;
  };
  static void SaveAndSet(const char* name, const std::string& value, Saved& saved) {
    const char* old = std::getenv(name);
    saved.had = old != nullptr;
    if (old) saved.value = old;
    ::setenv(name, value.c_str(), 1);
  }
  static void Restore(const char* name, const Saved& saved) {
    if (saved.had) ::setenv(name, saved.value.c_str(), 1);
    else ::unsetenv(name);
  }
  Saved mOldData;
  Saved mOldTmp;
};

// A text argument for a script handler.
inline ScriptValue TextValue(const std::string& text) {
  ScriptValue value;
  value.SetText(text);
  return value;
}

}  // namespace sandbox_test
