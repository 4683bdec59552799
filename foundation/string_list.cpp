#include "foundation/string_list.h"

#include <algorithm>
#include <cstring>

#include "foundation/memory.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "foundation/sorting.h"

namespace {

const unsigned char kEmptyText[1] = {0};

ConstStr255Param TextOrEmpty(const CBCString* item) {
  ConstStr255Param text = item ? item->Text() : nullptr;
  return text ? text : kEmptyText;
}

}  // namespace

// ---- CBCString

CObject* CBCString::Clone() {
  auto* copy = static_cast<CBCString*>(CloneBytes());
  Handle original = copy->mText;
  if (original && (HandToHand(&copy->mText) != noErr || copy->mText == original)) FatalOSError(MemError());
  return copy;
}

CBCString::~CBCString() { DisposeHandle(mText); }

void CBCString::SetText(ConstStr255Param text) {
  DisposeHandle(mText);
  mText = nullptr;
  if (!text) return;
  mText = NewString(text);
  if (!mText) FatalOSError(MemError());
}

ConstStr255Param CBCString::Text() const {
  if (!mText || !*mText || GetHandleSize(mText) == 0) return nullptr;
  return reinterpret_cast<ConstStr255Param>(*mText);
}

// ---- CCluster::CopyItemData (the text of a string-list item)

void CCluster::CopyItemData(std::int32_t position, StringPtr out) const {
  out[0] = 0;
  const auto* item = dynamic_cast<const CBCString*>(ItemAt(position));
  ConstStr255Param text = item ? item->Text() : nullptr;
  if (!text) return;
  // The handle is exactly length + 1 bytes; never read past it whatever the length byte.
  std::size_t length = std::min<std::uint64_t>(text[0], GetHandleSize(item->TextHandle()) - 1);
  std::memcpy(out + 1, text + 1, length);
  out[0] = static_cast<unsigned char>(length);
}

// ---- CStringList

CBCString* CStringList::AppendText(ConstStr255Param text) {
  auto* item = new CBCString;
  item->SetText(text);
  Append(item);
  return item;
}

std::int32_t CStringList::Find(ConstStr255Param text) const {
  for (std::int32_t position = mCount; position >= 1; --position) {
    if (PStrCompare(TextOrEmpty(StringAt(position)), text) == 0) return position;
  }
  return -1;
}

CBCString* CStringList::StringAt(std::int32_t position) const { return dynamic_cast<CBCString*>(ItemAt(position)); }

// ---- Sorting

void CStringList::SortByText(std::int32_t first, std::int32_t end) {
  QuickSort(
      first, end,
      [this](std::int32_t i, std::int32_t j) {
        return PStrCompare(TextOrEmpty(StringAt(i + 1)), TextOrEmpty(StringAt(j + 1)));
      },
      [this](std::int32_t i, std::int32_t j) { SwapItems(i, j); });
}

void CStringList::SwapItems(std::int32_t i, std::int32_t j) {
  CObject* first = ItemAt(i + 1);
  CObject* second = ItemAt(j + 1);
  if (!first || !second || i == j) return;
  MoveTo(first, j + 1);
  MoveTo(second, i + 1);
}
