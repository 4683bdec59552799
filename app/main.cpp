// Program entry. Until the command-line shell exists it prints the version text.
#include <cstdio>

#include "app/program_version.h"

int main() {
  std::printf("%s\n", ProgramVersionText());
  return 0;
}
