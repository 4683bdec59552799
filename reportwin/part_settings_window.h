// CRGPartForm: the "Part Settings" window (FORM 11721 "F_PART") in which the user sets one
// part of a custom report: its kind and what that kind carries (text or condition, account
// selection, loop table and sort order, accumulator operation, chart type, line width and
// colour), its print options, font, style, adornment and alignment, and its sub-summary
// (through the Subsummary Setup window). One FORM serves every kind: the window shows, hides,
// enables and disables items by number whenever the kind changes (ChangedType).
//
// It edits a working copy of the part and a buffer per text field; OK (After) writes them
// into the part, Cancel leaves the report untouched. Kind -1 stands for several selected
// parts of different kinds: the kind popup shows "Mixed" and only the style applies.
// Modal, main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reports/report_document.h"
#include "ui/framework/form.h"

constexpr std::int16_t kPartSettingsForm = 11721;
constexpr std::int32_t kMixedPartKind = -1;

// What the window edits: the part of the report (the report's font flag and font list may
// change too), and the caller's default part for parts made later (null: "Make Default"
// is not offered).
struct PartSettingsRequest {
  CReportDocument* report = nullptr;
  CRGPart* part = nullptr;
  CRGPart* defaultPart = nullptr;
};

class CRGPartForm : public CForm {
 public:
  enum : std::int16_t {
    M_PARTTTYPE = 3, M_ACCUM = 4, M_TYPE = 5, B_OK = 6, B_CANCEL = 7, E_CODE_CAT = 8, E_CODE1 = 9, E_CODE2 = 10,
    E_HEADING = 11, E_FIND = 12, M_FOREACH = 13, T_HEADING = 14, C_COLHEADS = 15, C_PAGEHEADS = 16, T_CODE1 = 17,
    C_COLTOTS = 18, T_TO = 19, C_SUMMARY = 20, C_INVISIBLE = 21, E_CALC = 22, M_CHARTTYPE = 23, M_SORT = 24,
    M_SORT2 = 25, M_ALIGN = 26, B_EDIT = 27, T_EQ = 28, C_FLOATING = 29, C_DEFAULT = 30, C_SUBSUMMARY = 31,
    B_SUBSUMMARY = 32, B_EDIT2 = 33, B_FONT = 34, C_BOLD = 35, C_ITALIC = 36, B_ORDER = 37, C_USCORE = 39,
    C_DUSCORE = 40, C_BOX = 41, C_OSCORE = 42, C_DOSCORE = 43, C_SHADE = 44, C_NUMERIC = 45, C_TEMPRUNNING = 46,
    C_REALPAGEHEADS = 47, C_FOOTER = 48, C_SORTAND = 49, B_ORDER2 = 50, C_SORT = 51, E_LINEWID = 52, LINEWID = 53,
    T_LINEWID2 = 54, E_LINEC = 55, T_LINEC = 56, C_PARSEELLIPSIS = 57
  };

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void After() override;

  // Lays the window out for the working copy's kind; false (logged as a failure) for a
  // kind outside -1 to 21.
  bool ChangedType();
  void AccumulatorLayout();
  const CRGPart& WorkingCopy() const { return mWork; }

 private:
  void Show(std::int16_t item, bool show);
  void Enable(std::int16_t item, bool enable);
  void SetLimit(std::int16_t item, std::int32_t limit);
  void ShowOptions(bool show, bool clear);
  void ShowRunning(bool show);
  void EnableFormat(bool enable);
  void FollowHeading();
  char ChosenOperation();
  void ChooseAccountType();
  void ChooseLoopTable();
  void FillSortPopup(std::int16_t item, std::int16_t table, std::int32_t stored, std::vector<std::int32_t>& fields);
  void SetOrderIcon(std::int16_t item, bool descending);
  void ChooseFont();
  void DefineSubSummary();
  void ReadBuffers();
  void CopyField(std::int16_t item);
  bool CheckCalculation();
  // Edit... (B_EDIT, B_EDIT2): the Calculation window over the field's expression.
  void EditExpression(std::int16_t button);
  // The names an expression of this part may use (columns, the searched or looped table's
  // fields, the report's built-in names, earlier accumulators and enclosing loops).
  std::vector<std::string> NameSpace();
  void WriteSpec(CRGPart& target);

  PartSettingsRequest* mRequest = nullptr;
  CRGPart mWork;
  std::string mCode, mRangeStart, mRangeEnd, mCategory, mName, mSecond, mHeading;
  std::vector<std::int32_t> mSortFields1, mSortFields2;  // stored sort field of each popup line
  bool mDescending1 = false, mDescending2 = false;
};

// The designer's Modify and double-click on a part: runs the window on the report's part
// (0-based); true when OK changed the part.
bool EditPartSettings(CReportDocument& report, std::size_t part);
// As EditPartSettings, with the caller's default part (replaced when "Make Default" is on).
bool EditPartSettings(CReportDocument& report, std::size_t part, CRGPart* defaultPart);
