#include "dialogs/list_selection.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/int_set.h"
#include "ui/framework/key_characters.h"

CListSelection::CListSelection(std::int32_t rows) : mRows(rows), mSet(std::make_unique<CSet>(rows)) {}

CListSelection::~CListSelection() = default;

void CListSelection::SetRows(std::int32_t rows) {
  mRows = std::max(rows, 0);
  if (mSet->Capacity() > mRows) {
    // Members at or past the new count go with the rows.
    auto kept = std::make_unique<CSet>(mRows);
    for (std::int32_t k = 1, n; (n = mSet->NthSetBit(k)) >= 0 && n < mRows; ++k) kept->Select(n);
    mSet = std::move(kept);
  } else {
    mSet->SetCapacity(mRows);
  }
  ClampFocus();
  anchor = std::clamp(anchor, 0, std::max(mRows - 1, 0));
}

bool CListSelection::IsSelected(std::int32_t row) const { return row >= 0 && row < mRows && mSet->Test(row); }
std::int32_t CListSelection::Count() const { return mSet->Count(); }
std::int32_t CListSelection::First() const { return mSet->NthSetBit(1); }
std::int32_t CListSelection::Last() const { return mSet->NthSetBit(mSet->Count()); }

void CListSelection::ClampFocus() { focusRow = std::clamp(focusRow, 0, std::max(mRows - 1, 0)); }

void CListSelection::SelectRow(std::int32_t row, bool extend, bool setAnchor) {
  if (setAnchor) anchor = row;
  const bool inRange = row >= 0 && row < mRows;
  if (!extend || (flags & kListSingle)) {
    if (inRange) mSet->SelectRange(row, row);
    else mSet->RemoveAll();
  } else if (inRange) {
    mSet->Select(row);
  }
  if (focusRowMode) {
    if (Count() > 0) focusRow = anchor;
    ClampFocus();
  }
}

void CListSelection::SelectAll() {
  if (mRows > 0) mSet->SelectRange(0, mRows - 1);
  Tell();
}

void CListSelection::SelectNone() {
  mSet->RemoveAll();
  Tell();
}

void CListSelection::Invert() {
  if (flags & kListSingle) return;
  for (std::int32_t row = 0; row < mRows; ++row) mSet->Invert(row);
  Tell();
}

void CListSelection::ChangedSince(const CSet& before, std::vector<std::int32_t>* changed) {
  if (!changed) return;
  CSet difference(mRows);
  for (std::int32_t k = 1, n; (n = before.NthSetBit(k)) >= 0; ++k) difference.Select(n);
  difference.Xor(*mSet);
  for (std::int32_t k = 1, n; (n = difference.NthSetBit(k)) >= 0; ++k) changed->push_back(n);
}

void CListSelection::Apply(std::int32_t row, bool shift, bool ctrl, bool firstPass) {
  const bool single = (flags & kListSingle) != 0;
  const bool toggles = ctrl || (flags & kListClickToggles);
  if (!shift || single) {
    if (!toggles || single) {
      mSet->SelectRange(row, row);
    } else if (firstPass) {
      mDragSelects = !mSet->Test(row);
      mSet->SetRangeState(row, row, mDragSelects);
    } else {
      mSet->SetRangeState(row, row, mDragSelects);
    }
  } else {
    mSet->SelectRange(anchor, row);
  }
  if (focusRowMode) focusRow = row;
}

bool CListSelection::Press(std::int32_t row, bool shift, bool ctrl, std::vector<std::int32_t>* changed) {
  if (!(flags & kListSelectable)) return false;
  CSet before(mRows);
  for (std::int32_t k = 1, n; (n = mSet->NthSetBit(k)) >= 0; ++k) before.Select(n);
  mPressed = true;
  mTrackRow = row;
  if (row < 0 || row >= mRows) {
    mSet->RemoveAll();
    anchor = row < 0 ? 0 : std::max(mRows - 1, 0);
  } else {
    if (shift && !(flags & kListSingle)) {
      if (Count() > 0) {
        // The end of the selection farther from the click anchors it; ties go to the last.
        const std::int32_t first = First(), last = Last();
        anchor = std::abs(row - first) > std::abs(row - last) ? first : last;
      } else {
        anchor = row;
      }
    } else {
      anchor = row;
    }
    Apply(row, shift, ctrl, true);
  }
  ChangedSince(before, changed);
  if (flags & kListLiveNotify) Tell();
  return true;
}

void CListSelection::TrackTo(std::int32_t row, bool shift, bool ctrl, std::vector<std::int32_t>* changed) {
  if (!mPressed || row == mTrackRow || !(flags & kListSelectable)) return;
  mTrackRow = row;
  if (row >= mRows) {
    anchor = std::max(mRows - 1, 0);
    return;
  }
  if (row < 0) {
    anchor = 0;
    return;
  }
  CSet before(mRows);
  for (std::int32_t k = 1, n; (n = mSet->NthSetBit(k)) >= 0; ++k) before.Select(n);
  Apply(row, shift, ctrl, false);
  ChangedSince(before, changed);
  if (flags & kListLiveNotify) Tell();
}

void CListSelection::Release() {
  if (!mPressed) return;
  mPressed = false;
  Tell();
}

bool CListSelection::Key(std::int16_t key, bool shift, bool ctrl, std::int32_t* target) {
  if (target) *target = -1;
  const bool selectable = (flags & kListSelectable) != 0;
  if (key == kUpArrowChar || key == kDownArrowChar) {
    const bool up = key == kUpArrowChar;
    if (focusRowMode && (ctrl || !selectable)) {
      const std::int32_t next = focusRow + (up ? -1 : 1);
      if (next < 0 || next >= mRows) return true;
      focusRow = anchor = next;
      if (target) *target = next;
      return true;
    }
    std::int32_t row;
    if (Count() > 0) row = (focusRowMode ? focusRow : (up ? First() : Last())) + (up ? -1 : 1);
    else if (focusRowMode) row = std::max(focusRow + (up ? -1 : 1), 0);
    else row = up ? mRows - 1 : 0;
    if (!selectable || row < 0 || row >= mRows) return true;
    SelectRow(row, shift, true);
    if (target) *target = row;
    Tell();
    return true;
  }
  if (key == kKeySpace && focusRowMode && selectable && mRows > 0) {
    anchor = focusRow;
    if (flags & kListSingle) {
      if (mSet->Test(focusRow)) {
        SelectNone();
      } else {
        SelectRow(focusRow, false, false);
        Tell();
      }
    } else {
      mSet->SetRangeState(focusRow, focusRow, !mSet->Test(focusRow));
      Tell();
    }
    return true;
  }
  return false;
}
