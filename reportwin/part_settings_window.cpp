/*
 * Edits one part of a report in a modal form: its kind, text or range, sorting, style and flags.
 * Setup keeps the caller's request, Before copies the part into mWork and the kind's text into
 * string buffers, and ChangedType lays out the fields that kind needs. While the form is open,
 * ItemHit reacts to the controls and CopyField moves typed text into the buffers, so it survives a
 * change of kind. On OK, AdjustControls makes the last checks and After writes boxes, popups and
 * buffers into the report's own part, which stays untouched until then.
 */
#include "reportwin/part_settings_window.h"

#include <cstdio>
#include <cstdlib>

#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "dialogs/font_style_window.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "dialogs/auto_fill.h"
#include "dialogs/calculation_dialog.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "records/loop_sources.h"
#include "records/schema_tables.h"
#include "reportwin/data/part_settings_window_account_types_table.h"
#include "reportwin/data/part_settings_window_builtin_names_table.h"
#include "reportwin/data/part_settings_window_kinds_table.h"
#include "reportwin/data/part_settings_window_loop_tables_table.h"
#include "reportwin/sub_summary_window.h"
#include "server/server_client_state.h"
#include "storage/schema.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"

using reportwin_data::kPartSettingsWindowKindsTable;
using reportwin_data::kPartSettingsWindowAccountTypesTable;
using reportwin_data::kPartSettingsWindowLoopTablesTable;
using reportwin_data::kPartSettingsWindowBuiltinNamesTable;

namespace {

// PartFlags bits the window owns.
constexpr std::uint32_t kColumnHeadings = 0x1, kTotals = 0x2, kSummaryOnly = 0x4, kInvisible = 0x100,
                        kPageHeads = 0x200, kFloating = 0x400, kRealPageHeads = 0x800, kTempRunning = 0x1000,
                        kFooter = 0x2000, kNoEllipsis = 0x4000;
constexpr std::uint8_t kBold = 0x1, kItalic = 0x2;
constexpr std::int16_t kUnknownKindItem = 29, kDefaultTypeItem = 5, kAscendingIcon = 162, kDescendingIcon = 163;
constexpr std::int32_t kAccumulatorNameLimit = 30;
constexpr std::int16_t kCalculateLine = 10;
constexpr const char* kOperations = "CADZ!+-Pp= ";  // the Operation popup's lines, from 1
constexpr const char* kChartTypes = "LCSP";
constexpr const char* kAlignments = "LCR";

// Ties a check box to one bit of a flag word, so that Before can load and After can store a whole
// group of boxes with the same loop.
struct CheckBit {
  std::int16_t item;
  std::uint32_t bit;
};
// kFloating and kNoEllipsis are left out on purpose of the loops: the first is stored only for
// accounts of a type, and the second is shown inverted, its box being checked when the bit is
// clear.
constexpr CheckBit kFlagBoxes[] = {{CRGPartForm::C_COLHEADS, kColumnHeadings}, {CRGPartForm::C_COLTOTS, kTotals},
                                   {CRGPartForm::C_SUMMARY, kSummaryOnly},     {CRGPartForm::C_INVISIBLE, kInvisible},
                                   {CRGPartForm::C_PAGEHEADS, kPageHeads},     {CRGPartForm::C_REALPAGEHEADS, kRealPageHeads},
                                   {CRGPartForm::C_TEMPRUNNING, kTempRunning}, {CRGPartForm::C_FOOTER, kFooter}};
constexpr CheckBit kAdornmentBoxes[] = {{CRGPartForm::C_BOX, 0x1},     {CRGPartForm::C_USCORE, 0x4},
                                        {CRGPartForm::C_OSCORE, 0x8},  {CRGPartForm::C_DUSCORE, 0x10},
                                        {CRGPartForm::C_DOSCORE, 0x20}, {CRGPartForm::C_SHADE, 0x40},
                                        {CRGPartForm::C_NUMERIC, 0x80}};
// The items ShowOptions shows or hides together. The check box and the button of the sub-summary
// are both here, but the button also needs enabling by the box's state.
constexpr std::int16_t kOptions[] = {CRGPartForm::C_COLHEADS, CRGPartForm::C_PAGEHEADS, CRGPartForm::C_COLTOTS,
                                     CRGPartForm::C_SUMMARY, CRGPartForm::C_INVISIBLE, CRGPartForm::C_SUBSUMMARY,
                                     CRGPartForm::B_SUBSUMMARY};
constexpr std::int16_t kRunning[] = {CRGPartForm::C_TEMPRUNNING, CRGPartForm::C_REALPAGEHEADS, CRGPartForm::C_FOOTER};
constexpr std::int16_t kFormat[] = {CRGPartForm::B_FONT,   CRGPartForm::C_BOLD,    CRGPartForm::C_ITALIC,
                                    CRGPartForm::C_USCORE, CRGPartForm::C_DUSCORE, CRGPartForm::C_BOX,
                                    CRGPartForm::C_OSCORE, CRGPartForm::C_DOSCORE, CRGPartForm::C_SHADE,
                                    CRGPartForm::C_NUMERIC};
// Every item of the kind-specific area; ChangedType hides them and shows the kind's.
constexpr std::int16_t kKindItems[] = {
    CRGPartForm::M_TYPE,  CRGPartForm::E_CODE_CAT, CRGPartForm::E_CODE1,   CRGPartForm::E_CODE2,     CRGPartForm::E_HEADING,
    CRGPartForm::E_FIND,  CRGPartForm::M_FOREACH,  CRGPartForm::T_HEADING, CRGPartForm::T_CODE1,     CRGPartForm::T_TO,
    CRGPartForm::B_EDIT,  CRGPartForm::C_FLOATING, CRGPartForm::B_EDIT2,   CRGPartForm::C_PARSEELLIPSIS};
// Shown only for a loop over a table; ChangedType hides them for every kind first and
// ChooseLoopTable brings them back.
constexpr std::int16_t kSortItems[] = {CRGPartForm::M_SORT,    CRGPartForm::M_SORT2, CRGPartForm::B_ORDER,
                                       CRGPartForm::C_SORTAND, CRGPartForm::B_ORDER2, CRGPartForm::C_SORT};
constexpr std::int16_t kLineItems[] = {CRGPartForm::E_LINEWID, CRGPartForm::LINEWID, CRGPartForm::T_LINEWID2,
                                       CRGPartForm::E_LINEC, CRGPartForm::T_LINEC};
// Types whose ledgers are the system's own (or the balance sheet's fixed ones): never floating.
constexpr const char* kFixedTypes[] = {"AP", "GR", "AR", "BK", "GP", "PL", "FA", "SF"};

// The second column of the first row whose first column is key; fallback when none.
std::int32_t Lookup(const TsvTable& table, std::int32_t key, std::size_t from, std::size_t to, std::int32_t fallback) {
  // Rows are tried in order, so the first of two equal keys wins. atoi reads a cell without a
  // leading number as 0, which makes such a cell match key 0.
  for (std::size_t r = 0; r < table.rows; ++r)
    if (std::atoi(table.Cell(r, from)) == key) return std::atoi(table.Cell(r, to));
  return fallback;
}

std::int16_t KindItem(std::int32_t kind) {
  return std::int16_t(Lookup(kPartSettingsWindowKindsTable, kind, 0, 1, kUnknownKindItem));
}
// The kind of a popup line; -2 for a separator or the "Mixed" line.
std::int32_t KindOfItem(std::int16_t item) {
  // Real kinds chosen from the popup are not negative, so ItemHit can take any negative result as
  // "no kind here" and put the old line back.
  return item < 1 ? -2 : Lookup(kPartSettingsWindowKindsTable, item, 1, 0, -2);
}
// The row of a kind known to be in the table.
std::size_t KindRow(std::int32_t kind) {
  const TsvTable& t = kPartSettingsWindowKindsTable;
  for (std::size_t r = 0; r < t.rows; ++r)
    if (std::atoi(t.Cell(r, 0)) == kind) return r;
  // Row 0 also answers for a kind that has no row, so ChangedType would then lay the form out by
  // the first row's settings.
  return 0;
}

std::string TypeCode(std::int16_t item) {
  const TsvTable& t = kPartSettingsWindowAccountTypesTable;
  for (std::size_t r = 0; r < t.rows; ++r)
    if (std::atoi(t.Cell(r, 0)) == item) return t.Cell(r, 1);
  // A line without a row gives an empty code, which ChooseAccountType treats as a type that may
  // float.
  return "";
}
std::int16_t TypeItem(const std::string& code) {
  const TsvTable& t = kPartSettingsWindowAccountTypesTable;
  for (std::size_t r = 0; r < t.rows; ++r)
    if (code == t.Cell(r, 1)) return std::int16_t(std::atoi(t.Cell(r, 0)));
  return kDefaultTypeItem;
}

std::int16_t LoopItem(std::int32_t code) {
  if (code == 4 || code == 5 || code == 26) return std::int16_t(code);
  return std::int16_t(Lookup(kPartSettingsWindowLoopTablesTable, code, 1, 0, 1));
}
std::int32_t LoopCode(std::int16_t item) { return Lookup(kPartSettingsWindowLoopTablesTable, item, 0, 1, 0); }

std::string Cut(std::string text, std::size_t limit) {
  // Counts bytes, not characters; shorter text comes back unchanged.
  if (text.size() > limit) text.resize(limit);
  return text;
}

std::string FieldNameText(ConstStr255Param name) {
  // The name is a Pascal string: byte 0 holds the length and the text follows without a closing
  // zero. The bytes 3, 'A', 'b', 'c' give "Abc"; a null pointer gives "".
  return name ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : std::string();
}

// The operations whose record carries a second text: another accumulator's name for '+' and '-',
// an expression for '='. WriteSpec and the length check in AdjustControls must agree on this, so
// both ask here.
bool UsesOperand(char op) { return op == '+' || op == '-' || op == '='; }

bool Beeps() { return !HeadlessFlag; }

}  // namespace

// Keeps only the pointer, so the request and the part it points to must outlive the form. The
// buffers are emptied because Before fills just those of the part's own kind, and the others must
// start blank if the user switches to them.
void CRGPartForm::Setup(void* parameter) {
  mRequest = static_cast<PartSettingsRequest*>(parameter);
  mCode.clear(), mRangeStart.clear(), mRangeEnd.clear(), mCategory.clear();
  mName.clear(), mSecond.clear(), mHeading.clear();
  for (std::int16_t item : {E_CODE_CAT, E_CODE1, E_CODE2})
    if (auto* field = dynamic_cast<CXEditText*>(GetPane(item)))
      field->SetFlags(kEditUpperCase | kEditNoLeadingSpace | kEditSpaceToUnderscore);
  for (std::int16_t item : {E_HEADING, E_CALC})
    if (auto* field = dynamic_cast<CXEditText*>(GetPane(item))) field->SetFlags(kEditNoFormulas);
  // AccumulatorLayout shows this field without setting a limit of its own and relies on this one.
  SetLimit(E_CALC, 200);
}

void CRGPartForm::Show(std::int16_t item, bool show) {
  if (show) ShowItem(item);
  else HideItem(item);
}

void CRGPartForm::Enable(std::int16_t item, bool enable) {
  if (enable) EnableItem(item);
  else DisableItem(item);
}

void CRGPartForm::SetLimit(std::int16_t item, std::int32_t limit) {
  // An item that is missing or is not an edit text is passed over silently.
  if (auto* field = dynamic_cast<CXEditText*>(GetPane(item))) field->maxLength = limit;
}

// Returns false when there is no part to edit or ChangedType does not know its kind. Everything is
// loaded into mWork and the controls, so leaving the form without OK needs no undo of the part's
// own values.
bool CRGPartForm::Before(void* parameter) {
  if (!CForm::Before(parameter)) return false;
  if (!mRequest || !mRequest->part) return false;
  mWork = *mRequest->part;
  const std::int32_t kind = mWork.partKind;
  if (kind == kMixedPartKind) {
    auto* popup = dynamic_cast<CPopup*>(GetPane(M_PARTTTYPE));
    // "Mixed" is not a regular line of the popup. It is appended at the end, selected through the
    // new line count, and the popup is disabled so that the kind cannot be changed.
    if (popup) popup->AppendLiteralItem("Mixed");
    SetPopupItem(M_PARTTTYPE, popup ? popup->LineCount() : 1);
    DisableItem(M_PARTTTYPE);
  } else {
    SetPopupItem(M_PARTTTYPE, KindItem(kind));
    SelectItem(M_PARTTTYPE);
  }
  for (std::int16_t i = 0; i < 3; ++i)
    if (mWork.alignment == kAlignments[i]) SetPopupItem(M_ALIGN, std::int16_t(i + 1));
  if (kind == kMixedPartKind || !mRequest->defaultPart) DisableItem(C_DEFAULT);
  for (const CheckBit& box : kFlagBoxes) SetChecked(box.item, (mWork.partFlags & box.bit) != 0);
  for (const CheckBit& box : kAdornmentBoxes) SetChecked(box.item, (mWork.adornment & box.bit) != 0);
  SetChecked(C_BOLD, (mWork.fontStyle & kBold) != 0);
  SetChecked(C_ITALIC, (mWork.fontStyle & kItalic) != 0);
  // The box means that ellipses are parsed while the stored bit means that they are not, hence the
  // inverted test; After inverts it again.
  SetChecked(C_PARSEELLIPSIS, (mWork.partFlags & kNoEllipsis) == 0);
  char number[32];
  std::snprintf(number, sizeof number, "%g", double(mWork.lineWidth));
  SetTextString(E_LINEWID, number);
  // The mask keeps the low 24 bits, so the text has six digits, such as #00FF80 for 0xFF80, and
  // matches the length After asks for.
  std::snprintf(number, sizeof number, "#%06X", unsigned(mWork.lineColour & 0xFFFFFF));
  SetTextString(E_LINEC, number);
  SetChecked(C_SUBSUMMARY, mWork.subSummary.has_value());
  Enable(B_SUBSUMMARY, mWork.subSummary.has_value());

  switch (kind) {
    case kPartHeading:
    case kPartRemark:
    case kPartChart:
      mHeading = mWork.SpecText();
      break;
    case kPartAccountCode:
      mCode = mWork.SpecText();
      break;
    case kPartAccountsOfCategory:
      mCategory = mWork.SpecText();
      break;
    case kPartAccountRange:
      mRangeStart = mWork.RangeFirst();
      mRangeEnd = mWork.RangeLast();
      break;
    case kPartAccumulatorOp: {
      const char operation = mWork.AccumulatorOperation();
      // Runs to the string's closing zero. An operation not in the list leaves the popup's line as
      // it was.
      for (std::int16_t i = 0; kOperations[i]; ++i)
        if (kOperations[i] == operation) SetPopupItem(M_ACCUM, std::int16_t(i + 1));
      mName = mWork.AccumulatorName();
      mSecond = mWork.AccumulatorOperand();
      // The packed operation has been taken apart into mName and mSecond. Without clearing it, a
      // switch to a find or condition kind would show those bytes as text, since these kinds
      // display mWork's spec directly.
      mWork.spec.fill(0);
      break;
    }
    case kPartForEach:
      SetPopupItem(M_FOREACH, LoopItem(mWork.loopSource));
      mSecond = mWork.SpecText();
      mName = mWork.loopName;
      break;
    case kPartAccountsOfType:
      SetPopupItem(M_TYPE, TypeItem(mWork.SpecText()));
      SetChecked(C_FLOATING, (mWork.partFlags & kFloating) != 0);
      // Must follow the setting of C_FLOATING: for a fixed type it clears and disables the box,
      // overriding a stored bit.
      ChooseAccountType();
      break;
    default:
      break;
  }
  if (kind == kPartForEach) {
    mDescending1 = mWork.sortDescending1 != 0;
    mDescending2 = mWork.sortDescending2 != 0;
  }
  return ChangedType();
}

// Hiding does not by itself change a box, and After reads hidden boxes too, so clear is what keeps
// old choices out of a kind without options. C_PAGEHEADS and C_SUBSUMMARY are not among the
// cleared boxes.
void CRGPartForm::ShowOptions(bool show, bool clear) {
  for (std::int16_t item : kOptions) Show(item, show);
  if (show) Enable(B_SUBSUMMARY, IsSet(C_SUBSUMMARY));
  if (!clear) return;
  for (std::int16_t item : {C_COLHEADS, C_COLTOTS, C_SUMMARY, C_INVISIBLE}) SetChecked(item, false);
}

// Unlike the options, these boxes are always cleared when hidden, so a kind without them stores
// none of the three flags.
void CRGPartForm::ShowRunning(bool show) {
  for (std::int16_t item : kRunning) {
    Show(item, show);
    if (!show) SetChecked(item, false);
  }
}

void CRGPartForm::EnableFormat(bool enable) {
  for (std::int16_t item : kFormat) Enable(item, enable);
}

// Rebuilds the kind-specific area from mWork.partKind and the buffers. It hides everything first
// and then shows what the kind needs, so it can follow any earlier layout. Callers that switch
// kinds must run ReadBuffers before, because the shared fields are overwritten here.
bool CRGPartForm::ChangedType() {
  const std::int32_t kind = mWork.partKind;
  if (kind < kMixedPartKind || kind > kPartChart) {
    LogMessage("[FAIL]  %s (%s, %d)", "", "CRGPartForm::ChangedType", 940);
    return false;
  }
  Show(M_ACCUM, kind == kPartAccumulatorOp);
  if (kind != kPartAccumulatorOp) {
    // AccumulatorLayout changes T_TO to "from" for a subtraction, so the range's wording is put
    // back when another kind takes over these items.
    SetTextString(T_TO, "to");
    SetTextString(T_CODE1, "Account Range from Account");
    HideItem(T_EQ);
    HideItem(E_CALC);
  }
  for (std::int16_t item : kSortItems) HideItem(item);
  Show(M_CHARTTYPE, kind == kPartChart);
  for (std::int16_t item : kLineItems) Show(item, kind == kPartLine);
  for (std::int16_t item : kKindItems) HideItem(item);

  const bool documentOpen = IsDocumentOpen();  // local or on the server
  auto label = [&](const char* text) {
    SetTextString(T_HEADING, text);
    ShowItem(T_HEADING);
  };
  auto field = [&](std::int16_t item, const std::string& text, std::int32_t limit) {
    SetLimit(item, limit);
    SetTextString(item, text);
    ShowItem(item);
  };
  // The common items from the kind's row, then the kind's own fields.
  const TsvTable& kinds = kPartSettingsWindowKindsTable;
  const std::size_t row = KindRow(kind);
  const std::string options = kinds.Cell(row, kinds.Column("options"));
  const std::string running = kinds.Cell(row, kinds.Column("running"));
  // The options column has three outcomes: "shown" shows the boxes, "hidden" hides and clears
  // them, and any other word hides them but leaves their checks alone.
  ShowOptions(options == "shown", options == "hidden");
  // "left" means that the running boxes stay exactly as the previous kind had them.
  if (running != "left") ShowRunning(running == "shown");
  EnableFormat(std::atoi(kinds.Cell(row, kinds.Column("format"))) != 0);
  Enable(M_ALIGN, std::atoi(kinds.Cell(row, kinds.Column("align"))) != 0);
  // Comes after the table-driven settings on purpose: AccumulatorLayout narrows the format,
  // alignment and options again by operation. The limits given here, such as 13 for an account and
  // 7 for a category, match the cuts in CopyField.
  switch (kind) {
    case kPartHeading:
      label("Heading:");
      field(E_HEADING, mHeading, 200);
      ShowItem(B_EDIT);
      FollowHeading();
      break;
    case kPartAccountCode:
      label("Account:");
      field(E_CODE_CAT, mCode, 13);
      break;
    case kPartAccountsOfCategory:
      label("Category");
      field(E_CODE_CAT, mCategory, 7);
      break;
    case kPartAccountsOfType:
      ShowItem(M_TYPE);
      ShowItem(C_FLOATING);
      break;
    case kPartAccountRange:
      ShowItem(T_CODE1);
      field(E_CODE1, mRangeStart, 13);
      ShowItem(T_TO);
      field(E_CODE2, mRangeEnd, 13);
      break;
    case kPartFindAccounts:
    case kPartFindLedgers:
    case kPartIf:
    case kPartElseIf:
      label(kind == kPartFindAccounts || kind == kPartFindLedgers ? "Find:" : "Condition:");
      field(E_FIND, mWork.SpecText(), 255);
      ShowItem(B_EDIT);
      Enable(B_EDIT, documentOpen);
      break;
    case kPartForEach:
      label("Identifier:");
      field(E_CODE_CAT, mName, 31);
      ShowItem(M_FOREACH);
      ShowItem(T_EQ);
      field(E_CALC, mSecond, 200);
      ChooseLoopTable();
      break;
    case kPartAccumulatorOp:
      AccumulatorLayout();
      break;
    case kPartRemark:
      label("Remark:");
      field(E_HEADING, mHeading, 255);
      break;
    case kPartChart:
      label("Table Text:");
      field(E_HEADING, mHeading, 255);
      SetPopupItem(M_CHARTTYPE, 2);  // Column unless the stored type is another
      for (std::int16_t i = 0; i < 4; ++i)
        if (mWork.chartType == kChartTypes[i]) SetPopupItem(M_CHARTTYPE, std::int16_t(i + 1));
      break;
    default:
      break;
  }
  return true;
}

// An expression heading (or none yet) can be built in the expression editor; plain text not.
void CRGPartForm::FollowHeading() {
  const std::string text = GetTextString(E_HEADING);
  Enable(B_EDIT, text.empty() || text[0] == '=');
}

// Lays the fields out for the operation now chosen in M_ACCUM. The same mSecond fills E_CODE2 for
// '+' and '-' and E_CALC for '=', and only one of the two fields is visible at a time, so
// ReadBuffers never takes it from both.
void CRGPartForm::AccumulatorLayout() {
  SetLimit(E_CODE1, kAccumulatorNameLimit);
  SetTextString(E_CODE1, mName);
  ShowItem(E_CODE1);
  for (std::int16_t item : {E_CODE_CAT, M_TYPE, T_HEADING, T_CODE1, E_HEADING, E_FIND}) HideItem(item);
  DisableItem(M_ALIGN);
  ShowOptions(false, true);
  // Cleared separately because ShowOptions does not clear this box.
  SetChecked(C_PAGEHEADS, false);
  const std::int16_t operation = GetPopupItem(M_ACCUM);
  const char op = operation >= 1 && operation <= 11 ? kOperations[operation - 1] : 0;
  const bool addOrSubtract = op == '+' || op == '-';
  Show(T_TO, addOrSubtract);
  Show(E_CODE2, addOrSubtract);
  if (addOrSubtract) {
    SetTextString(T_TO, op == '+' ? "to" : "from");
    SetLimit(E_CODE2, kAccumulatorNameLimit);
    SetTextString(E_CODE2, mSecond);
  }
  Show(T_EQ, op == '=');
  Show(E_CALC, op == '=');
  Show(B_EDIT, op == '=');
  if (op == '=') {
    SetTextString(T_EQ, "=");
    SetTextString(E_CALC, mSecond);
  }
  // Font and adornments apply only to the two 'P' operations; this overrides what ChangedType
  // enabled from the kind's row.
  EnableFormat(op == 'P' || op == 'p');
}

void CRGPartForm::ChooseAccountType() {
  const std::string code = TypeCode(GetPopupItem(M_TYPE));
  bool fixed = false;
  for (const char* type : kFixedTypes) fixed = fixed || code == type;
  if (fixed) SetChecked(C_FLOATING, false);
  Enable(C_FLOATING, !fixed);
}

void CRGPartForm::FillSortPopup(std::int16_t item, std::int16_t table, std::int32_t stored,
                                std::vector<std::int32_t>& fields) {
  auto* popup = dynamic_cast<CPopup*>(GetPane(item));
  fields.clear();
  if (!popup) return;
  popup->DeleteAllItems();
  auto append = [&](std::int16_t from, int sign) {
    const TableDescriptor* descriptor = SchemaTable(from);
    if (!descriptor) return;
    // The limit of 128 keeps a field number within the signed byte WriteSpec stores: the numbers
    // run from 0 to 127, or down to -127 for the second table.
    for (std::int16_t f = 0; f < descriptor->fieldCount && f < 128; ++f) {
      const FieldDescriptor& field = descriptor->fields[f];
      const std::string name = FieldNameText(field.name);
      if (name.empty() || (field.flags & kFieldHidden)) continue;
      if (from == kLedgerTable && (name == "Concat" || name == "System")) continue;
      if (from == kOffLedgerTable && (name == "PreferredBankCR" || name == "PreferredBankCP" || name == "UserNum" ||
                                      name == "UserText"))
        continue;
      popup->AppendLiteralItem(name);
      fields.push_back(sign * f);
    }
  };
  append(table, 1);
  // A loop over details can also sort by the fields of the transaction table. The sign tells the
  // two apart: 3 is field 3 of the detail table and -3 is field 3 of the transaction table.
  if (table == kDetailTable) append(kTransactionTable, -1);
  std::int16_t line = 1;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i] == stored) line = std::int16_t(i + 1);
  SetPopupItem(item, line);
}

// Also records the direction, so the arrow and the value After stores cannot drift apart. An item
// other than B_ORDER sets the second direction.
void CRGPartForm::SetOrderIcon(std::int16_t item, bool descending) {
  ForceButtonName(item, descending ? "\u2193" : "\u2191");
  (item == B_ORDER ? mDescending1 : mDescending2) = descending;
}

void CRGPartForm::ChooseLoopTable() {
  const std::int32_t code = LoopCode(GetPopupItem(M_FOREACH));
  // NameSpace reads the source from mWork, so it must follow the popup at once and not wait for
  // OK.
  mWork.loopSource = code;
  // A negative result means that the loop runs over a list typed as text. Such a loop has no
  // fields to sort by, and its E_CALC holds the list instead of a search.
  const std::int16_t table = ForEachToFile(code);
  const bool isTable = table >= 0;
  SetTextString(T_EQ, isTable ? "where:" : "list:");
  ShowItem(T_EQ);
  ShowItem(B_EDIT2);
  for (std::int16_t item : kSortItems) Show(item, isTable);
  Show(C_PARSEELLIPSIS, !isTable);
  if (!isTable) return;
  FillSortPopup(M_SORT, table, mWork.sortField1, mSortFields1);
  FillSortPopup(M_SORT2, table, mWork.sortField2, mSortFields2);
  SetOrderIcon(B_ORDER, mDescending1);
  SetOrderIcon(B_ORDER2, mDescending2);
  // A stored field of 0 means no sorting. The second sort depends on the first, so its controls
  // are enabled only through C_SORTAND, which C_SORT enables.
  SetChecked(C_SORT, mWork.sortField1 != 0);
  SetChecked(C_SORTAND, mWork.sortField2 != 0);
  Enable(M_SORT, IsSet(C_SORT));
  Enable(B_ORDER, IsSet(C_SORT));
  Enable(C_SORTAND, IsSet(C_SORT));
  Enable(M_SORT2, IsSet(C_SORTAND));
  Enable(B_ORDER2, IsSet(C_SORTAND));
}

void CRGPartForm::ChooseFont() {
  CReportDocument& report = *mRequest->report;
  if (report.reportFlags & kReportStandardFont) {
    if (Beeps()) SysBeep();
    const int answer = DoAlert("Override standard font",
                               "This report has the Use Standard Report Font option set. To set a different font for a "
                               "cell the option must be turned off.",
                               0, nullptr, "Override", "Keep std font", nullptr, 0);
    if (answer != 1) return;
    // This flag belongs to the report and not to the work copy, so it is cleared at once, before
    // the font is chosen.
    report.reportFlags &= std::uint16_t(~kReportStandardFont);
  }
  FontStyleRecord record;
  record.size = mWork.fontSize;
  record.style = std::uint8_t(mWork.fontStyle);
  record.mixed = mWork.partKind == kMixedPartKind;
  // The dialog works on copies, so cancelling it leaves mWork's font, size and style as they were.
  std::int16_t number = std::int16_t(mWork.fontNumber);
  if (!ChooseFontForItem(report.fontList, record, number)) return;
  mWork.fontNumber = std::uint16_t(number);
  mWork.fontSize = record.size;
  mWork.fontStyle = record.style;
  SetChecked(C_BOLD, (mWork.fontStyle & kBold) != 0);
  SetChecked(C_ITALIC, (mWork.fontStyle & kItalic) != 0);
}

// Starts from the part's sub-summary or, when it has none, from the default. Cancelling leaves
// mWork.subSummary as it was, possibly empty.
void CRGPartForm::DefineSubSummary() {
  SubSummarySpec spec = mWork.subSummary.value_or(InitDefaultSubSummary());
  if (!RunSubSummarySettings(spec)) return;
  mWork.subSummary = spec;
  modified = true;
}

void CRGPartForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case M_PARTTTYPE: {
      // Has to run before partKind changes, because CopyField chooses the buffer by the old kind.
      // A code typed for an account goes to mCode; after a switch to a category and back, it is
      // shown again.
      ReadBuffers();  // what was typed stays in its buffer across kinds
      const std::int32_t kind = KindOfItem(GetPopupItem(M_PARTTTYPE));
      if (kind < 0) {
        SetPopupItem(M_PARTTTYPE, KindItem(mWork.partKind));
        return;
      }
      mWork.partKind = kind;
      ChangedType();
      return;
    }
    case M_ACCUM:
      // The visible fields still belong to the previous operation here, so their text is saved
      // before the layout fills them again.
      ReadBuffers();
      AccumulatorLayout();
      return;
    case M_TYPE:
      ChooseAccountType();
      return;
    case E_HEADING:
      FollowHeading();
      return;
    case M_FOREACH:
      ChooseLoopTable();
      return;
    case M_CHARTTYPE: {
      const std::int16_t line = GetPopupItem(M_CHARTTYPE);
      if (line >= 1 && line <= 4) mWork.chartType = kChartTypes[line - 1];
      return;
    }
    case C_SUBSUMMARY:
      Enable(B_SUBSUMMARY, IsSet(C_SUBSUMMARY));
      // The box stays checked even if the settings are cancelled; After then stores the default
      // sub-summary. Clearing the box keeps the settings in mWork, ready for checking it again.
      if (IsSet(C_SUBSUMMARY)) DefineSubSummary();
      return;
    case B_SUBSUMMARY:
      DefineSubSummary();
      return;
    case B_EDIT:
    case B_EDIT2:
      EditExpression(item);
      return;
    case B_FONT:
      ChooseFont();
      return;
    case C_BOLD:
    case C_ITALIC: {
      const std::uint8_t bit = item == C_BOLD ? kBold : kItalic;
      // Kept in mWork as well as in the box, so that the font dialog opens with the style now
      // shown.
      mWork.fontStyle = std::int16_t(IsSet(item) ? (mWork.fontStyle | bit) : (mWork.fontStyle & ~bit));
      return;
    }
    case B_ORDER:
      SetOrderIcon(B_ORDER, !mDescending1);
      return;
    case B_ORDER2:
      SetOrderIcon(B_ORDER2, !mDescending2);
      return;
    case C_TEMPRUNNING:
    case C_REALPAGEHEADS:
      // The two exclude each other: checking one clears the other, while both may be off.
      if (IsSet(item)) SetChecked(item == C_TEMPRUNNING ? C_REALPAGEHEADS : C_TEMPRUNNING, false);
      return;
    case C_SORTAND:
      Enable(B_ORDER2, IsSet(C_SORTAND));
      Enable(M_SORT2, IsSet(C_SORTAND));
      return;
    case C_SORT:
      Enable(B_ORDER, IsSet(C_SORT));
      Enable(M_SORT, IsSet(C_SORT));
      Enable(C_SORTAND, IsSet(C_SORT));
      // Clears the second sort before its controls are enabled again by its state, so no second
      // sort is left active without a first.
      if (!IsSet(C_SORT)) SetChecked(C_SORTAND, false);
      Enable(B_ORDER2, IsSet(C_SORTAND));
      Enable(M_SORT2, IsSet(C_SORTAND));
      return;
    default:
      return;
  }
}

// Copies the text only once it has passed, so a calculation refused on leaving the field does not
// reach mSecond. AdjustControls relies on this: a difference between the field and mSecond shows
// text that has not been through here.
bool CRGPartForm::ValidateField(std::int16_t item) {
  if (!CForm::ValidateField(item)) return false;
  if (item == E_CALC && !CheckCalculation()) return false;
  CopyField(item);
  return true;
}

// Item 22 (a loop's search, an accumulator's calculation) names only what is known at this
// part; a loop over a list holds plain text.
bool CRGPartForm::CheckCalculation() {
  if (mWork.partKind == kPartForEach && ForEachToFile(LoopCode(GetPopupItem(M_FOREACH))) < 0) return true;
  auto* field = dynamic_cast<CXEditText*>(GetPane(E_CALC));
  return !field || CheckExpressionField(*field, nullptr, {NameSpace(), true});
}

// Opens the calculation dialog on the text of the field that belongs to the button. The button and
// the kind together decide the field, the sort of expression and whether unknown names count as
// errors.
void CRGPartForm::EditExpression(std::int16_t button) {
  const std::int32_t kind = mWork.partKind;
  FieldDialogSpec spec;
  std::int16_t field = E_CALC;
  std::string prefix;
  if (button == B_EDIT2) {
    // A loop over a list holds plain text, no expression.
    if (kind == kPartForEach && ForEachToFile(LoopCode(GetPopupItem(M_FOREACH))) < 0) {
      if (Beeps()) SysBeep();
      return;
    }
    spec.kind = kind == kPartForEach ? kSearchFunction : kResultExpression;
  } else if (kind == kPartHeading) {
    // A heading that begins with "=" is calculated from the text after it.
    field = E_HEADING;
    prefix = "=";
    spec.kind = kResultExpression;
    spec.unknownAreErrors = false;
  } else {
    field = E_FIND;
    spec.kind = kind == kPartIf || kind == kPartElseIf ? kConditionExpression : kSearchFunction;
    // An unknown name is an error in a search but is tolerated in a condition, as it is in a
    // heading.
    spec.unknownAreErrors = spec.kind == kSearchFunction;
  }
  std::string text = GetTextString(field);
  // The dialog sees the expression without its "=": "=A+B" is edited as "A+B" and gets the sign
  // back afterwards. A heading that was empty becomes an expression heading the same way.
  if (!prefix.empty() && text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
  spec.text = text;
  spec.names = NameSpace();
  spec.fields = spec.names;
  if (!RunCalculationDialog(spec)) return;
  SetTextString(field, prefix + spec.text);
  // Text set by the program does not go through ValidateField, so the buffer is brought up to date
  // here.
  CopyField(field);
  if (field == E_HEADING) FollowHeading();
  modified = true;
}

// Several kinds share one field, so the kind decides which buffer receives the text. Find and
// condition kinds have no buffer of their own: their text goes straight into the spec of mWork.
void CRGPartForm::CopyField(std::int16_t item) {
  const std::int32_t kind = mWork.partKind;
  const std::string text = GetTextString(item);
  switch (item) {
    case E_CODE_CAT:
      if (kind == kPartAccountCode) mCode = Cut(text, 13);
      else if (kind == kPartAccountsOfCategory) mCategory = Cut(text, 7);
      else if (kind == kPartForEach) mName = Cut(text, 31);
      break;
    case E_CODE1:
      if (kind == kPartAccumulatorOp || kind == kPartForEach) mName = Cut(text, 31);
      else mRangeStart = Cut(text, 13);
      break;
    case E_CODE2:
      if (kind == kPartAccumulatorOp) mSecond = Cut(text, 31);
      else mRangeEnd = Cut(text, 13);
      break;
    case E_HEADING:
      mHeading = text;
      break;
    case E_FIND:
      mWork.SetSpecText(text);
      break;
    case E_CALC:
      mSecond = text;
      break;
    default:
      break;
  }
}

// Collects the names an expression at this part may use: column identifiers, fields of the table
// being searched, built-in names, earlier accumulators and the identifiers of enclosing loops.
// Names may occur twice. The request's part must point into report.parts, because its position is
// found by subtracting pointers.
std::vector<std::string> CRGPartForm::NameSpace() {
  std::vector<std::string> names;
  const CReportDocument& report = *mRequest->report;
  std::vector<std::string> columns;
  for (const CRGColumn& column : report.columns)
    if (!column.ident.empty()) columns.push_back(column.ident);
  names.insert(names.end(), columns.begin(), columns.end());
  auto addFields = [&](std::int16_t table) {
    const TableDescriptor* descriptor = SchemaTable(table);
    for (std::int16_t f = 0; descriptor && f < descriptor->fieldCount; ++f)
      if (descriptor->fields[f].name) names.push_back(FieldNameText(descriptor->fields[f].name));
  };
  const std::int32_t kind = mWork.partKind;
  if (kind == kPartFindAccounts) addFields(kAccountTable);
  if (kind == kPartFindLedgers) addFields(kLedgerTable);
  if (kind == kPartForEach && ForEachToFile(mWork.loopSource) >= 0) addFields(ForEachToFile(mWork.loopSource));
  const TsvTable& builtins = kPartSettingsWindowBuiltinNamesTable;
  for (std::size_t r = 0; r < builtins.rows; ++r) names.push_back(builtins.Cell(r, 0));
  // Walking back: earlier accumulators by column, and the identifiers of the loops around.
  std::vector<CRGPart> parts = report.parts;
  ComputeNestLevels(parts);
  const std::size_t here = std::size_t(mRequest->part - report.parts.data());
  if (here >= parts.size()) return names;
  const bool calculating = kind == kPartAccumulatorOp && GetPopupItem(M_ACCUM) == kCalculateLine;
  std::int16_t level = parts[here].nestLevel;
  // The condition steps j down before the body runs, so the walk starts at the part before this
  // one and ends with part 0; for the first part it does nothing.
  for (std::size_t j = here; j-- > 0;) {
    const CRGPart& part = parts[j];
    if (part.partKind == kPartAccumulatorOp) {
      for (const std::string& accumulator : {part.AccumulatorName(), part.AccumulatorOperand()}) {
        if (accumulator.empty()) continue;
        // An accumulator is reached per column: "Tot" with a column "Amt" gives "Tot.Amt". The
        // bare name is added only while an '=' operation is being edited.
        for (const std::string& column : columns) names.push_back(accumulator + "." + column);
        if (calculating) names.push_back(accumulator);
      }
    } else if (part.partKind == kPartForEach && part.nestLevel < level) {
      if (!part.loopName.empty()) names.push_back(part.loopName);
      level = part.nestLevel;
    }
  }
  return names;
}

// The shown text fields into their buffers, as leaving each of them would.
void CRGPartForm::ReadBuffers() {
  // Hidden fields are skipped because they may still hold text of another kind, which CopyField
  // would put into the buffer of the present one.
  for (std::int16_t item : {E_CODE_CAT, E_CODE1, E_CODE2, E_HEADING, E_FIND, E_CALC})
    if (GetPane(item)->IsVisible()) CopyField(item);
}

// Stores only what the chosen kind uses. The mixed kind falls to the default case, so the target's
// own spec stays as it was.
void CRGPartForm::WriteSpec(CRGPart& target) {
  switch (mWork.partKind) {
    case kPartHeading:
    case kPartRemark:
    case kPartChart:
      target.SetSpecText(mHeading);
      break;
    case kPartAccountCode:
      target.SetSpecText(mCode);
      break;
    case kPartAccountsOfCategory:
      target.SetSpecText(mCategory);
      break;
    case kPartAccountsOfType: {
      // The two-letter code as the text the part bar and the interpreter read.
      target.SetSpecText(TypeCode(GetPopupItem(M_TYPE)));
      target.partFlags = IsSet(C_FLOATING) ? (target.partFlags | kFloating) : (target.partFlags & ~kFloating);
      break;
    }
    case kPartAccountRange:
      target.SetRange(mRangeStart, mRangeEnd);
      break;
    case kPartAccumulatorOp: {
      // The other name or expression only for the operations that read one.
      const char op = ChosenOperation();
      // mSecond can still hold text from an earlier choice: after a switch from '+' to 'C' the old
      // operand stays in the buffer but is not stored.
      target.SetAccumulatorOp(op, mName, UsesOperand(op) ? mSecond : std::string());
      break;
    }
    case kPartFindAccounts:
    case kPartFindLedgers:
    case kPartIf:
    case kPartElseIf:
      target.SetSpecText(Cut(mWork.SpecText(), 255));
      break;
    case kPartForEach: {
      target.loopSource = LoopCode(GetPopupItem(M_FOREACH));
      // Both start at 0, so a list loop or an unchecked sort stores no sort field, whatever the
      // popups show.
      target.sortField1 = target.sortField2 = 0;
      if (ForEachToFile(target.loopSource) >= 0) {
        const auto chosen = [&](std::int16_t item, const std::vector<std::int32_t>& fields) {
          const std::int16_t line = GetPopupItem(item);
          // A line outside the filled list gives 0, that is, no sorting; this covers an empty
          // popup.
          return line >= 1 && std::size_t(line) <= fields.size() ? std::int8_t(fields[std::size_t(line - 1)])
                                                                 : std::int8_t(0);
        };
        if (IsSet(C_SORT)) {
          target.sortField1 = chosen(M_SORT, mSortFields1);
          if (IsSet(C_SORTAND)) target.sortField2 = chosen(M_SORT2, mSortFields2);
        }
      }
      target.sortDescending1 = mDescending1 ? 1 : 0;
      target.sortDescending2 = mDescending2 ? 1 : 0;
      target.loopName = Cut(mName, 31);
      target.SetSpecText(mSecond);
      break;
    }
    default:
      break;
  }
}

char CRGPartForm::ChosenOperation() {
  const std::int16_t line = GetPopupItem(M_ACCUM);
  return line >= 1 && line <= 11 ? kOperations[line - 1] : ' ';
}

// An accumulator operation's record holds as many bytes as its operation character's code:
// names or an expression that do not fit would be cut when the report is saved, so OK
// refuses them.
void CRGPartForm::AdjustControls() {
  CForm::AdjustControls();
  // The checks below are for OK only; other items pass without them.
  if (currentItem != defaultItem) return;
  const std::int32_t kind = mWork.partKind;
  // A search of accounts or ledgers names only their fields and what the report knows.
  if ((kind == kPartFindAccounts || kind == kPartFindLedgers) && IsDocumentOpen()) {
    auto* field = dynamic_cast<CXEditText*>(GetPane(E_FIND));
    if (field && !CheckExpressionField(*field, nullptr, {NameSpace(), true})) valid = false;
  }
  // Item 22 typed but never left is checked as leaving it would check it.
  if (GetPane(E_CALC)->IsVisible() && GetTextString(E_CALC) != mSecond && !CheckCalculation()) valid = false;
  if (!valid || kind != kPartAccumulatorOp) return;
  ReadBuffers();
  const char op = ChosenOperation();
  // The limits of the single fields cannot ensure this, since it is the total that counts: '+' has
  // the character code 43, and two names of 30 bytes come to 60.
  if (CRGPart::AccumulatorOpFits(op, mName.size(), UsesOperand(op) ? mSecond.size() : 0)) return;
  DoAlert("The accumulator names are too long for this operation.",
          "Shorten the names or the expression so that they are stored whole.", 0, nullptr, kDefaultButtons, nullptr,
          nullptr, 0);
  valid = false;
}

// Writes into the report's part field by field instead of assigning mWork, so members the form
// does not handle keep their values. The visible fields are read first, since the one with the
// focus may not have been copied yet.
void CRGPartForm::After() {
  ReadBuffers();
  CRGPart& target = *mRequest->part;
  target.partKind = mWork.partKind;
  const std::int16_t align = GetPopupItem(M_ALIGN);
  if (align >= 1 && align <= 3) target.alignment = kAlignments[align - 1];
  target.fontNumber = mWork.fontNumber;
  target.fontSize = mWork.fontSize;
  // Bold and italic are taken from the boxes; other style bits set in the font dialog are carried
  // over.
  std::int16_t style = std::int16_t(mWork.fontStyle & ~(kBold | kItalic));
  if (IsSet(C_BOLD)) style |= kBold;
  if (IsSet(C_ITALIC)) style |= kItalic;
  target.fontStyle = style;
  target.adornment = 0;
  for (const CheckBit& box : kAdornmentBoxes)
    if (IsSet(box.item)) target.adornment |= std::uint16_t(box.bit);
  for (const CheckBit& box : kFlagBoxes)
    target.partFlags = IsSet(box.item) ? (target.partFlags | box.bit) : (target.partFlags & ~box.bit);
  target.partFlags = IsSet(C_PARSEELLIPSIS) ? (target.partFlags & ~kNoEllipsis) : (target.partFlags | kNoEllipsis);
  const std::string width = GetTextString(E_LINEWID);
  char* end = nullptr;
  const double lineWidth = std::strtod(width.c_str(), &end);
  // Needs a number at the start of the text and ignores what follows, so "2 pt" gives 2. Text
  // without a number and negative widths keep the old width.
  if (end != width.c_str() && lineWidth >= 0) target.lineWidth = float(lineWidth);
  const std::string colour = GetTextString(E_LINEC);
  unsigned value = 0;
  char extra = 0;
  // Exactly "#" and six hexadecimal digits; anything else keeps the colour.
  if (colour.size() == 7 && std::sscanf(colour.c_str(), "#%6x%c", &value, &extra) == 1) target.lineColour = value;
  target.chartType = mWork.chartType;
  if (IsSet(C_SUBSUMMARY)) target.subSummary = mWork.subSummary.value_or(InitDefaultSubSummary());
  else target.subSummary.reset();
  // Runs after the loops over the boxes because it adds the floating bit to the same partFlags.
  WriteSpec(target);
  // Comes last, so the default receives the finished part, including its spec.
  if (IsSet(C_DEFAULT) && mRequest->defaultPart) *mRequest->defaultPart = target;
  CForm::After();
}

// True only when the part really differs afterwards: OK without a change returns false, like a
// cancelled form, a part number out of range or a run without windows. The form works on a pointer
// into report.parts, so that vector must not grow or shrink while it is open.
bool EditPartSettings(CReportDocument& report, std::size_t part, CRGPart* defaultPart) {
  if (part >= report.parts.size() || HeadlessFlag || !gWindowSystem) return false;
  const CRGPart before = report.parts[part];
  PartSettingsRequest request{&report, &report.parts[part], defaultPart};
  if (!RunModalForm(new CRGPartForm, kPartSettingsForm, &request, nullptr)) return false;
  return !(report.parts[part] == before);
}

bool EditPartSettings(CReportDocument& report, std::size_t part) { return EditPartSettings(report, part, nullptr); }
