// Installs the storage layer's services into the foundation's hooks (known file
// extensions, temporary files, progress messages) and finds the program's own file: the
// foundation cannot link the storage layer, so the program calls this once at start-up.
#pragma once

void InstallStorageServices();
