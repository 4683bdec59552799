/*
 * Moves the choices of an import map between a CMapList and three modal forms.
 * RunImportOptionsWindow picks the form by the map's table and hands the map over as an untyped
 * pointer, which Before casts back and keeps in mMap. Before sets the items from the map's option
 * bits and key field, ItemHit keeps the key-field items in step with the radio buttons, and After
 * collects the items into bits and stores them under that form's mask. The map is edited in place,
 * so it must outlive the modal run.
 */
#include "dialogs/import_options_window.h"

#include "controls/edit_text.h"
#include "controls/popup.h"
#include "import/import_payments.h"
#include "dialogs/import_map_options.h"
#include "records/schema_tables.h"
#include "ui/framework/modal_forms.h"

namespace {

// The bits the transaction window owns. After passes this mask along with the new bits, so a box
// the user cleared clears its bit; a bit written by After but absent here would break that
// pairing.
constexpr std::uint16_t kTransactionOptionBits =
    kMapCheckInvoiceNumbers | kMapCreateNames | kMapReceiptsNegative | kMapPaymentsNegative | kMapCreateJobs;
// The mask of the general window. It includes the two product-only bits even for other tables,
// which is why Before must load their hidden boxes too.
constexpr std::uint16_t kGeneralOptionBits = kMapUpdateIfExists | kMapPricesInclusive | kMapImportAsResources;
// The popup's lines before the choices: "None" and a separator.
constexpr std::int16_t kKeyChoicesFrom = 3;
// Credit handling of payments, item by item: Smart, Strict top-down, Ignore credits.
constexpr std::uint16_t kMapSmartCredits = 0x10;
// Indexed by popup item minus one, so the order must match the popup's lines: item 2 gives
// kCreditHandlingBits[1], kMapStrictTopDown.
constexpr std::uint16_t kCreditHandlingBits[] = {kMapSmartCredits, kMapStrictTopDown, kMapIgnoreCredits};
// Holds the three credit bits together, so that choosing one method drops the one chosen before.
constexpr std::uint16_t kPaymentOptionBits =
    kMapMatchOrderNumber | kMapMatchInvoiceNumber | kMapIgnoreCredits | kMapStrictTopDown | kMapSmartCredits;

// Fills a key-field popup with "None", a separator and the choices (fields a map entry that
// takes no column names disabled), selecting the map's key field; fields only leaves out the
// source columns.
void FillKeyPopup(CPopup& key, const CMapList& map, bool fields) {
  key.DeleteAllItems();
  key.AppendItems("None;(-");
  std::int16_t line = kKeyChoicesFrom;
  for (const ImportKeyChoice& choice : TransactionKeyChoices(map)) {
    if (fields && choice.name.front() == '_') continue;
    key.AppendLiteralItem(choice.name);
    if (!choice.enabled) key.DisableItem(line);
    ++line;
  }
  const std::string chosen = KeyFieldChoice(map);
  if (map.keyField != 0) {
    const std::int16_t found = chosen.empty() ? 0 : key.FindItem(chosen);
    key.SetValue(found > 0 ? found : 1);
  }
}

}  // namespace

bool CImportOptions::Before(void* parameter) {
  mMap = static_cast<CMapList*>(parameter);
  // Without a map the form still gets its base set-up, and After then stores nothing.
  if (!mMap) return CForm::Before(parameter);
  const std::uint16_t options = mMap->options;
  SetChecked(C_CHECK, (options & kMapCheckInvoiceNumbers) != 0);
  SetChecked(C_CREATE, (options & kMapCreateNames) != 0);
  SetChecked(C_CREATEJOB, (options & kMapCreateJobs) != 0);
  // The two signs are separate radio pairs; a set bit means negative, a clear one positive.
  SelectRadio((options & kMapReceiptsNegative) != 0 ? R_INNEG : R_INPOS);
  SelectRadio((options & kMapPaymentsNegative) != 0 ? R_OUTNEG : R_OUTPOS);
  if (auto* slop = dynamic_cast<CXEditText*>(GetPane(E_SLOP))) {
    slop->minimum = 0;
    // The tolerance is kept in cents and shown in whole units, so 2.55 stands for 255 cents.
    slop->maximum = 2.55;
  }
  // Dividing by 100.0 rather than 100 keeps the fraction: 5 cents shows as 0.05.
  SetFloat(E_SLOP, mMap->roundingTolerance / 100.0);
  // A key field of 0 means the transactions are not split over several lines, so the field itself
  // carries the radio choice. EnableKeyItems reads that radio and has to run after this.
  SelectRadio(mMap->keyField != 0 ? R_DENORMAL : R_NOKEY);
  if (auto* key = dynamic_cast<CPopup*>(GetPane(M_KEY))) FillKeyPopup(*key, *mMap, false);
  EnableKeyItems();
  return CForm::Before(parameter);
}

// Exactly one side is live: the popup and its label for split transactions, or the other text for
// unsplit ones.
void CImportOptions::EnableKeyItems() {
  const bool split = IsSet(R_DENORMAL);
  for (const std::int16_t item : {M_KEY, T_DENORMAL}) split ? EnableItem(item) : DisableItem(item);
  split ? DisableItem(T_NOKEY) : EnableItem(T_NOKEY);
}

void CImportOptions::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  // The base class handles the hit first, because EnableKeyItems reads the radio's state rather
  // than the item number.
  if (item == R_NOKEY || item == R_DENORMAL) EnableKeyItems();
}

void CImportOptions::After() {
  if (mMap) {
    std::uint16_t bits = 0;
    // The positive radios have no entry: with R_INPOS chosen, R_INNEG is not set and its bit stays
    // 0, which the mask below then writes as positive.
    const std::pair<std::int16_t, std::uint16_t> items[] = {{C_CHECK, kMapCheckInvoiceNumbers},
                                                            {C_CREATE, kMapCreateNames},
                                                            {R_INNEG, kMapReceiptsNegative},
                                                            {R_OUTNEG, kMapPaymentsNegative},
                                                            {C_CREATEJOB, kMapCreateJobs}};
    for (const auto& [item, bit] : items)
      if (IsSet(item)) bits |= bit;
    SetMapOptions(*mMap, kTransactionOptionBits, bits);
    mMap->roundingTolerance = RoundingToleranceCents(GetFloat(E_SLOP));
    // Choosing no key stores 0 whatever the disabled popup still shows; otherwise the popup's text
    // is turned back into a field of this map.
    mMap->keyField = IsSet(R_NOKEY) ? 0 : KeyFieldOfChoice(*mMap, GetPopupText(M_KEY));
  }
  CForm::After();
}

bool CImportGenOptions::Before(void* parameter) {
  mMap = static_cast<CMapList*>(parameter);
  if (mMap) {
    // The three boxes are loaded for every table, before two of them are hidden. After reads them
    // regardless of the table, so leaving the hidden ones unset would clear their bits in the map.
    SetChecked(C_UPDATE, (mMap->options & kMapUpdateIfExists) != 0);
    SetChecked(C_PRODINCLUSIVE, (mMap->options & kMapPricesInclusive) != 0);
    SetChecked(C_ASRESOURCES, (mMap->options & kMapImportAsResources) != 0);
    if (mMap->table != kProductTable)
      for (const std::int16_t item : {C_PRODINCLUSIVE, C_ASRESOURCES}) HideItem(item);
  }
  return CForm::Before(parameter);
}

void CImportGenOptions::After() {
  if (mMap) {
    // The hidden items of other tables than items keep the bits they were given.
    std::uint16_t bits = 0;
    if (IsSet(C_UPDATE)) bits |= kMapUpdateIfExists;
    if (IsSet(C_PRODINCLUSIVE)) bits |= kMapPricesInclusive;
    if (IsSet(C_ASRESOURCES)) bits |= kMapImportAsResources;
    SetMapOptions(*mMap, kGeneralOptionBits, bits);
  }
  CForm::After();
}

bool CImportPayOptions::Before(void* parameter) {
  mMap = static_cast<CMapList*>(parameter);
  if (mMap) {
    SetChecked(C_ORDER, (mMap->options & kMapMatchOrderNumber) != 0);
    SetChecked(C_INVNUM, (mMap->options & kMapMatchInvoiceNumber) != 0);
    // Strict top-down wins if both bits are set. With neither set the popup shows item 1, even if
    // the map lacks kMapSmartCredits; accepting the window then writes that bit.
    SetPopupItem(M_DISTRIBMETH, (mMap->options & kMapStrictTopDown) != 0   ? 2
                                : (mMap->options & kMapIgnoreCredits) != 0 ? 3
                                                                           : 1);
    SelectRadio(mMap->keyField != 0 ? R_DENORMAL : R_NOKEY);
    if (auto* key = dynamic_cast<CPopup*>(GetPane(M_KEY))) FillKeyPopup(*key, *mMap, true);
  }
  // The base result is kept so that ShowKeyItems can run after the base set-up and still leave the
  // return value alone.
  const bool built = CForm::Before(parameter);
  ShowKeyItems();
  return built;
}

// Unlike the transaction window, this one hides the items that do not apply instead of disabling
// them.
void CImportPayOptions::ShowKeyItems() {
  const bool split = IsSet(R_DENORMAL);
  for (const std::int16_t item : {M_KEY, T_DENORMAL}) split ? ShowItem(item) : HideItem(item);
  split ? HideItem(T_NOKEY) : ShowItem(T_NOKEY);
}

void CImportPayOptions::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == R_NOKEY || item == R_DENORMAL) ShowKeyItems();
}

void CImportPayOptions::After() {
  if (mMap) {
    std::uint16_t bits = 0;
    if (IsSet(C_ORDER)) bits |= kMapMatchOrderNumber;
    if (IsSet(C_INVNUM)) bits |= kMapMatchInvoiceNumber;
    const std::int16_t credits = GetPopupItem(M_DISTRIBMETH);
    // The range test guards the array index. A popup without a valid choice adds no credit bit,
    // and the mask then clears all three.
    if (credits >= 1 && credits <= 3) bits |= kCreditHandlingBits[credits - 1];
    // Skip Bad Records and the other bits stay as they were.
    SetMapOptions(*mMap, kPaymentOptionBits, bits);
    mMap->keyField = IsSet(R_NOKEY) ? 0 : KeyFieldOfChoice(*mMap, GetPopupText(M_KEY));
  }
  CForm::After();
}

bool HasImportOptionsWindow(std::int16_t table) { return table != kJobSheetTable; }

// False means either that the table has no options window or that the window was not accepted;
// callers who need the difference ask HasImportOptionsWindow first. &map must stay a CMapList
// pointer, because the forms cast it back from void*. Tables other than transactions and payments
// fall through to the general form.
bool RunImportOptionsWindow(CMapList& map) {
  if (!HasImportOptionsWindow(map.table)) return false;
  if (map.table == kTransactionTable) return RunModalForm(new CImportOptions, kImportOptionsForm, &map, nullptr);
  if (map.table == kPaymentsTable) return RunModalForm(new CImportPayOptions, kImportPaymentOptionsForm, &map, nullptr);
  return RunModalForm(new CImportGenOptions, kImportGeneralOptionsForm, &map, nullptr);
}
