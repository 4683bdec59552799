#include "selection/key_entries.h"

#include <utility>

#include "storage/key_index.h"

namespace {

struct Collected {
  std::vector<KeyEntry> entries;
  bool ended = false;
};

}  // namespace

std::vector<KeyEntry> KeyEntries(CKey* key) {
  Collected collected;
  key->ForEach(
      [](std::uint32_t address, std::uint32_t slot, const unsigned char*, void* context) {
        auto& into = *static_cast<Collected*>(context);
        // A cursor walk ends at an entry without a record address; so does this one.
        if (address == 0) into.ended = true;
        if (!into.ended) into.entries.push_back(KeyEntry{address, slot});
      },
      &collected);
  return std::move(collected.entries);
}
