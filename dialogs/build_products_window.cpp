/*
 * Builds a quantity of a product from its components and collects the serial or batch numbers this
 * needs. RecomputeBuild is the centre: a change of code, quantity or location leads there, and it
 * looks the product up, has the components checked and refills the lines. Form and grid work on
 * one shared vector of lines; the grid edits it through a pointer and reports cell changes to the
 * form by command. AdjustControls then decides whether Build is possible. After recomputes once
 * more before it posts, and returns the outcome in the caller's request.
 */
#include "dialogs/build_products_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "accounting/stock_check.h"
#include "books/code_record.h"
#include "books/item_stock.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/serial_chooser.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/bartender.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

namespace {

using Item = CBuildForm::Item;
using Column = CProdBuildSerialList::Column;

// The expiry items are kept apart from the serial items because they show only when the first line
// is a product that expires.
constexpr std::int16_t kSerialItems[] = {Item::L_SERIALS, Item::T_SERIAL, Item::B_BUTTON, Item::B_BUTTON1,
                                         Item::B_BUTTON2, Item::B_BUTTON3};
constexpr std::int16_t kExpiryItems[] = {Item::E_EXPIRY, Item::T_EXPIRY};
// The largest quantity asked of the components when finding how many they allow.
constexpr double kAskEverything = 99999999999.99;
// A batch group's quantities must meet what it needs within this; a shortfall past the
// smaller one splits the line.
constexpr double kBatchTolerance = 1e-4, kSplitTolerance = 1e-6;
constexpr std::int32_t kQuantityEditFormat = 11;
// Both limits count bytes, so texts are shortened with CutUTF8 before they are stored.
constexpr std::size_t kCellBytes = 31, kLocationBytes = 15;
constexpr char kRememberedLocation[] = "preferredStockLocation";
constexpr char kNoRecipe[] =
    "There is no manufacturing recipe for this product. You can build it by manually creating a stock transfer "
    "journal.";
constexpr char kNegativeStockTip[] = "Some components will go into negative stock";

// The stock locations the document's stock records name, in order.
std::set<std::string> StockLocations() {
  // The set sorts and drops duplicates: stock rows at B, A and B give the two entries A and B.
  std::set<std::string> locations;
  // One record serves as the cursor; LoadAt refills it for each row of its selection.
  OwnedRecord row = NewRecordOnSelection(kInventoryTable);
  CSelection* rows = row->Selection();
  rows->SelectAll();
  for (std::int32_t i = 0; i < rows->Count(); ++i)
    if (row->LoadAt(i) && !row->GetFieldString(InventoryFields::Location).empty())
      locations.insert(row->GetFieldString(InventoryFields::Location));
  return locations;
}

std::string Figure(double value) {
  char text[40];
  // Ten significant digits without trailing zeros: 12.50 shows as 12.5 and 3 as 3.
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

bool TracksLocations() { return gGlobal && gGlobal->Boolean(kBooleanStockLocationTracking); }

std::string RememberedLocation() { return gGlobal ? gGlobal->Text(kRememberedLocation) : std::string(); }

void RememberLocation(const std::string& location) {
  if (gGlobal) gGlobal->SetText(kRememberedLocation, CutUTF8(location, kLocationBytes));
}

// What the other lines of the component already take of its batch (or serial) numbers.
double OthersQuantity(const BuildSerialList& lines, std::size_t row) {
  double sum = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (i != row && lines[i].itemCode == lines[row].itemCode) sum += lines[i].quantity;
  return sum;
}

// What the lines of the row's component together give short of what it needs (negative:
// more than it needs).
double ComponentShortfall(const BuildSerialList& lines, std::size_t row) {
  // The line's own quantity and the others' add up to the same total whichever line of the
  // component is asked: a need of 10 with lines of 4 and 3 gives 3 for both.
  return lines[row].needed - lines[row].quantity - OthersQuantity(lines, row);
}

}  // namespace

// The pointer leads into the vector, so an insert or erase makes it invalid; fetch it again after
// either. Null stands for no list or a row out of range.
CBuildSerial* CProdBuildSerialList::Line(std::int32_t row) const {
  if (!serialLines || row < 0 || row >= std::int32_t(serialLines->size())) return nullptr;
  return &(*serialLines)[std::size_t(row)];
}

// The row count is a copy of the vector's size, so this must follow whatever adds or removes
// lines. A current cell beyond the new end is dropped.
void CProdBuildSerialList::Refresh() {
  rowCount = serialLines ? std::int32_t(serialLines->size()) : 0;
  if (currentCell.row >= rowCount) currentCell = {};
  InvalidateRect(frame);
}

std::string CProdBuildSerialList::GetText(std::int32_t row, std::int32_t column) {
  const CBuildSerial* line = Line(row);
  if (!line) return {};
  Str255 text = {0};
  line->GetText(std::int16_t(column), text);
  return PStrToString(text);
}

void CProdBuildSerialList::SetText(std::int32_t row, std::int32_t column, const std::string& text) {
  CBuildSerial* line = Line(row);
  if (!line) return;
  if (column == kSerialBatch) {
    // ValidateCell has already run the chooser for this row, and the identifier chosen may differ
    // from the typed text, which is therefore ignored here. The mark is used once, so the next
    // edit of the row counts again.
    if (mEntered == row) {  // the check has stored the number it took
      mEntered = -1;
      return;
    }
    // A product still to be built has no number in stock to look up, so its text is stored
    // directly; a component's number goes through the chooser.
    if (line->produced) {
      line->serial = CutUTF8(text, kCellBytes);  // a new number, as typed
    } else if (text != line->serial) {
      EnterBuildSerial(row, text);
    }
    return;
  }
  if (column != kQty || !line->batch) return;
  Str255 pascal;
  StringToPStr(text, pascal);
  line->SetText(std::int16_t(column), pascal);
  // What the component's lines give short of its need goes on a new line for another batch.
  const double shortfall = ComponentShortfall(*serialLines, std::size_t(row));
  // With a need of 10, cutting the only line from 10 to 6 leaves 4, which goes on a new line just
  // below with the same component and need but no number.
  if (shortfall > kSplitTolerance) {
    // Copied before the insert, which may move the vector's storage and leave line dangling.
    CBuildSerial rest = *line;
    rest.serial.clear();
    rest.quantity = shortfall;
    serialLines->insert(serialLines->begin() + row + 1, rest);
    Refresh();
  }
}

std::int16_t CProdBuildSerialList::Type(CellRef cell) { return cell.column == kQty ? kCellNumber : kCellText; }

std::int16_t CProdBuildSerialList::Format(CellRef cell) {
  return cell.column == kQty ? std::int16_t(kQuantityEditFormat) : CEditCList::Format(cell);
}

std::int32_t CProdBuildSerialList::Length_(CellRef) { return std::int32_t(kCellBytes); }

// Quantities can be edited for component batches only: a produced batch takes its quantity from
// the build quantity, and a serial number is not split.
bool CProdBuildSerialList::IsCellEditable(CellRef cell) {
  const CBuildSerial* line = Line(cell.row);
  if (!line || (form && form->readOnly)) return false;
  if (cell.column == kQty) return line->batch && !line->produced;
  return cell.column == kSerialBatch;
}

bool CProdBuildSerialList::ValidateCell(CellRef cell, const std::string& text) {
  const CBuildSerial* line = Line(cell.row);
  if (cell.column != kSerialBatch || !line || line->produced || text == line->serial) return true;
  EnterBuildSerial(cell.row, text);
  // Marked even when the chooser took nothing. The line has then been emptied, and SetText must
  // neither ask again nor put the typed text back. The cell is accepted all the same, since a
  // missing number keeps Build off.
  mEntered = cell.row;
  return true;
}

// Prompts where a number is missing, in blue for products to be numbered and in red for components
// to be picked from stock.
bool CProdBuildSerialList::DrawEmptyCell(CellRef cell, const Rect& rect) {
  const CBuildSerial* line = Line(cell.row);
  if (!line || cell.column != kSerialBatch) return false;
  const char* text = line->produced ? "allocate new serial/batch #" : line->batch ? "select batch #" : "select serial #";
  SetForeColour(line->produced ? RGBColour(0, 0, 128) : RGBColour(208, 0, 0), 1.0f);
  DrawText(text, std::int16_t(std::strlen(text)), {rect.left + 2, rect.top + 1, rect.right - 2, rect.bottom}, 'L');
  return true;
}

void CProdBuildSerialList::UpdateMenus() {
  CEditList::UpdateMenus();
  const CBuildSerial* line = Line(currentCell.row);
  // Deleting is offered only while a batch component has more than one line, so its last line
  // cannot be removed.
  const bool split = line && line->batch && CountBuildSerials(*serialLines, line->itemCode) > 1;
  if (split) EnableMenuCommand(kDeleteLineCommand);
  NameDeleteLine(split);
}

void CProdBuildSerialList::NameDeleteLine(bool split) {
  // A saved title doubles as the sign that the command is renamed. Without this test a second call
  // would save the replacement as the menu's own title.
  if (!gBartender || split == !mDeleteLineTitle.empty()) return;
  if (split) {
    // The menu's own title, without its accelerator (which the menu keeps), to give back.
    mDeleteLineTitle = gBartender->GetCmdText(kDeleteLineCommand);
    mDeleteLineTitle = mDeleteLineTitle.substr(0, mDeleteLineTitle.find('\t'));
    SetMenuCommandText(kDeleteLineCommand, "Delete Batch Split");
  } else {
    SetMenuCommandText(kDeleteLineCommand, mDeleteLineTitle.c_str());
    mDeleteLineTitle.clear();
  }
}

void CProdBuildSerialList::Dispose() {
  // The menu is reached through a global and not owned by the grid, so its title is given back
  // before the grid goes.
  NameDeleteLine(false);
  CEditCList::Dispose();
}

void CProdBuildSerialList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kAddLineCommand || command == kInsertLineCommand) return;  // the build makes the lines
  if (command != kDeleteLineCommand) {
    CEditCList::DoCommand(command, a, b);
    return;
  }
  const std::int32_t row = currentCell.row;
  const CBuildSerial* line = Line(row);
  if (!line || !line->batch || CountBuildSerials(*serialLines, line->itemCode) < 2) return;
  // The editor is closed and the current cell cleared before the erase, so neither still refers to
  // a row that has moved or gone.
  CloseEditor();
  currentCell = {};
  serialLines->erase(serialLines->begin() + row);
  Refresh();
  // The form knows the notice by this bit and rechecks Build. Deleting the 4 of a 6 and 4 split
  // leaves the need of 10 short, so Build goes off until the quantities add up again.
  if (owner && baseCommand > 0) owner->DoCommand(std::int32_t(std::uint32_t(baseCommand) | kCellNoticeBit));
}

// Puts the typed text to the serial chooser and stores the identifier and location it returns.
// Empty text, an unknown product or a refused choice clears both but leaves the quantity alone.
bool CProdBuildSerialList::EnterBuildSerial(std::int32_t row, const std::string& typed) {
  CBuildSerial* line = Line(row);
  if (!line) return false;
  OwnedRecord record = FindRecordByCode(kProductTable, line->itemCode);
  auto* part = dynamic_cast<CProduct*>(record.get());
  bool taken = false;
  if (part && !typed.empty()) {
    double wanted = line->batch ? line->needed : 1;
    // Tells the chooser what the component's other lines already hold; this row, other components
    // and lines without a number are left out.
    CSerialLocationList inUse;
    inUse.batches = line->batch;
    for (std::size_t i = 0; i < serialLines->size(); ++i) {
      const CBuildSerial& other = (*serialLines)[i];
      if (std::int32_t(i) == row || other.itemCode != line->itemCode || other.serial.empty()) continue;
      inUse.AddSerial(other.serial, other.location, other.quantity);
    }
    // A batch line wants only what the others leave: with a need of 10 and 6 elsewhere it wants 4,
    // and a batch with 3 available gives it 3.
    if (line->batch) wanted -= OthersQuantity(*serialLines, std::size_t(row));
    SerialChoice choice;
    taken = ChooseSerialBatch(typed, part->InventoryLink(), line->itemCode, location, &inUse, choice);
    if (taken) {
      line = Line(row);  // the chooser ran its own loop
      line->serial = CutUTF8(choice.identifier, kCellBytes);
      line->location = CutUTF8(choice.location, kLocationBytes);
      if (line->batch) line->quantity = std::min(wanted, choice.available);
    }
  }
  if (!taken) {
    line->serial.clear();
    line->location.clear();
  }
  // The choice can change location and quantity as well as the number, so all three cells are
  // redrawn.
  for (std::int32_t column : {kSerialBatch, kLocation, kQty}) InvalidateCell({column, row});
  return taken;
}

CPane* CBuildForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_SERIALS) return CForm::InstallListPane(spec, item);
  mFrame = new CEdList;
  grid = new CProdBuildSerialList;
  // The grid borrows the form's own vector, so both see each change at once; the form must keep it
  // alive as long as the grid uses it.
  grid->serialLines = &serialLines;
  grid->canAddLines = false;
  grid->reorderSuppressed = true;
  mFrame->Install(this, window, grid, kBuildSerialColumns, spec.bounds, item);
  return mFrame;
}

bool CBuildForm::Before(void* parameter) {
  mRequest = static_cast<BuildRequest*>(parameter);
  // Without a request there is nowhere to return the result, and without the grid the later steps
  // would use a null pointer, so opening is abandoned.
  if (!mRequest || !grid) {
    abortOpening = true;
    return false;
  }
  auto* locations = dynamic_cast<CPopup*>(GetPane(M_LOCATION));
  if (locations && TracksLocations()) {
    locations->DeleteAllItems();
    locations->AppendLiteralItem("Default");
    // Positions count from 1 and "Default" is the first, so only a choice above 1 names a
    // location. With A and B listed and B remembered, 3 is chosen; a remembered location no longer
    // in stock falls back to 1.
    std::int16_t chosen = 1, position = 1;
    const std::string remembered = RememberedLocation();
    for (const std::string& location : StockLocations()) {
      locations->AppendLiteralItem(location);
      ++position;
      if (!remembered.empty() && location == remembered) chosen = position;
    }
    SetPopupItem(M_LOCATION, chosen);
    grid->location = chosen > 1 ? remembered : std::string();
  } else {
    HideItem(M_LOCATION);
  }
  serialLines.clear();
  grid->Refresh();
  // Both dates are set before RecomputeBuild runs, which copies the expiry into the first line
  // and, through AdjustControls, requires a build date.
  SetDate(E_EXPIRY, DateToday());
  SetDate(E_BUILDDATE, DateToday());
  for (std::int16_t item : kSerialItems) HideItem(item);
  for (std::int16_t item : kExpiryItems) HideItem(item);
  // The scripts' buttons are theirs to enable, show and retitle, as an overlay's items are.
  for (std::int16_t item : {B_BUTTON, B_BUTTON1, B_BUTTON2, B_BUTTON3})
    if (CPane* button = GetPane(item)) button->overlayItem = true;
  SizeToCorner(T_NO_SER);
  SetTextString(E_CODE, mRequest->code);
  OwnedRecord item = mRequest->code.empty() ? OwnedRecord() : FindRecordByCode(kProductTable, mRequest->code);
  if (item) SetFloat(E_BUILD, item->GetNumber(ProductFields::NormalBuildQty));
  // Recorded as checked, so validating the same code later keeps the lines already filled in.
  mLastCheckedCode = mRequest->code;
  RecomputeBuild();
  return CForm::Before(parameter);
}

// Resizes the window so that its client area ends at the item's bottom right corner. An item at
// 400, 200 sized 50 by 20 asks for 450 by 220, and the difference between window and client
// rectangles is added for the borders.
void CBuildForm::SizeToCorner(std::int16_t item) {
  const CPane* corner = GetPane(item);
  if (!corner || !window || !window->hwnd || !gWindowSystem) return;
  const std::int32_t width = corner->hEncl + corner->frame.Width(), height = corner->vEncl + corner->frame.Height();
  const Rect outer = gWindowSystem->GetWindowRect(window->hwnd);
  const Rect client = gWindowSystem->GetClientRect(window->hwnd);
  if (client.Width() == width && client.Height() == height) return;
  // Lowered first, so that the window's minimum does not stand in the way of the smaller width.
  window->minWidth = std::min(window->minWidth, width);
  gWindowSystem->SetWindowPos(window->hwnd, 0, 0, 0, width + outer.Width() - client.Width(),
                              height + outer.Height() - client.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (window->contentPane) window->contentPane->FitToEnclosure(true, true);
}

void CBuildForm::RecomputeBuild() {
  const std::string code = GetTextString(E_CODE, 32);
  OwnedRecord record = code.empty() ? OwnedRecord() : FindRecordByCode(kProductTable, code);
  auto* item = dynamic_cast<CProduct*>(record.get());
  mHasRecipe = item && (RawField32(*item, ProductFields::Flags) & kItemBuilt) != 0;
  maxBuildQty = minBuildQty = 0;
  std::string limits;
  if (!item) {
    SetTextString(T_PRODNAME, "");
    SetTextString(T_UNITS, "");
    SetTextString(T_LIMIT, "");
    serialLines.clear();
  } else {
    SetTextString(T_PRODNAME, item->GetFieldString(ProductFields::Description));
    SetTextString(T_UNITS, item->GetFieldString(ProductFields::SellUnit));
    if (mHasRecipe) {
      // The first check asks for a huge quantity to learn the maximum and the text of what limits
      // it, and passes no lines. The second, below, uses the quantity entered and fills the lines;
      // its own limits are discarded.
      CheckBuildComponents(*item, kAskEverything, maxBuildQty, limits, nullptr);
      minBuildQty = item->GetNumber(ProductFields::MinBuildQty);
      // A quantity of practically zero becomes 1, so the second check has something to work with.
      if (std::fabs(GetFloat(E_BUILD)) < kBatchTolerance) SetFloat(E_BUILD, 1);
      double unused = 0;
      std::string unusedLimits;
      CheckBuildComponents(*item, GetFloat(E_BUILD), unused, unusedLimits, &serialLines);
    } else {
      serialLines.clear();
    }
    SetTextString(T_LIMIT, limits);
  }
  SetTextString(T_MAX, Figure(maxBuildQty));

  if (!serialLines.empty()) {
    const CBuildSerial& first = serialLines.front();
    // Looking only at the two ends relies on produced lines standing before the component lines.
    const bool built = first.produced, parts = !serialLines.back().produced;
    SetTextString(T_SERIAL, std::string("Provide serial/batch numbers for ") + (built ? "built products" : "") +
                                (built && parts ? " and " : "") + (parts ? "parts" : ""));
    if (built && first.expires) {
      for (std::int16_t shown : kExpiryItems) ShowItem(shown);
      serialLines.front().expiry = GetDate(E_EXPIRY);
    } else {
      for (std::int16_t hidden : kExpiryItems) HideItem(hidden);
    }
    // A produced batch is as large as the build, so its quantity follows the field each time.
    if (built && first.batch) serialLines.front().quantity = GetFloat(E_BUILD);
    // Produced lines and lines without a number follow the chosen location; a component that has
    // its number keeps the location where it was found.
    if (TracksLocations())
      for (CBuildSerial& line : serialLines)
        if (line.produced || line.serial.empty()) line.location = grid->location;
    const bool batches = std::any_of(serialLines.begin(), serialLines.end(), [](const CBuildSerial& l) { return l.batch; });
    if (mFrame && mFrame->columnSet != (batches ? kBuildSerialColumns : kBuildSerialOnlyColumns))
      mFrame->SetColumnSet(batches ? kBuildSerialColumns : kBuildSerialOnlyColumns);
    SizeToCorner(T_SHOW_SER);
    for (std::int16_t shown : kSerialItems) ShowItem(shown);
    grid->Refresh();
  } else {
    for (std::int16_t hidden : kSerialItems) HideItem(hidden);
    for (std::int16_t hidden : kExpiryItems) HideItem(hidden);
    grid->Refresh();
    SizeToCorner(T_NO_SER);
  }
  const bool serialParts = std::any_of(serialLines.begin(), serialLines.end(),
                                       [](const CBuildSerial& l) { return !l.produced && !l.batch; });
  const double quantity = GetFloat(E_BUILD);
  // Exceeding the maximum only brings up a tip: AdjustControls does not test it, so a build of 8
  // with a maximum of 5 can still go ahead.
  if (mHasRecipe && quantity > 0 && quantity > maxBuildQty + kBatchTolerance && !serialParts && !HeadlessFlag)
    ShowToolTip(GetPane(E_BUILD), kNegativeStockTip);
  mHasRecipe ? EnableItem(E_BUILD) : DisableItem(E_BUILD);
  // Comes last because it judges the lines, limits and recipe flag set above.
  AdjustControls();
}

void CBuildForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case E_CODE:
    case E_BUILD:
      RecomputeBuild();
      break;
    case M_LOCATION:
      if (TracksLocations()) {
        const std::int16_t chosen = GetPopupItem(M_LOCATION);
        grid->location = chosen > 1 ? GetPopupText(M_LOCATION) : std::string();
        // Kept at once, so the choice is remembered even if nothing is built; "Default" is stored
        // as an empty text.
        RememberLocation(grid->location);
        RecomputeBuild();
      }
      break;
    case B_BUTTON:
    case B_BUTTON1:
    case B_BUTTON2:
    case B_BUTTON3:
      // The window's scripts take these buttons and may have given the grid its numbers:
      // Build follows what they did.
      AdjustControls();
      break;
    default:
      break;
  }
}

bool CBuildForm::ValidateField(std::int16_t item) {
  if (item != E_CODE) return CForm::ValidateField(item);
  // The code is checked again only once it was typed into.
  auto* field = dynamic_cast<CXEditText*>(GetPane(E_CODE));
  // Without this early way out, merely leaving the field would put the quantity back to the
  // product's normal one.
  if (field && !field->changedSinceEntry) {
    const bool accepted = CForm::ValidateField(item);
    AdjustControls();
    return accepted;
  }
  if (field) field->changedSinceEntry = false;
  std::string code = GetTextString(E_CODE, 32);
  // The code ends before the first "@": "AB100@X" becomes "AB100".
  if (const std::size_t at = code.find('@'); at != std::string::npos) {
    code.erase(at);
    SetTextString(E_CODE, code);
  }
  OwnedRecord record = code.empty() ? OwnedRecord() : FindRecordByCode(kProductTable, code);
  if (!code.empty() && !record) {  // no such item
    SetTextString(T_LIMIT, "");
    SetTextString(T_PRODNAME, "");
    mLastCheckedCode = code;
    return false;
  }
  if (record) {
    SetFloat(E_BUILD, record->GetNumber(ProductFields::NormalBuildQty));
    // A product without a recipe is still accepted as a code; the notice is posted as a chore, and
    // the cleared recipe flag keeps Build off.
    if (!(RawField32(*record, ProductFields::Flags) & kItemBuilt) && !HeadlessFlag) DocumentHooks().PostAlertChore(kNoRecipe, "");
  }
  // The next check receives the lines as they stand, so those of another product must go first.
  if (code != mLastCheckedCode) serialLines.clear();
  mLastCheckedCode = code;
  RecomputeBuild();
  return true;
}

void CBuildForm::AdjustControls() {
  bool ready = mHasRecipe && GetDate(E_BUILDDATE) != 0;
  // Each line needs a number, and each batch group is summed once, at its first line. This relies
  // on a component's lines being adjacent, which a split keeps by inserting directly below. For a
  // need of 10, lines of 6 and 4 pass and 6 and 3 do not.
  for (std::size_t i = 0; ready && i < serialLines.size(); ++i) {
    const CBuildSerial& line = serialLines[i];
    if (line.serial.empty()) ready = false;
    // The batch lines of one component together supply what it needs.
    if (line.batch && (i == 0 || serialLines[i - 1].itemCode != line.itemCode) &&
        std::fabs(ComponentShortfall(serialLines, i)) > kBatchTolerance)
      ready = false;
  }
  // The tolerance forgives rounding: a minimum of 5 accepts 4.99995.
  ready = ready && GetFloat(E_BUILD) > 0 && minBuildQty <= GetFloat(E_BUILD) + kBatchTolerance;
  ready && !readOnly && !DocumentHooks().IsReadOnly() ? EnableItem(B_OK) : DisableItem(B_OK);
  CForm::AdjustControls();
  // After reads this flag to decide whether to post, so it is set once the base class has finished
  // its own adjustments.
  valid = ready;
}

void CBuildForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // A cell notice carries the list's item number in its low 16 bits; it is dealt with here and not
  // passed to the base class.
  if ((std::uint32_t(command) & kCellNoticeBit) && (command & 0xFFFF) == L_SERIALS) {
    AdjustControls();
    return;
  }
  CForm::DoCommand(command, a, b);
}

void CBuildForm::After() {
  // A cell still being edited is committed first, so its text counts in the build; if that fails
  // nothing is posted.
  if (grid && !grid->CommitCell()) {
    valid = false;
    return;
  }
  // Takes up the latest quantity, expiry and lines, and sets valid again through AdjustControls.
  RecomputeBuild();
  if (!valid) return;
  OwnedRecord record = FindRecordByCode(kProductTable, GetTextString(E_CODE, 32));
  std::string location;
  if (TracksLocations()) {
    location = GetPopupItem(M_LOCATION) > 1 ? GetPopupText(M_LOCATION) : std::string();
    RememberLocation(location);
    for (CBuildSerial& line : serialLines)
      if (line.produced) line.location = location;
  }
  if (record) {
    // A null pointer tells AutoBuild that there are no serial or batch lines.
    BuildSerialList* lines = serialLines.empty() ? nullptr : &serialLines;
    mRequest->built = AutoBuild(GetDate(E_BUILDDATE), static_cast<CProduct&>(*record), GetFloat(E_BUILD), location, lines);
    if (!mRequest->built) ErrorAlert(2, 222);
  }
  // The tables are announced as changed only after a build that succeeded.
  if (mRequest->built) NotifyTablesChanged({kTransactionTable, kProductTable});
  CForm::After();
}

bool RunBuildProducts(const std::string& code) {
  if (HeadlessFlag || !gWindowSystem) return false;
  // The request stays on this stack frame throughout the modal run, and After writes the result
  // into it.
  BuildRequest request;
  request.code = code;
  RunModalForm(new CBuildForm, kBuildProductsForm, &request, nullptr);
  return request.built;
}
