/*
 * Keeps one process-wide list of resources behind a mutex and answers lookups by a linear scan.
 * Registration and lookup share one matching rule, so a repeated registration overwrites exactly
 * the entry that a lookup with the same key would find. Entries are added or updated in place and
 * never removed, so a handle can be returned after the lock is released.
 */
#include "platform/embedded_resources.h"

#include <memory>
#include <mutex>

#include "platform/thread_annotations.h"

namespace {

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // Folding by hand touches only a to z, so the result does not depend on the locale and bytes
    // above 127 must match exactly.
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// Entries are held by pointer so that a handle stays valid while others register.
struct Registry {
  CMutex lock;
  std::vector<std::unique_ptr<EmbeddedResource>> entries GUARDED_BY(lock);
};

// Built on first use, so that registrations from static initialisers of any file work.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

bool Matches(const EmbeddedResource& entry, std::string_view type, std::string_view name, std::int32_t id) {
  if (!SameTextIgnoringCase(entry.type, type)) return false;
  // A numeric id decides alone; the name is not looked at.
  if (id != kNoResourceId) return entry.id == id;
  // Numbered entries are excluded here because their names are empty: an empty name would
  // otherwise match one of them.
  return entry.id == kNoResourceId && SameTextIgnoringCase(entry.name, name);
}

EmbeddedResource* FindEntry(Registry& registry, std::string_view type, std::string_view name, std::int32_t id)
    REQUIRES(registry.lock) {
  for (auto& entry : registry.entries) {
    if (Matches(*entry, type, name, id)) return entry.get();
  }
  return nullptr;
}

void Register(std::string_view type, std::string_view name, std::int32_t id, const void* data, std::size_t size) {
  Registry& registry = TheRegistry();
  const CMutexLock guard(registry.lock);
  auto bytes = static_cast<const unsigned char*>(data);
  // Search and insertion share one lock, so two threads registering the same key cannot both
  // append. A replaced entry keeps its address, position and original spelling, and handles given
  // out earlier show the new bytes.
  if (EmbeddedResource* existing = FindEntry(registry, type, name, id)) {
    existing->data = bytes;
    existing->size = size;
    return;
  }
  registry.entries.push_back(std::make_unique<EmbeddedResource>(
      EmbeddedResource{std::string(type), std::string(name), id, bytes, size}));
}

HRSRC Find(std::string_view type, std::string_view name, std::int32_t id) {
  Registry& registry = TheRegistry();
  const CMutexLock guard(registry.lock);
  return FindEntry(registry, type, name, id);
}

}  // namespace

void RegisterEmbeddedResource(std::string_view type, std::string_view name, const void* data, std::size_t size) {
  Register(type, name, kNoResourceId, data, size);
}

void RegisterEmbeddedResource(std::string_view type, std::int32_t id, const void* data, std::size_t size) {
  Register(type, {}, id, data, size);
}

HRSRC FindEmbeddedResource(std::string_view type, std::string_view name) { return Find(type, name, kNoResourceId); }

HRSRC FindEmbeddedResource(std::string_view type, std::int32_t id) {
  // Passed on, this value would turn the search into one for an empty name.
  if (id == kNoResourceId) return nullptr;
  return Find(type, {}, id);
}

std::vector<HRSRC> EmbeddedResourcesOfType(std::string_view type) {
  Registry& registry = TheRegistry();
  const CMutexLock guard(registry.lock);
  std::vector<HRSRC> found;
  for (auto& entry : registry.entries) {
    if (SameTextIgnoringCase(entry->type, type)) found.push_back(entry.get());
  }
  return found;
}
