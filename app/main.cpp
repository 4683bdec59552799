// Program entry. Until the command-line shell exists it prints the version text. The
// selection engine installs itself in every program that links it (selection_engine.cpp).
#include <cstdio>

#include "app/program_version.h"
#include "records/schema_tables.h"
#include "storage/storage_services.h"

int main() {
  InstallStorageServices();
  InstallCurrentSchema();
  std::printf("%s\n", ProgramVersionText());
  return 0;
}
