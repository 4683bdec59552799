/*
 * Runs the window that builds a product from its components. Before fills the fields from the
 * caller's BuildRequest, and RecomputeBuild looks the product up and works out whether it has a
 * recipe, needs serial numbers and how many can be built. AdjustControls turns those shared
 * members into the state of OK, so they must be current whenever it runs. After carries out the
 * build and puts the outcome in the same request, which RunBuildProducts reads once the modal
 * window has closed.
 */
#include "lists/build_products_window.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "accounting/stock_check.h"
#include "controls/popup.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "lists/code_record.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  B_OK = 1, T_MAX = 4, T_LIMIT = 5, E_CODE = 7, M_LOCATION = 8, E_EXPIRY = 9, E_BUILD = 10, T_PRODNAME = 16,
  T_UNITS = 17, L_SERIALS = 19, T_SERIAL = 20, B_BUTTON = 22, B_BUTTON1 = 23, T_EXPIRY = 24, B_BUTTON2 = 25,
  B_BUTTON3 = 26, E_BUILDDATE = 28
};
constexpr std::int16_t kSerialItems[] = {E_EXPIRY, L_SERIALS, T_SERIAL, B_BUTTON, B_BUTTON1, T_EXPIRY, B_BUTTON2, B_BUTTON3};
// Slack for rounding at both ends of the range: with a maximum of 5, a quantity of 5.00005 is
// accepted and 5.001 is not, and 0.00005 counts as nothing to build.
constexpr double kQuantityTolerance = 0.0001;

// The stock locations the document's stock records name, in order.
std::set<std::string> StockLocations() {
  std::set<std::string> locations;
  OwnedRecord row = NewRecordOnSelection(kInventoryTable);
  CSelection* rows = row->Selection();
  rows->SelectAll();
  for (std::int32_t i = 0; i < rows->Count(); ++i)
    if (row->LoadAt(i) && !row->GetFieldString(InventoryFields::Location).empty())
      locations.insert(row->GetFieldString(InventoryFields::Location));
  return locations;
}

// Writes up to ten significant digits without trailing zeros: 3 shows as 3 and 12.5 as 12.5.
std::string Figure(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

bool CBuildForm::Before(void* parameter) {
  mRequest = static_cast<BuildRequest*>(parameter);
  // After writes its result through this pointer, so the window must not open without a request.
  if (!mRequest) {
    abortOpening = true;
    return false;
  }
  for (std::int16_t item : kSerialItems) HideItem(item);
  auto* locations = dynamic_cast<CPopup*>(GetPane(M_LOCATION));
  if (locations && gGlobal->Boolean(kBooleanStockLocationTracking)) {
    locations->DeleteAllItems();
    // Default has to stay the first item: After reads item 1 as no location and takes the text of
    // later items only.
    locations->AppendLiteralItem("Default");
    for (const std::string& location : StockLocations()) locations->AppendLiteralItem(location);
    SetPopupItem(M_LOCATION, 1);
  } else {
    HideItem(M_LOCATION);
  }
  SetDate(E_BUILDDATE, DateToday());
  SetTextString(E_CODE, mRequest->code);
  OwnedRecord item = mRequest->code.empty() ? OwnedRecord() : FindRecordByCode(kProductTable, mRequest->code);
  // The usual quantity is filled in before RecomputeBuild, which reads this field to check the
  // components.
  if (item) SetFloat(E_BUILD, item->GetNumber(ProductFields::NormalBuildQty));
  RecomputeBuild();
  return CForm::Before(parameter);
}

// Brings the names, the limits and OK into line with the code and quantity now in the fields. The
// members are cleared first, so a code that is blank or not found cannot keep the last product's
// recipe or maximum.
void CBuildForm::RecomputeBuild() {
  const std::string code = GetTextString(E_CODE, 32);
  OwnedRecord record = code.empty() ? OwnedRecord() : FindRecordByCode(kProductTable, code);
  mHasRecipe = false;
  mTracked = false;
  maxBuildQty = 0;
  std::string limits;
  if (record) {
    auto& item = static_cast<CProduct&>(*record);
    const std::uint32_t flags = RawField32(item, ProductFields::Flags);
    SetTextString(T_PRODNAME, item.GetFieldString(ProductFields::Description));
    SetTextString(T_UNITS, item.GetFieldString(ProductFields::SellUnit));
    mHasRecipe = (flags & kItemBuilt) != 0;
    if (mHasRecipe) {
      BuildSerialList serials;
      // At least one unit is checked, so a blank or zero quantity still shows a maximum: 0 is
      // checked as 1, and 12 as 12.
      CheckBuildComponents(item, std::max(GetFloat(E_BUILD), 1.0), maxBuildQty, limits, &serials);
      // A component that reports serial or batch needs blocks the build through mTracked, whatever
      // the maximum is.
      mTracked = !serials.empty();
    }
  } else {
    SetTextString(T_PRODNAME, "");
    SetTextString(T_UNITS, "");
  }
  SetTextString(T_MAX, Figure(maxBuildQty));
  SetTextString(T_LIMIT, mTracked ? "serial or batch numbers needed: not built here" : limits);
  AdjustControls();
}

void CBuildForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == E_CODE || item == E_BUILD) RecomputeBuild();
}

// A blank code is accepted and clears the names and limits; an unknown one is refused before
// anything is recomputed.
bool CBuildForm::ValidateField(std::int16_t item) {
  if (item == E_CODE) {
    const std::string code = GetTextString(E_CODE, 32);
    if (!code.empty() && !FindRecordByCode(kProductTable, code)) return false;  // no such item
    RecomputeBuild();
    return true;
  }
  return CForm::ValidateField(item);
}

void CBuildForm::AdjustControls() {
  const double quantity = GetFloat(E_BUILD);
  const bool ready = mHasRecipe && !mTracked && quantity > kQuantityTolerance &&
                     quantity <= maxBuildQty + kQuantityTolerance && GetDate(E_BUILDDATE) != 0 &&
                     !DocumentHooks().IsReadOnly();
  ready ? EnableItem(B_OK) : DisableItem(B_OK);
  CForm::AdjustControls();
  // Set after the base has run, so the form's validity ends up agreeing with the state of OK.
  valid = ready;
}

void CBuildForm::After() {
  // The product is looked up again because RecomputeBuild keeps only its findings and not the
  // record. If it is not found, nothing is built and built stays as it was.
  OwnedRecord record = FindRecordByCode(kProductTable, GetTextString(E_CODE, 32));
  const std::int16_t chosen = GetPopupItem(M_LOCATION);
  const std::string location = chosen > 1 ? GetPopupText(M_LOCATION) : std::string();
  if (record)
    mRequest->built = AutoBuild(GetDate(E_BUILDDATE), static_cast<CProduct&>(*record), GetFloat(E_BUILD), location, nullptr);
  // Other windows are told only after a build that succeeded, as it is then that transactions and
  // products have changed.
  if (mRequest->built) NotifyTablesChanged({kTransactionTable, kProductTable});
  CForm::After();
}

bool RunBuildProducts(const std::string& code) {
  // Without a window system nobody could answer the form, so the result is false and nothing is
  // built.
  if (HeadlessFlag || !gWindowSystem) return false;
  BuildRequest request;
  request.code = code;
  // The request lives on this stack frame and the form keeps a pointer to it, which holds because
  // the call is modal and the result is read after it returns.
  RunModalForm(new CBuildForm, kBuildProductsForm, &request, nullptr);
  return request.built;
}
