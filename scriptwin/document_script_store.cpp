/*
 * Copies the script host's own entries into the open document's resource file and triggers loading
 * them from there. Code entries and window definitions are numbered separately, each from 0
 * without gaps. After all entries are stored, the two counts mark where leftovers from a longer
 * list begin, and these are removed. Loading is skipped once the head host holds entries, so it
 * does not add them twice.
 */
#include "scriptwin/document_script_store.h"

#include <string>

#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/compiler/stored_script.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

constexpr FourCharCode kScriptResourceType = MakeFourCharCode("scpt");
constexpr FourCharCode kFormResourceType = MakeFourCharCode("form");

bool Store(CXDataFile& file, FourCharCode type, std::int16_t id, const StoredScript& entry) {
  const std::string bytes = WriteStoredScript(entry);
  Handle data = nullptr;
  if (PtrToHand(bytes.data(), &data, std::int32_t(bytes.size())) != noErr) return false;
  return file.AddResource(type, id, data) == noErr;
}

// Removes the resources of the type from id on, up to the first that is missing.
void RemoveFrom(CXDataFile& file, FourCharCode type, std::int16_t id) {
  while (id < INT16_MAX && file.GetResourceData(type, id)) file.RemoveResource(type, id++);
}

// The length comes from the handle, so null bytes in the definition are kept. An entry without a
// definition gives an empty string and is still stored.
std::string DefinitionBytes(const CNativeScript& form) {
  if (!form.mDefinition) return {};
  return std::string(*form.mDefinition, std::size_t(GetHandleSize(form.mDefinition)));
}

}  // namespace

bool WriteScriptsToDocument(NativeHelperScript& host) {
  CXDataFile* file = CurrentDocumentFile;
  if (!file || !file->IsOpenWithResources()) return false;
  std::int16_t scripts = 0, forms = 0;
  for (const CNativeScript* entry : host.mScripts) {
    // Skipped entries use up no id; a gap would end a reading that stops at the first missing
    // resource.
    if (entry->mExternal) continue;
    const std::string name = PStrToString(entry->mName);
    const bool stored = entry->IsCode()
                            ? Store(*file, kScriptResourceType, scripts++,
                                    StoredScript{name, std::uint16_t(entry->mLoaded ? 1 : 0), entry->mSource})
                            : Store(*file, kFormResourceType, forms++, StoredScript{name, 1, DefinitionBytes(*entry)});
    // Leaving here skips the removal below, so older resources with higher ids remain.
    if (!stored) return false;
  }
  RemoveFrom(*file, kScriptResourceType, scripts);
  RemoveFrom(*file, kFormResourceType, forms);
  return true;
}

void EnsureDocumentScriptsLoaded() {
  NativeHelperScript* head = HeadHost();
  if (!head || !CurrentDocumentFile || !head->mScripts.empty()) return;
  LoadDocumentScripts(nullptr);
}
