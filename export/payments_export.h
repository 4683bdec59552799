// The payments export: the receipts of debtors' invoices ("CRD") and payments of creditors'
// invoices ("CPC") among the selected transactions, one tab-separated line each, with the
// invoices each pays (their OurRef, or TheirRef when asked, and the amounts paid, several
// joined by GS). Other transactions give no line.
#pragma once

#include <cstdint>

class CSelection;
class CTextFile;

// Writes the header and the lines into the file (open for writing); 0 or the file's error.
std::int32_t ExportPayments(CSelection& selection, CTextFile& file, bool useTheirRef);
