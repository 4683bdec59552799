// Resources compiled into the executable: a registry of (type text, name or numeric id) ->
// bytes. Generated tables register their string lists, message texts, chart-of-accounts
// templates and layouts here; FindCOATResource and the resource readers look them up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One resource: its type text ("STRx", "COAT": the text ResTypeToText gives for the type
// code), its name or numeric id, and bytes that live as long as the program.
struct EmbeddedResource {
  std::string type;
  std::string name;  // empty when the resource is known by its id
  std::int32_t id;   // kNoResourceId when the resource is known by its name
  const unsigned char* data;
  std::size_t size;
};

constexpr std::int32_t kNoResourceId = -1;

// The handle of a found resource (null when none); it stays valid for the whole run.
using HRSRC = const EmbeddedResource*;

// Register a resource. Type and name compare without regard to ASCII letter case, as the
// executable's resource names always did; a second registration of the same type and name
// (or id) replaces the first. The bytes are not copied and must outlive the program.
void RegisterEmbeddedResource(std::string_view type, std::string_view name, const void* data, std::size_t size);
void RegisterEmbeddedResource(std::string_view type, std::int32_t id, const void* data, std::size_t size);

// Registers one resource from a static initialiser. A generated table in a static library is
// linked only when something references its object file, so generators also export a
// registration function that the program calls at start-up.
struct EmbeddedResourceRegistrar {
  EmbeddedResourceRegistrar(std::string_view type, std::string_view name, const void* data, std::size_t size) {
    RegisterEmbeddedResource(type, name, data, size);
  }
  EmbeddedResourceRegistrar(std::string_view type, std::int32_t id, const void* data, std::size_t size) {
    RegisterEmbeddedResource(type, id, data, size);
  }
};

// The resource of that type and name (or id), or null.
HRSRC FindEmbeddedResource(std::string_view type, std::string_view name);
HRSRC FindEmbeddedResource(std::string_view type, std::int32_t id);

// Every resource of a type, in order of registration (for listing templates).
std::vector<HRSRC> EmbeddedResourcesOfType(std::string_view type);

// Releases a loaded resource. Embedded bytes are static, so this does nothing; it stands
// where the program released what it had loaded.
inline void FreeResource(HRSRC) {}
