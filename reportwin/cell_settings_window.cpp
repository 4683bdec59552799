/*
 * Edits one cell of a report in a modal form and works out which names its formulas may use.
 * EditCellSettings passes a request to CRGCellForm; Before copies the cell and the font list into
 * the form, ItemHit works on the items and those copies, and After compares and writes them back.
 * Before has to run ahead of the other steps, because they go through mRequest, which is null
 * until then. EditFormulaField links the two halves: CellFormulaNameSpace collects names from the
 * report, and EditReportFormula compiles the typed text against them in a temporary name table.
 */
#include "reportwin/cell_settings_window.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "accounting/periods.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "dialogs/font_style_window.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "records/loop_sources.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "reports/interp/report_accumulator.h"
#include "reportwin/data/cell_settings_window_colours_table.h"
#include "script/builtins/ask_builtins.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "selection/record_field_names.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/popup_menu.h"
#include "ui/framework/window.h"

using reportwin_data::kCellSettingsWindowColoursTable;

namespace {

// The items that follow the own-adornment box, ended by 0. C_WRAP is left out on purpose of the
// list's effect: word wrap stays available when the cell has no adornment of its own.
constexpr std::int16_t kAdornmentItems[] = {CRGCellForm::C_USCORE, CRGCellForm::C_DUSCORE, CRGCellForm::C_BOX,
                                            CRGCellForm::C_OSCORE, CRGCellForm::C_DOSCORE, 30, 31, 32, 33,
                                            CRGCellForm::C_SHADE, 35, 36, 37, 38, 0};
// The adornment boxes and their bits, as OK rebuilds the word.
constexpr std::pair<std::int16_t, std::int16_t> kAdornmentBits[] = {
    {CRGCellForm::C_USCORE, 0x4}, {CRGCellForm::C_DUSCORE, 0x10}, {CRGCellForm::C_BOX, 0x1},
    {CRGCellForm::C_OSCORE, 0x8}, {CRGCellForm::C_DOSCORE, 0x20}, {CRGCellForm::C_SHADE, 0x40},
    {CRGCellForm::C_WRAP, 0x200}};
// After sets this bit by display kind as well as from the C_WRAP box, so it must equal the C_WRAP
// row above.
constexpr std::int16_t kWordWrap = 0x200;
enum : std::int16_t { kDisplayText = 0, kDisplayImage = 1, kDisplayChart = 2, kDisplayBlank = 3, kDisplayBarcode = 4 };

const char* const kImageExamples =
    "Examples:\r\"PRODCODE or product:PRODCODE\"\r=\"transaction:\" + trn.sequencenumber\r"
    "=\"key:\"+asset.sequencenumber\r\"key:MyPrefix_MyKey\"";
const char* const kBarcodeExamples =
    "Examples:\r\"9780201379624\" (an EAN13 code)\r=\"Code128:\" + Code128(\"ABC-123\")\r"
    "=\"Code128:\" + Code128(Lookup(\"product\", code, \"barcode\"))\r\"qrcode:https://example.com/\"";

// The field a formula button edits and the one a colour button fills.
std::int16_t FieldOfButton(std::int16_t button) {
  // Each colour field has two buttons, the formula editor and the colour list, and both lead to
  // the same field. A button without a field gives 0.
  switch (button) {
    case CRGCellForm::B_EDIT: return CRGCellForm::E_TEXT;
    case CRGCellForm::B_TEXTCEDIT: case CRGCellForm::B_TEXTCPOP: return CRGCellForm::E_TEXTC;
    case CRGCellForm::B_LINECEDIT: case CRGCellForm::B_LINECPOP: return CRGCellForm::E_LINEC;
    case CRGCellForm::B_FILLCEDIT: case CRGCellForm::B_FILLCPOP: return CRGCellForm::E_FILLC;
    case CRGCellForm::B_DRILLEDIT: return CRGCellForm::E_DRILL;
    default: return 0;
  }
}

const char* ColourListOfButton(std::int16_t button) {
  // The result is matched against the "field" column of the colour table, so the words must be
  // spelled as they are there. Any button other than fill and line falls to "text".
  return button == CRGCellForm::B_FILLCPOP ? "fill" : button == CRGCellForm::B_LINECPOP ? "line" : "text";
}

}  // namespace

std::vector<std::string> NumberFormatPopupLines() {
  InitNumberFormatPatterns();
  std::vector<std::string> lines;
  for (int i = 0; i < kNumberFormatPatternCount; ++i) {
    std::string line = PStrToString(NumberFormatPatterns[i]);
    // The last pattern keeps its dots as they are; in the others a dot stands for the decimal
    // point and is shown in the user's form.
    if (i < kNumberFormatPatternCount - 1) std::replace(line.begin(), line.end(), '.', char(DecimalSeparator));
    lines.push_back(line);
  }
  return lines;
}

void FillNumberFormatPopup(CForm& form, std::int16_t item, const std::string& firstLines) {
  auto* formats = dynamic_cast<CPopup*>(form.GetPane(item));
  if (!formats) return;
  // Emptying the popup first lets the function be called again on the same form without doubling
  // the lines.
  formats->DeleteAllItems();
  formats->AppendItems(firstLines);
  // Patterns such as "0;(0)" contain characters that have a meaning in the firstLines string,
  // where ";" parts the lines. Adding them literally keeps one pattern on one line.
  for (const std::string& line : NumberFormatPopupLines()) formats->AppendLiteralItem(line);
}

std::int16_t FormatPopupLine(std::int32_t format) {
  return format >= 0 && format < kNumberFormatPatternCount ? std::int16_t(format + 3) : 1;
}

std::int32_t FormatFromPopupLine(std::int16_t line) { return line - 3 < 0 ? -1 : line - 3; }

char AlignmentForFormatLine(std::int16_t line) {
  if (line == 1) return 'L';
  if (line == 3 || line == 5 || line < 1) return 0;
  return 'D';
}

std::int16_t AlignmentPopupLine(char alignment) {
  // The order of the letters is the order of the popup lines; AlignmentFromPopupLine spells out
  // the same string, and the two must change together.
  static constexpr char kLetters[] = "LCRD";
  for (std::int16_t i = 0; i < 4; ++i)
    if (kLetters[i] == alignment) return std::int16_t(i + 1);
  return 1;
}

char AlignmentFromPopupLine(std::int16_t line) { return line >= 1 && line <= 4 ? "LCRD"[line - 1] : 'L'; }

std::string CurrencyCheckBoxTitle() {
  std::string symbol = PStrToString(StartNumFormatter().mCurrencySymbol);
  // A symbol of blanks only is erased whole, since find_first_not_of then returns npos, and the
  // title falls back to "$".
  symbol.erase(0, symbol.find_first_not_of(' '));
  return symbol.empty() ? "$" : symbol;
}

std::uint8_t NumberFlagsFromBoxes(bool currency, bool percent, bool blankZero) {
  // With all three boxes ticked the result is 0x1 | 0x4 = 0x5: the percent bit is looked at only
  // when currency is off, while the blank-zero bit is independent of both.
  return std::uint8_t((currency ? 0x1 : percent ? 0x2 : 0) | (blankZero ? 0x4 : 0));
}

std::vector<std::pair<std::string, std::string>> CellColourChoices(std::int16_t button) {
  const TsvTable& t = kCellSettingsWindowColoursTable;
  const std::size_t cField = t.Column("field"), cEntry = t.Column("entry"), cFormula = t.Column("formula");
  std::vector<std::pair<std::string, std::string>> choices;
  // Table order is kept, because the position in this list is the entry number that ItemHit gets
  // from the menu and hands to ChooseColour.
  for (std::size_t row = 0; row < t.rows; ++row)
    if (std::string_view(t.Cell(row, cField)) == ColourListOfButton(button))
      choices.emplace_back(t.Cell(row, cEntry), t.Cell(row, cFormula));
  return choices;
}

void CRGCellForm::Setup(void* parameter) {
  CForm::Setup(parameter);
  if (auto* name = dynamic_cast<CXEditText*>(GetPane(E_NAME))) name->maxLength = 30;
  for (std::int16_t item : {E_TEXT, E_TEXTC, E_LINEC, E_FILLC, E_DRILL})
    if (auto* field = dynamic_cast<CXEditText*>(GetPane(item))) field->SetFlags(field->editFlags | kEditNoFormulas);
  if (auto* width = dynamic_cast<CXEditText*>(GetPane(E_WIDTHDELTA))) {
    // Before and After clamp to the same 0 to 999, so the three places must agree.
    width->minimum = 0;
    width->maximum = 999;
  }
  FillNumberFormatPopup(*this, M_FORMAT, "None;(-");
  ForceButtonName(C_CURRENCY, CurrencyCheckBoxTitle());
}

bool CRGCellForm::Before(void* parameter) {
  mRequest = static_cast<CellSettingsRequest*>(parameter);
  // The index is checked here once; later methods use mRequest->cell without checking it again.
  if (!mRequest || !mRequest->report || mRequest->cell >= mRequest->report->cells.size()) return false;
  // Copying the whole cell also carries the members that have no item in the window, such as its
  // part and column numbers, through to OK unchanged.
  mWork = mRequest->report->cells[mRequest->cell];
  // The font dialog gets this copy of the list, so that fonts added during a cancelled run do not
  // reach the report.
  mFontList = mRequest->report->fontList;
  mKeepStandardFont = true;
  SetPopupItem(M_ALIGN, AlignmentPopupLine(mWork.alignment));
  SetPopupItem(M_FORMAT, FormatPopupLine(mWork.format));
  SetTextString(E_NAME, mWork.ident);
  SetTextString(E_TEXT, mWork.text);
  SetChecked(C_BOLD, (mWork.fontStyle & 0x1) != 0);
  SetChecked(C_ITALIC, (mWork.fontStyle & 0x2) != 0);
  // A stored width outside the range is shown at the nearest limit, so -5 appears as 0, and OK
  // then stores the shown value.
  SetLong(E_WIDTHDELTA, std::clamp<std::int32_t>(mWork.extraWidth, 0, 999));
  SetChecked(C_CELLADORN, mWork.ownAdornment != 0);
  for (const auto& [box, bit] : kAdornmentBits) SetChecked(box, (mWork.adornment & bit) != 0);
  SetTextString(E_TEXTC, mWork.textColour);
  SetTextString(E_LINEC, mWork.lineColour);
  SetTextString(E_FILLC, mWork.fillColour);
  SetChecked(C_ACCUM, mWork.addToAccumulators != 0);
  SetChecked(C_DRILL, !mWork.hotLink.empty());
  SetTextString(E_DRILL, mWork.hotLink);
  // Must follow the setting of C_DRILL, whose state it reads. False keeps the focus from jumping
  // to the link while the window opens.
  ApplyHotLink(false);
  SetChecked(C_CURRENCY, (mWork.numberFlags & 0x1) != 0);
  SetChecked(C_PERCENT, (mWork.numberFlags & 0x2) != 0);
  SetChecked(C_BLANKZERO, (mWork.numberFlags & 0x4) != 0);
  SetPopupItem(M_DISPLAY, mWork.display >= 0 && mWork.display < 0x7FFF ? std::int16_t(mWork.display + 1) : 1);
  ApplyCellAdornment();
  if (!mRequest->prototype) HideItem(C_DEFAULT);
  const bool opened = CForm::Before(parameter);
  SelectItem(E_TEXT);
  return opened;
}

void CRGCellForm::ApplyCellAdornment() { EnableItems(kAdornmentItems, IsSet(C_CELLADORN)); }

void CRGCellForm::ApplyHotLink(bool focus) {
  const std::int16_t items[] = {E_DRILL, B_DRILLEDIT, 0};
  EnableItems(items, IsSet(C_DRILL));
  if (focus && IsSet(C_DRILL)) SelectItem(E_DRILL);
}

bool CRGCellForm::ChooseFont() {
  CReportDocument& report = *mRequest->report;
  // The question is asked until the user overrides once; after that mKeepStandardFont is false and
  // the font dialog opens directly for the rest of this run.
  if ((report.reportFlags & kReportStandardFont) && mKeepStandardFont) {
    if (!HeadlessFlag) SysBeep();
    const std::int16_t answer =
        DoAlert("Override standard font",
                "This report has the Use Standard Report Font option set. To set a different font for a cell the "
                "option must be turned off.",
                0, nullptr, "Override", "Keep std font", nullptr, 0);
    if (answer != 1) return false;
    mKeepStandardFont = false;  // the report's option goes off with OK
  }
  FontStyleRecord record;
  // The font dialog takes the low bytes of size and style. The working copy is replaced only if it
  // is accepted, so a cancelled dialog leaves the wider stored values intact.
  record.size = std::int16_t(mWork.fontSize & 0xFF);
  record.style = std::uint8_t(mWork.fontStyle & 0xFF);
  std::int16_t fontNumber = mWork.fontNumber;
  // Cancelling the font dialog still returns true; false is kept for the user who declined to
  // override the standard font.
  if (!ChooseFontForItem(mFontList, record, fontNumber)) return true;
  mWork.fontNumber = fontNumber;
  mWork.fontSize = record.size;
  mWork.fontStyle = record.style;
  // The boxes are brought in line with the style chosen in the dialog, since both show the same
  // two bits of mWork.fontStyle.
  SetChecked(C_BOLD, (mWork.fontStyle & 0x1) != 0);
  SetChecked(C_ITALIC, (mWork.fontStyle & 0x2) != 0);
  return true;
}

bool CRGCellForm::EditFormulaField(std::int16_t field) {
  std::string text = GetTextString(field);
  // The editor works on the bare expression. The "=" that marks a formula in the field is taken
  // off here and put back below.
  if (!text.empty() && text[0] == '=') text.erase(0, 1);
  // The identifier is read from the name field, not from the stored cell, so a name typed a moment
  // ago already works in a colour formula. For the value itself it is withheld, as a value cannot
  // refer to itself by name.
  const ReportFormulaNames names = CellFormulaNameSpace(*mRequest->report, mRequest->cell, field != E_TEXT,
                                                        GetTextString(E_NAME, 30));
  std::string result;
  if (!EditReportFormula(text, names, result)) return false;
  // In the hot link field "[Ledger]" is stored as it is and an empty result clears the field,
  // whereas an expression such as "Title * 0" is stored as "=Title * 0".
  if (field == E_DRILL && (result.empty() || result[0] == '[')) SetTextString(field, result);
  else SetTextString(field, "=" + result);
  if (auto* edit = dynamic_cast<CXEditText*>(GetPane(field))) edit->SelectAll();
  modified = true;
  return true;
}

void CRGCellForm::ChooseColour(std::int16_t button, std::int16_t entry) {
  const auto choices = CellColourChoices(button);
  // Entries count from 1, so 0 and numbers past the end of the list leave the field and the
  // modified flag as they were.
  if (entry < 1 || entry > std::int16_t(choices.size())) return;
  SetTextString(FieldOfButton(button), choices[std::size_t(entry - 1)].second);
  modified = true;
}

void CRGCellForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case B_FONT:
      ChooseFont();
      return;
    case M_FORMAT:
      if (const char alignment = AlignmentForFormatLine(GetPopupItem(M_FORMAT)))
        SetPopupItem(M_ALIGN, AlignmentPopupLine(alignment));
      return;
    case B_EDIT: case B_TEXTCEDIT: case B_LINECEDIT: case B_FILLCEDIT: case B_DRILLEDIT:
      EditFormulaField(FieldOfButton(item));
      return;
    case C_BOLD:
      // Bold and italic go straight into the working copy because After does not read these boxes.
      // Changing one bit at a time keeps the other style bits, including those set in the font
      // dialog.
      mWork.fontStyle = std::int16_t(IsSet(C_BOLD) ? mWork.fontStyle | 0x1 : mWork.fontStyle & ~0x1);
      return;
    case C_ITALIC:
      mWork.fontStyle = std::int16_t(IsSet(C_ITALIC) ? mWork.fontStyle | 0x2 : mWork.fontStyle & ~0x2);
      return;
    case B_TEXTCPOP: case B_LINECPOP: case B_FILLCPOP: {
      Hmenu menu = NewPopupMenu(0);
      // The menu lines come from the same function that ChooseColour uses, so the chosen entry
      // number points at the matching formula.
      for (const auto& choice : CellColourChoices(item)) AppendMenuItems(menu, choice.first, false);
      const std::int16_t entry = PopUpMenuSelect(menu, GetPanePopupPoint(GetPane(item)), 0);
      DisposeMenu(menu);
      ChooseColour(item, entry);
      return;
    }
    case C_CELLADORN:
      ApplyCellAdornment();
      return;
    case C_DRILL:
      ApplyHotLink(true);
      return;
    case M_DISPLAY:
      if (GetPopupItem(M_DISPLAY) - 1 == kDisplayImage) {
        ShowCoachTip(kImageExamples, 0);
      } else if (GetPopupItem(M_DISPLAY) - 1 == kDisplayBarcode) {
        // The box is only a visible default here; After sets the wrap bit for barcodes even if the
        // user unticks it again.
        SetChecked(C_WRAP, true);
        ShowCoachTip(kBarcodeExamples, 0);
      }
      return;
    default:
      return;
  }
}

void CRGCellForm::After() {
  CRGCell& cell = mWork;
  cell.alignment = AlignmentFromPopupLine(GetPopupItem(M_ALIGN));
  cell.format = FormatFromPopupLine(GetPopupItem(M_FORMAT));
  cell.ident = GetTextString(E_NAME, 30);
  cell.text = GetTextString(E_TEXT);
  cell.textColour = GetTextString(E_TEXTC);
  cell.lineColour = GetTextString(E_LINEC);
  cell.fillColour = GetTextString(E_FILLC);
  cell.extraWidth = std::int16_t(std::clamp<std::int32_t>(GetLong(E_WIDTHDELTA), 0, 999));
  cell.ownAdornment = IsSet(C_CELLADORN) ? 1 : 0;
  // The word is built up from zero, so each bit that is to survive OK needs its row in
  // kAdornmentBits. Underscore, box and an image display give 0x4 | 0x1 | 0x200 = 0x205.
  cell.adornment = 0;
  for (const auto& [box, bit] : kAdornmentBits)
    if (IsSet(box)) cell.adornment = std::int16_t(cell.adornment | bit);
  cell.display = std::int16_t(GetPopupItem(M_DISPLAY) - 1);
  if (cell.display == kDisplayImage || cell.display == kDisplayChart || cell.display == kDisplayBarcode)
    cell.adornment = std::int16_t(cell.adornment | kWordWrap);
  cell.numberFlags = NumberFlagsFromBoxes(IsSet(C_CURRENCY), IsSet(C_PERCENT), IsSet(C_BLANKZERO));
  cell.addToAccumulators = IsSet(C_ACCUM) ? 1 : 0;
  // An unticked box drops the link even though its text is still in the disabled field.
  cell.hotLink = IsSet(C_DRILL) ? GetTextString(E_DRILL) : std::string();

  CReportDocument& report = *mRequest->report;
  CRGCell& stored = report.cells[mRequest->cell];
  // The report's option is cleared only if the user agreed to the override in this run and the
  // option is still set.
  const bool fontOptionOff = !mKeepStandardFont && (report.reportFlags & kReportStandardFont);
  // The comparison must come before the assignments below, which make both sides equal. The font
  // list and the report option count as changes even when the cell itself is the same.
  mChanged = !(stored == cell) || fontOptionOff || report.fontList != mFontList;
  stored = cell;
  // The list goes back together with the cell, whose font number may belong to a font added in the
  // dialog.
  report.fontList = mFontList;
  if (fontOptionOff) report.reportFlags = std::uint16_t(report.reportFlags & ~kReportStandardFont);
  // The prototype receives the finished cell, including the forced wrap bit. Updating it does not
  // count as a change of the report.
  if (mRequest->prototype && IsSet(C_DEFAULT)) *mRequest->prototype = cell;
  mRequest->changed = mChanged;
  CForm::After();
}

bool EditCellSettings(CReportDocument& report, std::size_t cell, CRGCell* prototype) {
  if (!gWindowSystem || cell >= report.cells.size()) return false;
  // The request lives on this stack frame for the whole modal run, and After reports back through
  // its changed member. An accepted window with nothing altered therefore still gives false.
  CellSettingsRequest request{&report, cell, prototype};
  return RunModalForm(new CRGCellForm, kCellSettingsForm, &request, nullptr) && request.changed;
}

// ---- Report formula names ----

namespace {

// A name table of the names over the global one, with the records whose fields it names.
class FormulaNameTable {
 public:
  // The table sits over the global one, so global names are found too, while the names added here
  // stay out of it.
  explicit FormulaNameTable(const ReportFormulaNames& names) : mTable(gNameTable, "report formula names") {
    for (const std::string& name : names.names) {
      Str255 pname;
      StringToPStr(name, pname);
      // The formula is only compiled, not evaluated for a result, so a numeric constant of 0 is
      // enough to make a name known.
      mTable.Insert(NewIdentifier(pname, kValueNumber, 0.0));
    }
    if (!CPeriods::Installed()) return;  // fields only with a document open
    for (const auto& [table, prefix] : names.recordTables) {
      // The records are held as members because the field names entered below belong to them and
      // are used as long as the table is.
      mRecords.push_back(NewRecordOnSelection(table));
      AddRecordFields(&mTable, mRecords.back().get(), false, prefix.empty() ? nullptr : prefix.c_str());
    }
  }
  // The destructor body runs before the members are destroyed, so the entries are disposed of
  // while the records behind their fields still exist.
  ~FormulaNameTable() { mTable.DisposeItems(); }
  CNameTable* Table() { return &mTable; }

 private:
  CNameTable mTable;
  std::vector<OwnedRecord> mRecords;
};

bool HasValue(std::int16_t kind) { return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 8; }

void AddUnique(std::vector<std::string>& names, const std::string& name) {
  // Empty names are dropped and the first of two equal names stays; the comparison is exact, so
  // names differing in case are both kept.
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// The End For that closes the For Each at index loop, or parts.size().
std::size_t EndForOf(const std::vector<CRGPart>& parts, std::size_t loop) {
  // Counting starts at the loop itself. For two nested loops at 0 and 1 with End Fors at 2 and 3,
  // the depth runs 1, 2, 1, 0, and loop 0 is closed by part 3.
  int depth = 0;
  for (std::size_t i = loop; i < parts.size(); ++i) {
    if (parts[i].partKind == kPartForEach) ++depth;
    if (parts[i].partKind == kPartEndFor && --depth == 0) return i;
  }
  return parts.size();
}

}  // namespace

std::vector<std::string> CustomControlNames(const CReportDocument& report) {
  std::vector<std::string> names;
  for (const CCustomControl& control : report.customControls) {
    // Skipped here are control kinds that give a formula nothing to read.
    if (!HasValue(control.controlKind)) continue;
    std::string name = control.label;
    const std::size_t colon = name.find(':');
    // "Rate: percent" becomes "Rate". A colon at the very end does not cut the label and is turned
    // into "_" by the loop below.
    if (colon != std::string::npos && colon + 1 < name.size()) name.resize(colon);
    for (std::size_t i = 0; i < name.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      // "Include zero" becomes "Include_zero", and "2nd rate" becomes "_nd_rate", since a digit
      // may not come first. The unsigned char keeps accented characters from reaching isalpha as
      // negative values.
      if (!(std::isalpha(c) || c == '_' || (i > 0 && std::isdigit(c)))) name[i] = '_';
    }
    AddUnique(names, name);
  }
  return names;
}

std::vector<std::string> ReportVariableNames() {
  std::vector<std::string> names;
  // The variables are numbered from 1, hence the inclusive upper bound.
  for (std::int16_t i = 1; i <= ReportVariableCount(); ++i) names.emplace_back(ReportVariableName(i));
  return names;
}

ReportFormulaNames CellFormulaNameSpace(const CReportDocument& report, std::size_t cell, bool ownIdentKnown,
                                        const std::string& ownIdent) {
  ReportFormulaNames space;
  space.names = CustomControlNames(report);
  if (ownIdentKnown) AddUnique(space.names, ownIdent);
  // The cell index must be in range; it is not checked here.
  const CRGCell& edited = report.cells[cell];
  std::vector<CRGPart> parts = report.parts;
  // Nest levels are computed on a copy, as the report is const and must not change just because a
  // formula is edited.
  ComputeNestLevels(parts);
  // Part numbers count from 1. A number below 1 is treated as the first part, and one past the end
  // gives an index the checks below reject.
  const std::size_t partIndex = std::size_t(std::max(edited.partNumber, 1) - 1);
  if (partIndex < parts.size() && parts[partIndex].partKind == kPartFindAccounts)
    space.recordTables.emplace_back(kAccountTable, "");
  for (const std::string& name : ReportVariableNames()) AddUnique(space.names, name);
  // This is the level still to be climbed out of. From level 2, a For Each at level 1 is taken and
  // lowers it to 1, so a second one at level 1 further up is passed over, while one at level 0 is
  // still taken.
  std::int16_t level = partIndex < parts.size() ? parts[partIndex].nestLevel : 0;
  // Walks upwards from the part just above the cell's own; for the first part the loop does not
  // run at all.
  for (std::size_t i = std::min(partIndex, parts.size()); i-- > 0;) {
    const CRGPart& part = parts[i];
    if (part.partKind == kPartAccumulatorOp) {
      // An accumulator operation above the cell counts whatever its nesting. Each column with an
      // identifier gives one name, such as "Net.COL2".
      for (const CRGColumn& column : report.columns) {
        if (column.ident.empty()) continue;
        AddUnique(space.names, part.AccumulatorName() + "." + column.ident);
      }
    } else if (part.partKind == kPartForEach && level > 0 && part.nestLevel < level && EndForOf(parts, i) > partIndex) {
      // Reached only for a loop whose End For lies below the cell's part, so the variable of a
      // loop already closed above is not offered.
      AddUnique(space.names, part.loopName);
      const std::int16_t table = ForEachToFile(part.loopSource);
      // A loop source without a table gives a negative number: the loop variable is then known,
      // but no fields are entered under its prefix.
      if (table >= 0 && !part.loopName.empty()) space.recordTables.emplace_back(table, part.loopName + ".");
      level = part.nestLevel;
    }
  }
  // Position is judged by part and column number, not by place in the list. The strict comparison
  // on the column leaves out the edited cell itself, whose name can only come from ownIdentKnown.
  for (const CRGCell& other : report.cells)
    if (other.partNumber < edited.partNumber ||
        (other.partNumber == edited.partNumber && other.columnNumber < edited.columnNumber))
      AddUnique(space.names, other.ident);
  AddUnique(space.names, "self");
  return space;
}

ExpressionFindings ExamineReportFormula(const std::string& text, const ReportFormulaNames& names) {
  // The table is built afresh for each check, so the names reflect the report as it is at that
  // moment.
  FormulaNameTable table(names);
  return ExamineExpression(text, table.Table(), IdentifierSource{});
}

bool CheckReportFormulaField(CXEditText& field, const ReportFormulaNames& names) {
  FormulaNameTable table(names);
  return CheckExpressionField(field, table.Table(), IdentifierSource{});
}

bool EditReportFormula(const std::string& text, const ReportFormulaNames& names, std::string& result) {
  const std::optional<AskAnswers> answers = AskValuesDialog({"title", "Calculation", "text", "Expression", text});
  // A cancelled dialog leaves result untouched, as does a formula that does not compile, so the
  // caller's field keeps its old text.
  if (!answers || !answers->accepted) return false;
  const std::string formula = answers->Text("Expression");
  // An empty answer is accepted without compiling, which lets the user clear a formula.
  if (!formula.empty() && formula[0] != '[') {
    const ExpressionFindings findings = ExamineReportFormula(formula, names);
    if (findings.error) {
      // The first three parts of the finding form the alert's heading and the fourth its detail
      // text.
      DoAlert((findings.params[0] + findings.params[1] + findings.params[2]).c_str(), findings.params[3].c_str(), 0,
              nullptr, kDefaultButtons, nullptr, nullptr, 0);
      return false;
    }
  }
  result = formula;
  return true;
}
