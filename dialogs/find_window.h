// The simple Find window (FORM 15520 "F_FINDNEW", "Find"): a field popup, a relation popup
// and a value item that suit the field's type (a text, a number, a date, a colour, true or
// false, a period or a payment method). Find builds the search text (find_search_text.h) and
// runs it through the search engine over the list window's records: the whole list, within
// the records found before, or adding to them. "By Formula" closes it to open the advanced
// window (find_advanced.h) on the same text; RunFindDialog opens whichever of the two the
// preference names and follows the switches between them.
//
// The same window has two other forms: the Replace form, which sets one field of a list's
// highlighted records to the value chosen (Select > Replace..., ReplaceFieldInSelection),
// and the composing form, which only writes the text back for a caller's own setup window.
// Modal, main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/find_search_text.h"
#include "ui/framework/form.h"

class CFileList;
class CRecordList;
class CSelection;

constexpr std::int16_t kFindForm = 15520;
constexpr std::int32_t kFindCommand = 3007, kReplaceByFieldCommand = 3034;

// A line of the field popup: the name shown and the table and field it stands for (a
// companion table's field on Transaction, Detail, Name and Product lists).
struct FindFieldEntry {
  std::string name;
  std::int16_t table = 0;
  std::int16_t field = 0;
};

// The field popup of the Find form: the table's fields in field order (hidden ones only in
// the support debug mode), then its companion's.
std::vector<FindFieldEntry> FindableFields(std::int16_t table);
// The field popup of the Replace form: the table's fields that Replace may change from a
// window and that are shown, sorted by name.
std::vector<FindFieldEntry> FindReplaceableFields(std::int16_t table);

enum class FindFormKind { kFind, kReplace, kCompose };

class CFindForm : public CForm {
 public:
  // list: the list window whose records are searched (null: none).
  CFindForm(FindFormKind kind, CFileList* list) : mKind(kind), mList(list) {}

  // The parameter: the selection searched (or whose records Replace changes).
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void HitDefaultButton() override;
  void After() override;
  void Dispose() override;

  // The field popup's line chosen: the relation and value items that suit it are shown.
  void ChooseField(std::int16_t line);
  // The window's choice and the text it makes.
  FindChoice Choice();
  std::string SearchText() { return BuildSearchText(Choice(), mKind == FindFormKind::kReplace); }
  // Shows a search text of the "field relation value" form in the items; false (nothing
  // changed but what was read) when the text has another form.
  bool ReadBack(const std::string& text);

  std::vector<FindFieldEntry> fields;
  std::int16_t relationItem = find_items::M_RELOPTEXT, valueItem = find_items::E_TEXT;

 private:
  void FillValuePopups();
  void SelectValue(const std::string& value);
  void TellFound();

  FindFormKind mKind;
  CFileList* mList;
  CSelection* mSelection = nullptr;
  CSelection* mBase = nullptr;     // owned: the records searched, taken when Find is pressed
  CSelection* mOpening = nullptr;  // owned: the records found when the window opened
  CSelection* mHandedOver = nullptr;  // owned: the records a caller handed over to search
};

// Hands over the records a Find window is to search instead of the whole table (choice
// lists offer only their candidates); the next Find consumes it, a Find window closing
// drops it. The selection becomes owned here.
void HandOverFindBase(CSelection* base);
// The records handed over (owned by the caller from now), null when none.
CSelection* TakeFindBase();

// Sets the prompt "Find %ss whose..." and runs the simple or the advanced Find window, as
// the preference says, on the selection shown by list (null: none), following the
// switches; true once a window searched.
bool RunFindDialog(CSelection& selection, CFileList* list);

// Lets the user compose a search of the table for a setup window: the simple or the
// advanced window as the preference says (switchable), starting from text, running no
// search; true when OK was pressed, text then holding the new search.
bool RunSearchTextDialog(std::int16_t table, std::string& text);

// Select > Replace... of a list: the Replace form over the highlighted rows; true when the
// records were changed (the list is then redrawn).
bool ReplaceHighlightedByField(CRecordList& list);
