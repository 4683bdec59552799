// The forms designer's item clip (clip type 'BVfi'): copied layout items on the clipboard,
// between designer windows and between copies of the program. The clip is one resource
// list, all numbers big-endian:
//   offset size  field
//        0    4  "MooM"
//        4    4  'BVfi' (the list's type word)
//        8    4  0
//       12    4  number of resources
//       16    …  resources: data length (u32), type, id (i16), 0 (i16), data
// Resources: 'STR#' 128 the font names the copied items use (an item's font n is name n),
// and 'FOBJ' 1..n one item record each, as the layout file stores them (forms/form_item.h),
// with their side resources under the same id. Main thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/form_layout.h"

constexpr std::string_view kItemClipFormat = "BVfi";

// The clip of items (in their order) whose font numbers index fonts: the items' fonts are
// renumbered to the clip's own list of the fonts they use; the items are left as they are.
// "" when the items cannot be written.
std::string MakeItemClip(const std::vector<CFormItem*>& items, const std::vector<std::string>& fonts);

// Reads a clip into new items whose fonts index fonts (a name fonts lacks is appended).
// False with error set, and nothing added, when the bytes are no item clip, an item record
// is missing or damaged, or the clip holds no items.
bool ReadItemClip(const std::string& bytes, std::vector<std::string>& fonts, FormItemList& items, std::string& error);
