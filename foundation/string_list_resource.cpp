#include "foundation/string_list_resource.h"

#include "foundation/blob_list.h"
#include "foundation/pstring.h"
#include "foundation/resource.h"
#include "foundation/string_list.h"

namespace {

constexpr FourCharCode kStringListType = MakeFourCharCode("STR#");

}  // namespace

void PutStringListResource(CBlobList& list, std::int16_t id, const std::vector<std::string>& strings) {
  CStringList items;
  for (const std::string& s : strings) {
    Str255 text;
    StringToPStr(s, text);
    items.AppendText(text);
  }
  Handle data = nullptr;
  if (StringListWriteTo(&items, &data)) AddResourceHandle(&list, data, kStringListType, id);
  items.DisposeItems();
}

std::vector<std::string> GetStringListResource(CBlobList& list, std::int16_t id) {
  std::vector<std::string> out;
  CResource* r = list.FindResource(kStringListType, id);
  if (!r) return out;
  CStringList items;
  if (StringListReadFrom(r->data, &items)) {
    for (std::int32_t i = 1; i <= items.Count(); ++i) {
      if (CBCString* s = items.StringAt(i)) out.push_back(PStrToString(s->Text()));
    }
  }
  items.DisposeItems();
  return out;
}
