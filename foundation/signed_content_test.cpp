// What a keyed signature covers: every byte of the signed resources (the older checksum
// reads only the first 65,536 of each), whatever the list's order, and nothing of the
// signatures themselves or of the settings a run saves.
#include "foundation/signed_content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/blob_list.h"

namespace {

constexpr FourCharCode kText = MakeFourCharCode("TEXT");
constexpr FourCharCode kCode = MakeFourCharCode("scpt");
constexpr FourCharCode kPriv = MakeFourCharCode("Priv");
constexpr FourCharCode kPlace = MakeFourCharCode("WPLC");

struct Resource {
  FourCharCode type;
  std::int16_t id;
  std::string bytes;
};

// SignedContent of a list holding the resources, added in that order.
std::string Measure(const std::vector<Resource>& resources) {
  CBlobList* list = new CBlobList();
  for (const Resource& r : resources)
    AddResourceBytes(list, r.bytes.data(), std::int32_t(r.bytes.size()), r.type, r.id);
  std::string measured = SignedContent(*list);
  list->DisposeItems();
  list->Dispose();
  return measured;
}

TEST(SignedContent, CoversEveryByteOfTheSignedResourcesInAnyOrder) {
  const std::string big(70000, 'a');
  std::string bigChanged = big;
  bigChanged[66000] = 'b';  // past the 65,536 bytes the checksum reads
  const std::vector<Resource> base = {{kText, 1, "heading"}, {kCode, 0, "on run"}, {kText, 2, big}};
  const std::string content = Measure(base);
  EXPECT_GT(content.size(), big.size());
  const struct {
    const char* change;
    std::vector<Resource> resources;
    bool changes;
  } cases[] = {
      {"another order", {base[2], base[0], base[1]}, false},
      {"a signature added", {base[0], base[1], base[2], {kPriv, 0, "clerk\tG\tk1:00"}}, false},
      {"the window's place", {base[0], base[1], base[2], {kPlace, 0, "1234"}}, false},
      {"a byte past 64 KB", {base[0], base[1], {kText, 2, bigChanged}}, true},
      {"a byte moved to the next resource", {{kText, 1, "headin"}, {kCode, 0, "gon run"}, base[2]}, true},
      {"a resource renumbered", {{kText, 3, "heading"}, base[1], base[2]}, true},
      {"a resource of its own type", {{kCode, 1, "heading"}, base[1], base[2]}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(Measure(c.resources) != content, c.changes) << c.change;
}

}  // namespace
