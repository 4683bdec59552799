#include "script/builtins/script_handles.h"

#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/tsv_table.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/data/handle_families_table.h"
#include "script/parser.h"

using script_builtins_data::kHandleFamiliesTable;

namespace {

constexpr ScriptErrorCode kErrObjectNotFound = 42;
constexpr std::size_t kFamilyCount = 7;

struct Entry {
  ScriptHandle handle;
  ScriptHandleOwner owner;
  std::unique_ptr<MScriptHandleObject> object;
};

// One registry per family, in insertion order. Never destroyed: objects left at exit may
// reach other subsystems' statics from their destructors, which may be gone by then.
std::vector<Entry>* const sRegistries = new std::vector<Entry>[kFamilyCount];
// Handles count up from 1 under a family tag in the top byte: never 0, never reused.
std::uint64_t sNextSerial = 1;

const ProcessStateReset kResetHandles([] {
  // Taken out first: a destructor may look its own handle up or free others.
  for (std::size_t family = 0; family < kFamilyCount; ++family) {
    std::vector<Entry> released;
    released.swap(sRegistries[family]);
  }
  sNextSerial = 1;
});

std::vector<Entry>& Registry(ScriptHandleFamily family) { return sRegistries[static_cast<std::size_t>(family)]; }

Entry* FindEntry(ScriptHandleFamily family, ScriptHandle handle) {
  for (Entry& entry : Registry(family))
    if (entry.handle == handle) return &entry;
  return nullptr;
}

// The table's text for family with {script} and {count} filled in; empty for "-".
std::string FamilyMessage(ScriptHandleFamily family, const char* column, std::string_view script, std::size_t count) {
  std::string text = kHandleFamiliesTable.Cell(static_cast<std::size_t>(family),
                                               kHandleFamiliesTable.Column(column));
  if (text == "-") return {};
  auto fill = [&text](std::string_view key, std::string_view value) {
    const std::size_t at = text.find(key);
    if (at != std::string::npos) text.replace(at, key.size(), value);
  };
  fill("{script}", script);
  fill("{count}", std::to_string(count));
  return text;
}

}  // namespace

ScriptHandle AddScriptHandle(ScriptHandleFamily family, ScriptHandleOwner owner,
                             std::unique_ptr<MScriptHandleObject> object) {
  const ScriptHandle handle = (std::uint64_t(static_cast<std::uint8_t>(family) + 1) << 56) | sNextSerial++;
  Registry(family).push_back({handle, owner, std::move(object)});
  return handle;
}

MScriptHandleObject* FindScriptHandle(ScriptHandleFamily family, ScriptHandle handle) {
  Entry* entry = FindEntry(family, handle);
  return entry ? entry->object.get() : nullptr;
}

std::unique_ptr<MScriptHandleObject> RemoveScriptHandle(ScriptHandleFamily family, ScriptHandle handle) {
  auto& registry = Registry(family);
  for (auto it = registry.begin(); it != registry.end(); ++it) {
    if (it->handle != handle) continue;
    std::unique_ptr<MScriptHandleObject> object = std::move(it->object);
    registry.erase(it);
    return object;
  }
  return nullptr;
}

std::size_t ScriptHandleCount(ScriptHandleFamily family) { return Registry(family).size(); }

ScriptHandleOwner ScriptHandleOwnerOf(ScriptHandleFamily family, ScriptHandle handle) {
  Entry* entry = FindEntry(family, handle);
  return entry ? entry->owner : nullptr;
}

void ReportObjectNotFound(CParser* parser) { ReportError(parser, kErrObjectNotFound); }

void ReportLeakedHandles(ScriptHandleOwner owner, std::string_view scriptName) {
  for (std::size_t f = 0; f < kFamilyCount; ++f) {
    const auto family = static_cast<ScriptHandleFamily>(f);
    std::vector<std::unique_ptr<MScriptHandleObject>> freed;
    auto& registry = Registry(family);
    for (auto it = registry.begin(); it != registry.end();) {
      if (it->owner != owner) {
        ++it;
      } else if (it->object->Busy()) {
        // It stays until its transfer ends; with no owner, its completion calls nothing.
        const std::string busy = FamilyMessage(family, "busy_message", scriptName, 0);
        if (!busy.empty()) LogMessage("%s", busy.c_str());
        it->owner = nullptr;
        ++it;
      } else {
        freed.push_back(std::move(it->object));
        it = registry.erase(it);
      }
    }
    const std::size_t count = freed.size();
    // Objects are destroyed outside the walk: a destructor may touch other registries.
    freed.clear();
    if (count == 0) continue;
    const std::string line = FamilyMessage(family, "leak_message", scriptName, count);
    if (!line.empty()) LogMessage("%s", line.c_str());
  }
}
