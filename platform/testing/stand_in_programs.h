// CStandInPrograms: stand-ins for the outside programs the program starts (xdg-open, a
// support client): while one lives its folder comes first on PATH, and each program named
// there only notes how it was started, one line each ("name argument..."), where the real
// one would open a viewer, a browser or a file manager on the tester's desktop.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

class CStandInPrograms {
 public:
  CStandInPrograms(const std::string& folder, const std::vector<std::string>& names) : mFolder(folder) {
    std::filesystem::create_directories(folder);
    for (const std::string& name : names) {
      const std::string path = folder + "/" + name;
      std::ofstream(path) << "#!/bin/sh\necho \"" << name << " $*\" >> \"" << folder << "/starts\"\n";
      std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    }
    const char* path = std::getenv("PATH");
    mPath = path ? path : "";
    setenv("PATH", (folder + ":" + mPath).c_str(), 1);
  }
  ~CStandInPrograms() { setenv("PATH", mPath.c_str(), 1); }
  CStandInPrograms(const CStandInPrograms&) = delete;
  CStandInPrograms& operator=(const CStandInPrograms&) = delete;

  // The starts noted, once there are count of them or waitMs of real time have passed (a
  // started program runs beside the program, not in its turn).
  std::vector<std::string> Starts(std::size_t count = 1, std::uint32_t waitMs = 5000) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::vector<std::string> lines;
    for (;;) {
      lines.clear();
      std::ifstream in(mFolder + "/starts");
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= count || std::chrono::steady_clock::now() >= end) return lines;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  std::string mFolder;
  std::string mPath;  // PATH before
};
