#include "documents/document_job_posting_services.h"

#include "documents/global.h"

namespace {

// The default job markup (percent): the first of the doubles.
constexpr int kDoubleDefaultMarkup = 0;

}  // namespace

bool CDocumentJobPostingServices::JobCosting() { return gGlobal->Boolean(kBooleanExtendedJobCosting); }

bool CDocumentJobPostingServices::MultiCurrency() { return gGlobal->Boolean(kBooleanMultiCurrencyEnabled); }

double CDocumentJobPostingServices::DefaultMarkup() { return gGlobal->Double(kDoubleDefaultMarkup); }
