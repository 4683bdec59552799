/*
 * Turns layout items into the bytes of a resource list and back, with one record per item under
 * ids counted from 1 and a list of font names beside them. Fonts travel by name, because a number
 * has meaning only within one layout: both directions look up the name behind an item's number and
 * let FontNumber find its number in the target list. Copying works on clones and reading on new
 * items, and a result is handed over only once every item has succeeded.
 */
#include "formdesign/item_clip.h"

#include <algorithm>

#include "foundation/blob_list.h"
#include "foundation/resource.h"
#include "foundation/string_list_resource.h"
#include "scriptide/windows/resource_list_bytes.h"

namespace {

constexpr FourCharCode kClipType = MakeFourCharCode("BVfi");
constexpr FourCharCode kItemType = MakeFourCharCode("FOBJ");
constexpr FourCharCode kFontListType = MakeFourCharCode("STR#");
constexpr std::int16_t kFontListId = 128;

// The number of name in fonts (1-based), appending it when absent.
std::int16_t FontNumber(std::vector<std::string>& fonts, const std::string& name) {
  const auto at = std::find(fonts.begin(), fonts.end(), name);
  if (at != fonts.end()) return std::int16_t(at - fonts.begin() + 1);
  fonts.push_back(name);
  return std::int16_t(fonts.size());
}

}  // namespace

std::string MakeItemClip(const std::vector<CFormItem*>& items, const std::vector<std::string>& fonts) {
  // One record is set aside for the font list, and 32767 is the highest id an int16 can hold.
  if (items.empty() || items.size() > kBlobMaxRecords - 1 || items.size() > 32767) return {};
  OwnedBlobList clip;
  CBlobList& list = clip.list;
  std::vector<std::string> used;
  std::int16_t id = 0;
  for (CFormItem* item : items) {
    // A copy carries the clip's font number; the layout's item keeps its own.
    Owned<CFormItem> copy(static_cast<CFormItem*>(item->Clone()));
    // Numbers follow first use: items with fonts 3, 1 and 3 get 1, 2 and 1, and used then holds
    // names 3 and 1.
    copy->font = FontNumber(used, LayoutFontName(&fonts, item->font));
    copy->selected = false;
    CResource* record = NewResource(&list, kItemType, ++id);
    copy->Write(*record, list);
    if (list.lastError != noErr) return {};
  }
  // used is complete only after the last item, so its list is written last.
  PutStringListResource(list, kFontListId, used);
  if (list.lastError != noErr) return {};
  return ResourceListBytes(list, kClipType);
}

bool ReadItemClip(const std::string& bytes, std::vector<std::string>& fonts, FormItemList& items, std::string& error) {
  OwnedBlobList clip;
  CBlobList& list = clip.list;
  if (ReadResourceListBytes(bytes, list) != noErr || std::uint32_t(list.versionRead) != kClipType) {
    error = "not an item clip";
    return false;
  }
  const std::vector<std::string> clipFonts =
      list.FindResource(kFontListType, kFontListId) ? GetStringListResource(list, kFontListId) : std::vector<std::string>{};
  FormItemList read;
  // The first missing id ends the reading, so ids must run without a gap; id > 0 ends the loop if
  // the int16 wraps past 32767.
  for (std::int16_t id = 1; id > 0; ++id) {
    CResource* record = list.FindResource(kItemType, id);
    if (!record) break;
    const auto code = FourCharCode(record->GetLong());
    Owned<CFormItem> item = new_by_id(code);
    if (!item) {
      error = "item " + std::to_string(id) + " of the clip is of no known kind";
      return false;
    }
    // Read may overwrite kind, so the value the new item started with is kept for the comparison.
    const std::int16_t kind = item->kind;
    if (!item->Read(*record, list) || item->kind != kind) {
      error = "item " + std::to_string(id) + " of the clip is damaged";
      return false;
    }
    read.push_back(std::move(item));
  }
  if (read.empty()) {
    error = "the clip holds no items";
    return false;
  }
  // Only now is fonts touched, so a refused clip appends no names.
  for (Owned<CFormItem>& item : read) {
    item->font = FontNumber(fonts, LayoutFontName(&clipFonts, item->font));
    item->selected = false;
    items.push_back(std::move(item));
  }
  return true;
}
