#include "documents/document_job_posting_services.h"

#include "documents/global.h"

bool CDocumentJobPostingServices::JobCosting() { return gGlobal->Boolean(kBooleanExtendedJobCosting); }

bool CDocumentJobPostingServices::MultiCurrency() { return gGlobal->Boolean(kBooleanMultiCurrencyEnabled); }

double CDocumentJobPostingServices::DefaultMarkup() { return gGlobal->Double(kDoubleDefaultMarkup); }
