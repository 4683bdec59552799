// LoadedScriptsAutoUnloader: the scope guard of a custom report run. While it lives, the
// language's global table gNameTable is a fresh table of its own (below the one it
// replaced), so the handlers exported by scripts loaded into the head host during the run
// land there; when it ends, those scripts are unloaded (the last loaded first) and removed,
// and the table goes with its exports. Scripts loaded before it keep their entries.
#pragma once

#include <cstdint>
#include <optional>

#include "script/name_table_scope.h"

class CNameTable;

// A stack object on the main thread; guards nest and end in the reverse order of their
// making. The destructor also runs when the run ends by an exception.
class LoadedScriptsAutoUnloader {
 public:
  LoadedScriptsAutoUnloader();
  ~LoadedScriptsAutoUnloader();
  LoadedScriptsAutoUnloader(const LoadedScriptsAutoUnloader&) = delete;
  LoadedScriptsAutoUnloader& operator=(const LoadedScriptsAutoUnloader&) = delete;

 private:
  std::int32_t mEntryCount;       // the head host's entries at the start; INT32_MAX without one
  CNameTable* mTable;             // owned: "LoadedScriptsAutoUnloader"
  std::optional<StNameTableScope> mScope;  // mTable current until the scripts are unloaded
};
