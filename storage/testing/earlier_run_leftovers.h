// Test support for fault sweeps that run one workload many times on a fresh copy of a base
// document: what an earlier run left behind is that run's finding, not the next one's.
#pragma once

#include <filesystem>
#include <string>

#include "storage/temp_folder.h"
#include "storage/working_copy.h"

namespace fault_sweep_test {

// Removes the working copies, recovered documents and session journals an earlier run left
// in `folder` and the private temporary folder. The copy of the base keeps the base's session
// reference, so a journal kept by an earlier run would otherwise replay into the next.
inline void RemoveEarlierRunLeftovers(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  for (const std::string& where : {PrivateTempFolder(), folder}) {
    for (const auto& entry : fs::directory_iterator(where, ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(kWorkingCopyPrefix, 0) == 0 || name.find("RECOVERED") != std::string::npos ||
          entry.path().extension() == ".sess") {
        fs::remove(entry.path(), ignored);
      }
    }
  }
}

}  // namespace fault_sweep_test
