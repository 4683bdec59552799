// String lists: CStringList, a CXList of CBCString items each holding a length-prefixed
// string in a handle, with caseless search and the callbacks that sort a string list
// through QuickSort. Field lists and the font registry derive from CStringList.
#pragma once

#include <cstdint>

#include "foundation/list.h"
#include "foundation/object.h"
#include "foundation/types.h"

// One string of a string list. Owns its text handle (length byte and bytes, exactly
// length + 1 bytes), or has no text.
class CBCString : public CObject {
 public:
  // Dispose (CObject's) frees the text through the destructor.
  // A copy with its own text handle; no text stays no text.
  CObject* Clone() override;
  ~CBCString() override;

  // Frees the old text and keeps a copy of text; null leaves the item without text.
  void SetText(ConstStr255Param text);
  // The text, or null when the item has none.
  ConstStr255Param Text() const;
  Handle TextHandle() const { return mText; }

 private:
  Handle mText = nullptr;
};

// A CXList whose items are CBCString objects; the list disposes them only in
// DisposeItems and DisposeAll. One thread at a time.
class CStringList : public CXList {
 public:
  // A new CBCString holding a copy of text, appended and returned.
  virtual CBCString* AppendText(ConstStr255Param text);
  // 1-based position of the last item whose text equals text ignoring ASCII case (an
  // item without text counts as empty); -1 when none.
  std::int32_t Find(ConstStr255Param text) const;
  // The CBCString at a 1-based position; null outside the list or for another class.
  CBCString* StringAt(std::int32_t position) const;

  // Sorts the items at 0-based positions first to end (exclusive) by their texts
  // (PStrCompare; an item without a text sorts as empty) with QuickSort.
  void SortByText(std::int32_t first, std::int32_t end);
  // Exchanges the items at two 0-based positions by two CList::MoveTo calls.
  void SwapItems(std::int32_t i, std::int32_t j);
};
