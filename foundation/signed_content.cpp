#include "foundation/signed_content.h"

#include <algorithm>
#include <vector>

#include "foundation/blob_list.h"
#include "foundation/memory.h"
#include "foundation/resource.h"

namespace {

constexpr FourCharCode kCustomControlType = MakeFourCharCode("CCtD");

// Types that the legacy content checksum leaves out.
constexpr FourCharCode kUncheckedTypes[] = {
    MakeFourCharCode("PNAM"), MakeFourCharCode("PREC"), MakeFourCharCode("Priv"), MakeFourCharCode("QLOK"),
    MakeFourCharCode("RECT"), MakeFourCharCode("SCAL"), MakeFourCharCode("SSUM"), MakeFourCharCode("STR#"),
    MakeFourCharCode("VERS"), MakeFourCharCode("WPLC"), MakeFourCharCode("flag"), MakeFourCharCode("PICT"),
    MakeFourCharCode("Land"), MakeFourCharCode("MARG"), MakeFourCharCode("MPPa"), MakeFourCharCode("PARM"),
    MakeFourCharCode("PDF "), MakeFourCharCode("GRAF"), MakeFourCharCode("DOCI"), MakeFourCharCode("FHDR"),
    MakeFourCharCode(".BMP"), MakeFourCharCode("AHDR"), MakeFourCharCode("Atch"),
};

bool IsUnchecked(FourCharCode type) {
  return std::find(std::begin(kUncheckedTypes), std::end(kUncheckedTypes), type) != std::end(kUncheckedTypes);
}

}  // namespace

bool IsSignedResource(CResource* resource) {
  if (!resource || !resource->data || !*resource->data || IsUnchecked(resource->type)) return false;
  if (resource->type != kCustomControlType) return true;
  resource->cursor = 0;
  const std::int16_t kind = resource->GetShort();
  return kind == 9 || kind == 10;
}

std::string SignedContent(const CBlobList& list) {
  std::vector<CResource*> covered;
  for (std::int32_t i = 1; i <= list.Count(); ++i) {
    if (IsSignedResource(list.ResourceAt(i))) covered.push_back(list.ResourceAt(i));
  }
  std::stable_sort(covered.begin(), covered.end(), [](const CResource* a, const CResource* b) {
    return a->type != b->type ? a->type < b->type : a->id < b->id;
  });
  std::string content;
  for (const CResource* resource : covered) {
    const std::uint32_t size = std::uint32_t(GetHandleSize(resource->data));
    const std::uint32_t header[] = {resource->type, std::uint32_t(std::uint16_t(resource->id)), size};
    for (std::uint32_t word : header) {
      for (int shift = 24; shift >= 0; shift -= 8) content += char((word >> shift) & 0xFF);
    }
    content.append(*resource->data, size);
  }
  return content;
}
