/*
 * Keeps one function pointer; setting another replaces it, and setting null uninstalls it.
 */
#include "trnentry/payer_details_dialog.h"

namespace {

PayerDetailsDialog gDialog = nullptr;

}  // namespace

void SetPayerDetailsDialog(PayerDetailsDialog dialog) { gDialog = dialog; }

bool RunPayerDetailsDialog(PayerDetails& details) { return gDialog && gDialog(details); }
