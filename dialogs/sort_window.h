// The Sort window (FORM 3734 "F_SORT"): the user builds a sort order of up to ten fields of a
// list window's table, each ascending or descending, and Sort orders the window's selection
// by them through the engine's multi-level sort. Detail lines may also be sorted by the
// fields of their transaction. Cancel leaves the order as it was. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/list_pane.h"
#include "ui/framework/form.h"

class CSelection;

constexpr std::int32_t kSortCommand = 3012;
constexpr std::int16_t kSortForm = 3734;
constexpr std::size_t kMostSortLevels = 10;
// Added to the field number of an entry naming a field of the transaction of a detail line.
constexpr std::int32_t kCompanionField = 0x4000;
// Directions of sort-order entries.
constexpr std::uint8_t kEntryAscending = 1, kEntryDescending = 2;

// A row of the Fields or Sort Order list: the name shown, the field it names and, in the
// Sort Order list, its direction.
struct SortEntry {
  std::string name;
  std::int32_t field = 0;
  std::uint8_t direction = kEntryAscending;
  bool operator==(const SortEntry&) const = default;
};

// The fields a table's records may be sorted by: its own by name, then for detail lines
// the transaction's by name, named "Transaction.Field" and marked kCompanionField.
std::vector<SortEntry> SortableFields(std::int16_t table);

// The engine's sort levels of a sort order: own fields as they are, companion fields
// negated; directions 999 ascending, 1000 descending.
struct SortLevels {
  std::vector<std::int16_t> fields;
  std::vector<std::uint32_t> directions;
};
SortLevels SortLevelsOf(const std::vector<SortEntry>& order);

// Orders the selection by the sort order (nothing for an empty one); the engine's answer.
std::int16_t SortSelection(CSelection& selection, const std::vector<SortEntry>& order);

// The two lists of the window. The Sort Order list draws each entry's direction as an arrow
// before its name.
class CSortFieldList : public CListPane {
 public:
  CSortFieldList(std::vector<SortEntry>& entries, bool directions) : mEntries(entries), mDirections(directions) {}
  std::string GetText(std::int32_t row, std::int16_t column) override;
  void DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) override;

 private:
  std::vector<SortEntry>& mEntries;
  bool mDirections;
};

class CSortForm : public CForm {
 public:
  enum Item : std::int16_t {
    B_COPY = 1, B_CLEAR, B_SORT, B_CANCEL, L_FIELDS, L_ORDER, X_BORDER, R_ASCENDING, R_DESCENDING
  };
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  // The parameter: the selection to sort.
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void After() override;

  std::vector<SortEntry> fields, order;
  CSortFieldList* fieldList = nullptr;
  CSortFieldList* orderList = nullptr;

 private:
  void CopySelectedField();
  bool MayCopy();
  CSelection* mSelection = nullptr;
};

// Runs the Sort window over the selection; true when it was sorted.
bool RunSortWindow(CSelection& selection);
