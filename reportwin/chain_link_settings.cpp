/*
 * Edits the settings of one report chain link through a working copy, so the link changes only
 * when After runs. Before loads the copy from the link into the controls, and ItemHit keeps its
 * options, breakdown kind and all-codes flag current; After reads the remaining controls and
 * applies the copy. The list's rows depend on the breakdown kind, so each change of kind refills
 * the list first and then applies the "All" check to the new rows.
 */
#include "reportwin/chain_link_settings.h"

#include <algorithm>

#include "foundation/param_text.h"
#include "foundation/int_set.h"
#include "foundation/pstring.h"
#include "dialogs/list_view_options.h"
#include "dialogs/string_list_panes.h"
#include "ui/framework/modal_forms.h"

namespace {

// The title of "All …" by breakdown kind.
constexpr const char* kAllTitles[] = {"All", "All Departments", "All Categories", "All Groups",
                                      "All Classifications"};

}  // namespace

CPane* CRGLinkSetup::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_LIST) return CForm::InstallListPane(spec, item);
  mCodes = InstallTextRows(*this, spec, item, new CTextRowsPane, true);
  return mCodes;
}

// With a null parameter the window shows the default LinkSettings, and After has no link to write
// to.
bool CRGLinkSetup::Before(void* parameter) {
  mLink = static_cast<CRepLink*>(parameter);
  if (mLink) mWorking = LinkSettingsOf(*mLink);
  if (mLink && (mLink->params.flags & kLinkStandardReport)) DisableItem(M_BRKDOWN);
  SetChecked(C_NOZERO, mWorking.options & 0x01);
  SetChecked(C_UNPOSTED, mWorking.options & 0x02);
  SetChecked(C_MOVEMENTS, mWorking.options & 0x04);
  SetChecked(C_DEPTS, mWorking.options & 0x08);
  SetChecked(C_TITLE, mWorking.title);
  SetChecked(C_DATE, mWorking.date);
  SetChecked(C_PAGENUM, mWorking.pageNumbers);
  SetPopupItem(M_SORT, mWorking.sortItem);
  SetPopupItem(M_BRKDOWN, BreakdownItemOfKind(mWorking.breakdownKind));
  SetChecked(C_ALL, mWorking.allCodes);
  const std::vector<std::string> stored = mWorking.selectedCodes;
  FillBreakdownList();
  // Codes are matched against rows, so this has to follow FillBreakdownList, which also clears the
  // selection. When all codes are chosen, AllCodesHit highlights the rows instead.
  if (!mWorking.allCodes) SelectCodes(stored);
  AllCodesHit();
  ShowCount();
  return CForm::Before(parameter);
}

void CRGLinkSetup::FillBreakdownList() {
  const std::int32_t kind = mWorking.breakdownKind;
  // The clamp guards only the title lookup: kind 7 would read "All Classifications", while
  // BreakdownCodes still gets 7.
  SetTextString(C_ALL, kAllTitles[std::clamp(kind, 0, 4)]);
  if (kind == 0) {
    SetChecked(C_ALL, false);
    mWorking.allCodes = false;
    DisableItem(C_ALL);
    DisableItem(L_LIST);
  } else {
    EnableItem(C_ALL);
    EnableItem(L_LIST);
  }
  if (!mCodes) return;
  mCodes->SetRows(BreakdownCodes(kind));
  // The selection holds row numbers, which would point at unrelated codes once the rows are
  // replaced.
  mCodes->selection.Set().RemoveAll();
  mCodes->ScrollTo(0);
  mCodes->Refresh();
}

// A code without a matching row is passed over, and since After collects codes from highlighted
// rows, it is then absent from what OK applies.
void CRGLinkSetup::SelectCodes(const std::vector<std::string>& codes) {
  if (!mCodes) return;
  mCodes->selection.Set().RemoveAll();
  for (std::size_t row = 0; row < mCodes->rows.size(); ++row)
    if (std::find(codes.begin(), codes.end(), mCodes->rows[row]) != codes.end())
      mCodes->selection.SelectRow(std::int32_t(row), true, false);
  mCodes->Refresh();
  ShowCount();
}

// Unchecking "All" keeps the rows highlighted, as a start for removing some by hand. Kind 0 takes
// neither branch, so the list stays disabled as FillBreakdownList left it.
void CRGLinkSetup::AllCodesHit() {
  mWorking.allCodes = mWorking.breakdownKind != 0 && IsSet(C_ALL);
  if (mWorking.allCodes) {
    if (mCodes) {
      for (std::int32_t row = 0; row < mCodes->Rows(); ++row) mCodes->selection.SelectRow(row, true, false);
      mCodes->Refresh();
    }
    DisableItem(L_LIST);
  } else if (mWorking.breakdownKind != 0) {
    EnableItem(L_LIST);
  }
  ShowCount();
}

void CRGLinkSetup::ShowCount() {
  const std::int32_t rows = mCodes ? mCodes->Rows() : 0;
  const std::int32_t chosen = mCodes ? mCodes->selection.Count() : 0;
  SetTextString(T_COUNT, std::to_string(chosen) + "/" + std::to_string(rows));
}

void CRGLinkSetup::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  constexpr std::pair<std::int16_t, std::uint32_t> kOptionBoxes[] = {
      {C_NOZERO, 0x01}, {C_UNPOSTED, 0x02}, {C_MOVEMENTS, 0x04}, {C_DEPTS, 0x08}};
  // Each box changes just its own bit: with options 0x03, unchecking C_UNPOSTED gives 0x03 & ~0x02
  // = 0x01.
  for (const auto& [box, bit] : kOptionBoxes)
    if (item == box) mWorking.options = IsSet(box) ? mWorking.options | bit : mWorking.options & ~bit;
  switch (item) {
    case L_LIST:
      return ShowCount();
    case M_BRKDOWN:
      mWorking.breakdownKind = BreakdownKindOfItem(GetPopupItem(M_BRKDOWN));
      FillBreakdownList();
      return AllCodesHit();
    case C_ALL:
      return AllCodesHit();
    default:
      return;
  }
}

void CRGLinkSetup::After() {
  mWorking.title = IsSet(C_TITLE);
  mWorking.date = IsSet(C_DATE);
  mWorking.pageNumbers = IsSet(C_PAGENUM);
  // A popup answer outside the three sort items is pulled into range, so 0 is stored as 1.
  mWorking.sortItem = std::clamp<std::int16_t>(GetPopupItem(M_SORT), 1, 3);
  mWorking.selectedCodes.clear();
  if (mCodes)
    for (std::int32_t row = 0; row < mCodes->Rows(); ++row)
      if (mCodes->selection.IsSelected(row)) mWorking.selectedCodes.push_back(mCodes->rows[std::size_t(row)]);
  if (mLink) ApplyLinkSettings(*mLink, mWorking);
  CForm::After();
}

bool EditLinkSettings(CRepLink& link) {
  Str255 name;
  StringToPStr(link.name, name);
  ParamText(name, nullptr, nullptr, nullptr);
  return RunModalForm(new CRGLinkSetup, kLinkSettingsForm, &link, nullptr);
}
