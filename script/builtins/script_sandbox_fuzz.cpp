// Paths come from scripts: whatever bytes follow a folder, a path the sandbox allows must
// resolve strictly inside an allowed folder, through no parent step and with no refused
// extension. The first byte picks the folder the rest is appended to.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/app_flags.h"
#include "script/builtins/script_sandbox.h"
#include "storage/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Folders {
  std::string root, safe, outside, data, temp;
};

// A private tree: data and temporary folders, one safe folder holding links to outside.
const Folders& Tree() {
  static const Folders folders = [] {
    char pattern[] = "/tmp/bv_sandbox_fuzz_XXXXXX";
    Folders f;
    f.root = fs::canonical(::mkdtemp(pattern)).string();
    ::setenv("XDG_DATA_HOME", (f.root + "/xdg").c_str(), 1);
    ::setenv("TMPDIR", (f.root + "/tmp").c_str(), 1);
    f.safe = f.root + "/safe";
    f.outside = f.root + "/outside";
    for (const std::string& folder : {f.root + "/xdg", f.root + "/tmp", f.safe + "/sub", f.outside})
      fs::create_directories(folder);
    fs::create_directory_symlink(f.outside, f.safe + "/out");
    fs::create_directory_symlink(f.safe + "/sub", f.safe + "/in");
    f.data = ProgramDataFolder();
    f.temp = PrivateTempFolder();
    SafePathList() = f.safe;
    return f;
  }();
  static const bool cleanUp = std::atexit([] {
    std::error_code ignored;
    fs::remove_all(Tree().root, ignored);
  }) == 0;
  (void)cleanUp;
  return folders;
}

bool StrictlyInside(const std::string& path, std::string folder) {
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Folders& f = Tree();
  if (size == 0) return 0;
  const std::string bases[] = {f.safe, f.outside, f.data, f.root, ""};
  std::string path = bases[data[0] % 5] + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  if (path.find('\0') != std::string::npos) return 0;
  SafePathList() = f.safe;
  std::string resolved;
  if (!IsScriptPathAllowed(path, &resolved)) return 0;
  const bool inside = (StrictlyInside(resolved, f.safe) || StrictlyInside(resolved, f.data) ||
                       StrictlyInside(resolved, f.temp)) &&
                      !StrictlyInside(resolved, f.outside) && !StrictlyInside(resolved, ExternalsFolder());
  if (!inside || resolved.find("/../") != std::string::npos || HasRefusedExtension(resolved)) {
    std::fprintf(stderr, "allowed %s as %s\n", path.c_str(), resolved.c_str());
    std::abort();
  }
  return 0;
}
