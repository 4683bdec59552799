// Choice lists: the modal list windows from which the user picks one record of a table for
// a code field. CEscapeList (FORM 13223 "Choices") shows a caller's candidate records; OK
// ("Use") leaves only the highlighted record in the candidates, Cancel and New… leave them
// empty (New… also sets the request's newChosen). The account form (FORM 13224 "Account
// Choices") adds a department list: an account with a department group lists the group's
// departments, and the department picked is written to the department choice text of the
// code checks (code_field_check.h). Headings (bit 15 of Flags) can be highlighted but not
// used: Use stays disabled and a tip says why. Find All brings back every candidate the
// caller offered, not the whole table. Main thread, inside the caller's modal loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/file_list.h"
#include "ui/framework/form.h"

class CRecList;
class CRecordList;
class CRecord;
class CSelection;

constexpr std::int16_t kChoicesForm = 13223, kAccountChoicesForm = 13224;
// Items of both forms; the account form adds the department list.
constexpr std::int16_t kChoiceList = 1, kChoiceNew = 2, kChoiceCancel = 4, kChoiceUse = 5, kChoiceDepartments = 6;
// The column set of the department list, and the kind that builds no toolbar.
constexpr std::int16_t kDepartmentChoiceColumns = 958;
constexpr std::int32_t kNoToolbarKind = 45;
// The flag of headings: non-posting accounts and departments.
constexpr std::uint16_t kHeadingFlag = 0x8000;

// What a code check hands to the choice list; candidates and newChosen are written back.
struct ChoiceRequest {
  CSelection* candidates = nullptr;  // the records offered; on return the chosen one or none
  CRecord* record = nullptr;         // a record object of the table bound to the candidates
  std::int16_t columnSet = 0;
  bool singleSelection = true;
  std::string typedText;  // the field's text without its trailing "@"; the first match is highlighted
  bool mayCreate = false;
  bool newChosen = false;
  std::int32_t kind = 0;
};

class CEscapeList : public CForm {
 public:
  explicit CEscapeList(ChoiceRequest& request, bool accountForm);

  CRecList* frameOwner = nullptr;    // the record list of item 1
  CRecList* departments = nullptr;   // the department list of item 6 (account form)
  std::string tip;                   // the coach tip shown at Use ("" none)

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void Cancel() override;
  void ItemHit(std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void AdjustControls() override;
  void Dispose() override;

  // Every candidate the caller offered is listed again (the search is dropped).
  void FindAll();
  // Find... and Advanced Find...: the Find windows over the candidates offered.
  void FindAmongCandidates();
  // The candidates listed afresh, in the list's order, from the top.
  void ShowCandidates();
  // The row of the record list highlighted first, -1 none; the highlighted row count.
  std::int32_t HighlightedRow() const;
  std::int32_t HighlightedCount() const;
  // The rows of the record list and the text of a cell.
  std::int32_t RowCount() const;
  std::string RowText(std::int32_t row, std::int16_t column) const;
  // Highlights a row of the account or department list and acts as if it was hit.
  void HighlightRow(std::int16_t item, std::int32_t row);

 protected:
  // The record list pane of the list item: the window factory's choice pane of the
  // candidates' table (null: a plain record list).
  virtual CRecordList* MakeList();

 private:
  void UpdateUse();
  void FillDepartments();
  bool AccountIsHeading(std::int32_t row, std::string* group = nullptr);

  ChoiceRequest& mRequest;
  bool mAccountForm = false;
  bool mDepartmentRequired = false;
  CSelection* mClone = nullptr;   // the candidates as offered (owned)
  CRecord* mDepartment = nullptr; // the department list's record, on its own selection (owned)
};

// Fills departments (a Department table selection) with the enabled departments linked to
// the group; empty when the group is.
void SelectGroupDepartments(CSelection& departments, const std::string& group);

// The choice window over the items of a validation list (the Lists table, column set
// 1997): the list's records whose item is one of items, the first beginning with typed
// highlighted. True with the item picked; false when cancelled or nothing is offered. The
// chooser of field validation (field_validation.h).
bool ChooseValidationListItem(const std::string& list, const std::vector<std::string>& items, const std::string& typed,
                              std::string& chosen);

// Runs the choice list modally; false when it was not run (ten modal windows are open:
// logged and beeped) or was cancelled. The answer's candidates hold the choice.
bool RunChoiceList(ChoiceRequest& request, std::int16_t form);
// Runs list (a choice list or one of its kinds, made over request) modally as form and
// answers whether it was accepted. The modal loop also ends when the event loop does (the
// program quitting, or a headless run without input): a list still open then goes with
// this call, as it holds the caller's request.
bool RunChoiceForm(CEscapeList* list, std::int16_t form, ChoiceRequest& request);
