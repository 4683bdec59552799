/*
 * Runs the stock enquiry window around one cached result, mFigures. Calculate checks the code,
 * fetches the figures and fills the fields; FillList then filters the cached lines for the front
 * tab, so a change of tab needs no new calculation while a change of mode does. A code can be left
 * in sRequestedCode before the window opens; ShowRequested takes it from there. Commands are
 * handled here, lent to the line list, or passed to the base window.
 */
#include "enquiry/windows/stock_enquiry.h"

#include <algorithm>

#include "accounting/ledger_posting_records.h"
#include "controls/edit_text.h"
#include "controls/toolbar.h"
#include "dialogs/record_fields.h"
#include "dialogs/related_record.h"
#include "documents/privileges.h"
#include "foundation/dialog_utils.h"
#include "platform/ui_port.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/build_products_window.h"
#include "dialogs/code_field_check.h"
#include "dialogs/list_selection.h"
#include "dialogs/record_list.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/working_copy.h"
#include "foundation/int_set.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t {
  E_CODE = 2, B_OK = 4, B_SEEREC = 6, T_COMMITTEDL = 7, T_ORDEREDL = 8, T_SOH = 9, T_COMMITTED = 10, T_ORDERED = 11,
  X_L = 12, T_EFFECTIVEL = 13, T_EFFECTIVE = 14, T_SOHL = 15, L_LIST = 16, T_DESC = 17, T_XFERL = 18, T_XFER = 19,
  B_BUILD = 20, T_PRICE = 22, T_NOTSTOCKED = 23, L_TABS = 24, M_WHAT = 25, C_CALC = 26, L_TOOL = 27
};
// The figures and their labels, which historic mode hides together. The description and the price
// are not among them, so they stay visible in both modes.
constexpr std::int16_t kFigureItems[] = {T_SOH, T_COMMITTED, T_ORDERED, T_XFER, T_EFFECTIVE, T_SOHL,
                                         T_COMMITTEDL, T_ORDEREDL, T_XFERL, T_EFFECTIVEL, X_L};
constexpr std::int16_t kLineColumns = 1013;
constexpr std::int16_t kListTools = 2000;
constexpr std::size_t kCodeMax = 31;
constexpr std::int32_t kSumSelectionCommand = 3023;

// The window set up last. With a second window forced open it points to the newer one.
CEnquiryStock* sOpen = nullptr;
// Holds a code between the request and ShowRequested, which empties it, so a request is shown
// once.
std::string sRequestedCode;
const ProcessStateReset kReset([] {
  sOpen = nullptr;
  sRequestedCode.clear();
});

std::string Money(double value) {
  Str255 out = {0};
  StartNumFormatter().FormatNumber(1, value, out);
  return PStrToString(out);
}

}  // namespace

CPane* CEnquiryStock::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  switch (item) {
    case L_TABS:
      return InstallTabs(spec, item, "stock-pending");
    case L_LIST:
      return lines.Install(this, window, kDetailTable, kLineColumns, spec.bounds, item);
    case L_TOOL:
      toolbar = InstallToolbar(spec);
      return toolbar;
    default:
      return CForm::InstallListPane(spec, item);
  }
}

std::int16_t CEnquiryStock::CodeItem() const { return E_CODE; }

bool CEnquiryStock::Historic() { return GetPopupItem(M_WHAT) == 2; }

// Starts with no description, no "not stocked" notice and building disabled, since nothing is
// calculated yet.
void CEnquiryStock::Setup(void*) {
  sOpen = this;
  SetDefaultButton(B_OK);
  LimitField(*this, E_CODE, std::int32_t(kCodeMax), 0);
  SetTextString(T_DESC, "");
  HideItem(T_NOTSTOCKED);
  DisableItem(B_BUILD);
  if (toolbar) toolbar->Rebuild(kListTools, false, false);
  displayPane = lines.frame ? lines.frame->list : nullptr;
  if (lines.frame && lines.frame->list) lines.frame->list->ReloadRows();
}

// Enables the button that opens the product only while the code names one. A code containing '@'
// is not looked up, and the button keeps its state.
void CEnquiryStock::CodeTyped() {
  const std::string code = GetTextString(E_CODE, kCodeMax);
  if (code.find('@') != std::string::npos) return;
  CodeExists(code) ? EnableItem(B_SEEREC) : DisableItem(B_SEEREC);
}

// True for exactly one match; an empty code never exists. The search runs on a product selection
// of its own, so the listed lines are not disturbed.
bool CEnquiryStock::CodeExists(const std::string& code) {
  OwnedRecord items = NewRecordOnSelection(kProductTable);
  return items && !code.empty() && posting_records::SelectText(*items, ProductFields::Code, code) == 1;
}

// Pending and historic figures come from different calculations, so the mode change recalculates
// instead of refiltering the old lines.
void CEnquiryStock::ModeChosen() {
  const bool historic = Historic();
  RetitleTabs(historic ? "stock-historic" : "stock-pending");
  for (std::int16_t item : kFigureItems) historic ? HideItem(item) : ShowItem(item);
  Calculate();
}

// Order matters: the code is checked, read again, cut at any '@' and written back before the
// figures are fetched. A rejected code returns early and leaves the previous figures and list in
// place.
void CEnquiryStock::Calculate() {
  // Keeps a call that arrives while the code is being checked or the figures are being fetched
  // from starting a second calculation. Each way out below must clear the flag, or the window
  // would never calculate again.
  if (mBusy) return;
  mBusy = true;
  SetCalculatedWithCode();
  auto* field = dynamic_cast<CXEditText*>(GetPane(E_CODE));
  const std::string typed = GetTextString(E_CODE, kCodeMax);
  // A code that exists exactly skips CheckProductCode; an empty one skips it too and ends up
  // clearing the window.
  if (field && !typed.empty() && !CodeExists(typed) && !CheckProductCode(*field, false, false, 0)) {
    mBusy = false;
    return;
  }
  std::string code = GetTextString(E_CODE, kCodeMax);
  // With "W100@2" the find gives 4 and "W100" remains. Without an '@' find gives npos, and substr
  // keeps the whole code.
  code = code.substr(0, code.find('@'));
  SetTextString(E_CODE, code);
  CodeTyped();
  mFigures = code.empty() ? std::nullopt : StockOfItem(code, Historic(), IsSet(C_CALC));
  mBusy = false;
  // No figures, for an empty or unknown code: the fields are blanked, and FillList empties the
  // list because mFigures is unset.
  if (!mFigures) {
    for (std::int16_t item : {T_DESC, T_PRICE, T_SOH, T_COMMITTED, T_ORDERED, T_XFER, T_EFFECTIVE})
      SetTextString(item, "");
    DisableItem(B_BUILD);
    FillList();
    return;
  }
  SetTextString(T_DESC, mFigures->description);
  SetTextString(T_PRICE, Money(mFigures->sellPrice));
  mFigures->built ? EnableItem(B_BUILD) : DisableItem(B_BUILD);
  // The build button and the "not stocked" notice exclude each other: an inventoried item shows
  // the button, others the notice.
  if (mFigures->inventoried) {
    HideItem(T_NOTSTOCKED);
    ShowItem(B_BUILD);
  } else {
    ShowItem(T_NOTSTOCKED);
    HideItem(B_BUILD);
  }
  // With 10 on hand, 4 committed, 6 on order and 1 in transfer, the effective stock set below is
  // 10 - 4 + 6 + 1 = 13.
  SetFloat(T_SOH, mFigures->onHand);
  SetFloat(T_COMMITTED, mFigures->committed);
  SetFloat(T_ORDERED, mFigures->onOrder);
  SetFloat(T_XFER, mFigures->inTransfer);
  // From the figures as shown, so that the sum on screen adds up.
  SetFloat(T_EFFECTIVE, GetFloat(T_SOH) - GetFloat(T_COMMITTED) + GetFloat(T_ORDERED) + GetFloat(T_XFER));
  FillList();
}

// Refilters the lines of the last calculation for the front tab, without touching mFigures. With
// no figures or no lines the list is cleared.
void CEnquiryStock::FillList() {
  if (!lines.records || !lines.frame || !lines.frame->list) return;
  CSelection* shown = lines.records->Selection();
  if (mFigures && mFigures->lines && mFigures->lines->Count() > 0) {
    // Turns the tab's command number into 0, 1 or 2. A frontTab below the first command turns
    // negative in the cast and is clamped to 0, one beyond the third to 2.
    const auto tab = StockTab(std::clamp<std::int32_t>(std::int32_t(frontTab - kFirstTabCommand), 0, 2));
    Owned<CSelection> kept = StockTabLines(*mFigures->lines, Historic(), IsSet(C_CALC), tab);
    // kept gives up its selection here and must not be used afterwards.
    shown->UseSelection(kept.release(), true);
  } else {
    shown->Clear();
  }
  // The rows are reloaded before sorting, so that the sort works on the new lines.
  lines.frame->list->ReloadRows();
  lines.frame->Resort();
}

// Sums the highlighted rows on a clone, because KeepPositions would otherwise cut the list on
// screen down to them. Mode and tab are passed along, as they decide how the lines are summed.
// Without a list the sum stays as constructed.
StockLinesSum CEnquiryStock::SumSelected() {
  StockLinesSum sum;
  if (!lines.records || !lines.frame || !lines.frame->list) return sum;
  CRecordList& list = *lines.frame->list;
  Owned<CSelection> highlighted(NewSelection(kDetailTable));
  highlighted->UseSelection(dynamic_cast<CSelection*>(lines.records->Selection()->Clone()), true);
  highlighted->KeepPositions(list.selection.Set());
  const auto tab = StockTab(std::clamp<std::int32_t>(std::int32_t(frontTab - kFirstTabCommand), 0, 2));
  return SumStockLines(*highlighted, Historic(), tab);
}

void CEnquiryStock::ItemHit(std::int16_t item) {
  lastItemHit = item;
  CForm::ItemHit(item);
  // Refreshed before the item's own action runs, so it reflects the state left by the base
  // handler.
  if (toolbar) toolbar->UpdateCommandStates();
  switch (item) {
    case E_CODE:
      CodeTyped();
      break;
    case M_WHAT:
      ModeChosen();
      break;
    case B_OK:
    case C_CALC:
      Calculate();
      break;
    case L_TABS:
      FillList();
      break;
    // Focus goes back to the code field whether or not the privilege was granted.
    case B_SEEREC:
      if (CheckPrivilege(kViewProductsPrivilege, false))
        RunRelatedRecordWindow(kProductTable, ProductFields::Code, GetTextString(E_CODE, kCodeMax));
      SelectItem(E_CODE);
      break;
    case B_BUILD:
      // The figures are recalculated only when the privilege is granted and the build reports
      // success.
      if (CheckPrivilege(kBuildProductsPrivilege, false) && RunBuildProducts(GetTextString(E_CODE, kCodeMax)))
        Calculate();
      break;
    default:
      break;
  }
}

void CEnquiryStock::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // Three consecutive command numbers stand for the three tabs; choosing one refilters without
  // recalculating.
  if (command >= std::int32_t(kFirstTabCommand) && command <= std::int32_t(kFirstTabCommand + 2)) {
    frontTab = std::uint32_t(command);
    FillList();
    return;
  }
  switch (command) {
    case 90100:
      // Recalculates only for a code that exists, so this command never leads into
      // CheckProductCode.
      if (CodeExists(GetTextString(E_CODE, kCodeMax))) Calculate();
      return;
    case 3052:
      ItemHit(B_SEEREC);
      return;
    case kSumSelectionCommand: {
      const StockLinesSum sum = SumSelected();
      Str255 quantity = {0};
      StartNumFormatter().FormatNumber(11, sum.quantity, quantity);
      const std::string text = "Number of selected lines: " + std::to_string(sum.lines) +
                               "\rTotal Quantity: " + PStrToString(quantity) + "\rTotal Value: " + Money(sum.value);
      DoAlert("Sum Selection", text.c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      return;
    }
    default:
      break;
  }
  // The list hands back a command it does not take. The flag makes that second arrival skip this
  // branch and go to the base window; without it the two would call each other endlessly.
  if (lines.frame && lines.frame->list && !mForwarding &&
      (command == 8 || command == 9 || command == 3012 || command == 3098)) {
    mForwarding = true;
    // Lowers the flag on every way out, an exception from the list included, so later commands are
    // still forwarded.
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{mForwarding};
    lines.frame->list->DoCommand(command, a, b);
    return;
  }
  CEnquiryBase::DoCommand(command, a, b);
}

void CEnquiryStock::UpdateMenus() {
  CEnquiryBase::UpdateMenus();
  if (lines.frame && lines.frame->list && lines.frame->list->selection.Count() > 0) EnableMenuCommand(kSumSelectionCommand);
  if (gGopher == GetPane(E_CODE)) EnableMenuCommand(3052);
}

std::string CEnquiryStock::GetTitle() {
  const std::int32_t tab = std::int32_t(frontTab - kFirstTabCommand);
  // An index outside mTabs gives an empty name instead of reading past the end.
  const std::string name = tab >= 0 && std::size_t(tab) < mTabs.size() ? mTabs[std::size_t(tab)].title : "";
  return name + " for " + GetTextString(E_CODE, 50) + " (" + GetTextString(T_DESC) + ")";
}

// The request is emptied before calculating, so it cannot be shown twice. With none pending the
// window stays as it is.
void CEnquiryStock::ShowRequested() {
  if (sRequestedCode.empty()) return;
  SetTextString(E_CODE, sRequestedCode);
  sRequestedCode.clear();
  // The code was set by the program, so the field is marked as not changed by typing.
  if (auto* field = dynamic_cast<CXEditText*>(GetPane(E_CODE))) field->changedSinceEntry = false;
  Calculate();
}

// The released record is held in a local, so it outlives the base Dispose and is destroyed on
// return.
void CEnquiryStock::Dispose() {
  // Closing an older window must not forget a newer one that has taken its place.
  if (sOpen == this) sOpen = nullptr;
  OwnedRecord records = lines.Release();
  mFigures.reset();
  toolbar = nullptr;
  CEnquiryBase::Dispose();
}

void RequestStockEnquiryCode(const std::string& code) { sRequestedCode = code; }
CEnquiryStock* OpenedStockEnquiry() { return sOpen; }

CEnquiryStock* OpenStockEnquiry(bool forceNew) {
  // With nothing asked for, the item the Items list in front highlights.
  std::int16_t table = 0;
  // A code requested beforehand wins; only without one is the highlighted item used.
  if (sRequestedCode.empty())
    if (Owned<CSelection> highlighted = FrontListHighlighted({kProductTable}, table))
      sRequestedCode = OneHighlightedText(*highlighted, table, ProductFields::Code);
  return static_cast<CEnquiryStock*>(OpenEnquiryWindow(
      sOpen, []() -> CEnquiryBase* { return new CEnquiryStock; }, kStockEnquiryForm, forceNew));
}
