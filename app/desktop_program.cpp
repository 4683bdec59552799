#include "app/desktop_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

std::string DesktopProgramPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path() / kDesktopProgramName).string();
}

void StartDesktopProgram(const std::vector<std::string>& arguments) {
  const std::string path = DesktopProgramPath();
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(path.c_str(), argv.data());
  std::fprintf(stderr,
               "brantovale: the windowed program %s cannot run (%s); the command-line shell runs (help lists its "
               "commands)\n",
               path.c_str(), std::strerror(errno));
}
