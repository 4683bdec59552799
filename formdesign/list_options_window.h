// CListOptions: the "List Options" window (FORM 3111 "F_FD_LIST") over a list item of a
// form layout: its name, which records it lists (the form's own records, the records of
// any table that its search function selects, or a calculated number of rows), its sort
// (by up to two fields or by a calculation) and its style. The window's names, against
// which the search function and sort calculation are checked and edited, are the
// layout's and the fields of the list's table. The forms designer opens it on a list
// item. Modal, main thread.
//
// The "List Records:" popup's entries and the record kinds ("for each" kinds) map onto
// each other by ForEachKindToPopupItem and PopupItemToForEachKind (the report designer's
// loops use the same kinds): entry 1 is the form's own records, entry 2 and 32 are
// separators and the last entry is the calculated row count (kind 99).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"
#include "ui/framework/form.h"

class CListItem;
struct FormLayout;

constexpr std::int16_t kListOptionsForm = 3111;
constexpr std::int32_t kRowCountKind = 99;

// The popup entry of a record kind: 0 -> 1, 1 -> 3, 2 -> 4, 3 -> 5, 4..26 the same,
// 27..34 one less; any other kind 0 (callers then use entry 1).
std::int16_t ForEachKindToPopupItem(std::int32_t kind);
// The record kind of a popup entry: 1 and 2 -> 0, 3 -> 1, 4 -> 2, 5 -> 3, 6..25 the
// same, 26..33 one more; any other entry 0.
std::int32_t PopupItemToForEachKind(std::int16_t entry);

// What entry 1 means for a layout's kind: the record kind, the entry's text and the sort
// that choosing it sets. Null for a kind that keeps the entry as it is.
struct FormOwnRecords {
  FourCharCode formType;
  std::int32_t kind;
  const char* text;
  std::int8_t sort1;
  std::int8_t sort2;  // -1: the second sort field is left as it is
};
const FormOwnRecords* OwnRecordsOf(FourCharCode formType);

class CListOptions : public CForm {
 public:
  enum Item : std::int16_t {
    E_SORT = 1, T_FUNCNAME = 4, E_SEARCH = 5, B_EDITOR = 6, B_CANCEL = 7, _OK = 8, C_GAP = 9, C_MULTIPLE = 10,
    E_NAME = 12, T_SEARCH = 14, B_NONE = 15, B_BORDER = 16, B_LINES = 17, B_PYJAMA = 18, M_SORT = 19, B_ORDER = 20,
    C_SORTAND = 21, M_SORT2 = 22, B_ORDER2 = 23, M_FOREACH = 24, C_SORT = 25, B_VERT = 26, C_NONE = 27,
    C_BORDER = 28, C_LINES = 29, C_PYJAMA = 30, C_VERT = 31, B_EDITSORT = 32, M_SORT_HOW = 33, C_VCENTRE = 34,
    T_ROW = 35
  };

  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  // The record kind the popup stands on now.
  std::int32_t Kind() const { return mKind; }
  // The names the search function may use: the layout's on entry 1, else the layout's and
  // the fields of the list's table.
  std::vector<std::string> Names();

 private:
  void ChooseRecords();
  // Fills a sort popup with the fields of table and selects field (0: none).
  void FillSortPopup(std::int16_t popup, std::int16_t table, std::int32_t field);
  // The field index of a sort popup's choice (a Detail list: minus a Transaction field).
  std::int32_t SortFieldOf(std::int16_t popup, std::int16_t table);
  void FollowSortOn();
  void FollowSortHow();
  void FollowSortAnd();
  void FollowStyle(std::int16_t box);
  void ShowOrder(std::int16_t button, bool descending);

  CListItem* mList = nullptr;
  const FormLayout* mLayout = nullptr;
  std::int32_t mKind = 0;
  std::int32_t mSort1 = 0, mSort2 = 0;
  bool mDescending1 = false, mDescending2 = false;
};

// Runs the window on a list item of the layout; true when OK changed the item.
bool RunListOptions(CListItem& list, const FormLayout& layout);
