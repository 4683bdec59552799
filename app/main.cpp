// Program entry. Until the command-line shell exists it prints the version text.
#include <cstdio>

#include "app/program_version.h"
#include "storage/storage_services.h"

int main() {
  InstallStorageServices();
  std::printf("%s\n", ProgramVersionText());
  return 0;
}
