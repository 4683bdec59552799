/*
 * Remembers the head host's script count at construction and, at destruction, unloads and disposes
 * the entries beyond that count from the back of the list, before the name table goes.
 */
#include "script/compiler/loaded_scripts_auto_unloader.h"

#include <limits>

#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/name_table.h"
#include "script/parser.h"

// Without a head host the count is INT32_MAX, so the destructor's loop removes nothing even if a
// host has appeared since.
LoadedScriptsAutoUnloader::LoadedScriptsAutoUnloader()
    : mEntryCount(HeadHost() ? std::int32_t(HeadHost()->mScripts.size()) : std::numeric_limits<std::int32_t>::max()),
      mTable(new CNameTable(gNameTable, "LoadedScriptsAutoUnloader")) {
  mScope.emplace(mTable);
}

LoadedScriptsAutoUnloader::~LoadedScriptsAutoUnloader() {
  if (NativeHelperScript* head = HeadHost()) {
    while (std::int32_t(head->mScripts.size()) > mEntryCount) {
      CNativeScript* last = head->mScripts.back();
      if (last->mLoaded) last->Unload();
      if (head->mScripts.empty() || head->mScripts.back() != last) continue;  // its Unload removed it
      head->mScripts.pop_back();
      last->Dispose();
    }
  }
  mScope.reset();
  mTable->DisposeAll();
}
