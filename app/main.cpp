// Program entry. Until the command-line shell exists it prints the version text.
#include <cstdio>

#include "app/program_version.h"
#include "records/schema_tables.h"
#include "selection/selection_engine.h"
#include "storage/storage_services.h"

int main() {
  InstallStorageServices();
  InstallCurrentSchema();
  InstallSelectionEngine();
  std::printf("%s\n", ProgramVersionText());
  return 0;
}
