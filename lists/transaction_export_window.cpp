/*
 * Turns an export mode byte into radio buttons and a check box, and back again. Before keeps the
 * caller's pointer and After writes through it, so the byte must outlive the modal run.
 */
#include "lists/transaction_export_window.h"

#include "export/transactions_export.h"
#include "foundation/app_flags.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

bool CTransExpOptForm::Before(void* parameter) {
  mMode = static_cast<std::uint8_t*>(parameter);
  if (!mMode) {
    abortOpening = true;
    return false;
  }
  const TransactionExportOptions options = TransactionExportOptions::FromMode(*mMode);
  // XML wins if both flags are set; neither flag means repeating fields.
  SelectRadio(options.xml ? R_XML : options.separateLines ? R_SEP : R_REPEATING);
  SetChecked(C_SKIPSYSTEM, options.omitSystemLines);
  OfferOmitSystemLines();
  return CForm::Before(parameter);
}

void CTransExpOptForm::OfferOmitSystemLines() { IsSet(R_SEP) ? EnableItem(C_SKIPSYSTEM) : DisableItem(C_SKIPSYSTEM); }

void CTransExpOptForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == R_SEP || item == R_REPEATING || item == R_XML) OfferOmitSystemLines();
}

void CTransExpOptForm::After() {
  TransactionExportOptions options;
  options.xml = IsSet(R_XML);
  options.separateLines = IsSet(R_SEP);
  // The box can stay checked while disabled, so it counts only with separate lines: under XML the
  // result is false.
  options.omitSystemLines = options.separateLines && IsSet(C_SKIPSYSTEM);
  if (mMode) *mMode = options.Mode();
  CForm::After();
}

bool RunTransactionExportOptions(std::uint8_t& mode) {
  if (HeadlessFlag || !gWindowSystem) return false;
  return RunModalForm(new CTransExpOptForm, kTransactionExportForm, &mode, nullptr);
}
