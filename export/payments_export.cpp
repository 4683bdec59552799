/*
 * Writes the receipts and payments of a selection as tab-separated lines, unless a server writes
 * the whole file instead. For each transaction of a wanted type, PaidInvoices follows the payment
 * rows to the invoices they pay and joins their references and amounts into two cells. The first
 * file error ends the run and is returned.
 */
#include "export/payments_export.h"

#include <string>
#include <vector>

#include "export/export_text.h"
#include "export/spooled_export.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/text_file.h"

namespace {

// Separates the entries inside one cell, while TAB separates the cells themselves.
constexpr char kGroupSeparator = '\x1D';
constexpr std::size_t kDescriptionMax = 1023;
constexpr const char* kHeader =
    "NameCode\tInvoiceID\tAmount\tTransDate\tAnalysis\tDescription\tGross\tType\tContra\tToFrom\tSalesperson\tOurRef\t"
    "Flag\tPaymentMethod";

std::string Display(CRecord& record, std::int16_t field) {
  Str255 text;
  record.GetFieldText(field, text);
  return PStrToString(text);
}

std::string Money(double amount) {
  char text[64];
  std::snprintf(text, sizeof text, "%1.2f", amount);
  return text;
}

// The references and amounts of the invoices a payment pays, each ended by GS (the last GS
// becomes the column's TAB).
void PaidInvoices(std::uint32_t sequence, bool useTheirRef, std::string& references, std::string& amounts) {
  // Both records are reused through the loop. The payment rows are found by the sequence number of
  // the receipt, and each row then leads to its invoice by InvoiceID.
  OwnedRecord row = NewRecordOnSelection(kPaymentsTable);
  row->Selection()->Search(kSearchNew, PaymentsFields::CashTrans, kRelationEqual, std::intptr_t(sequence));
  OwnedRecord invoice = NewRecordOnSelection(kTransactionTable);
  for (std::int32_t i = 0; i < row->Selection()->Count(); ++i) {
    if (!row->LoadAt(i)) continue;
    const std::uint32_t invoiceSequence = RawField32(*row, PaymentsFields::InvoiceID);
    invoice->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual,
                                 std::intptr_t(invoiceSequence));
    // Stays empty when the invoice can't be found, yet its separator is still added, so the nth
    // reference always belongs to the nth amount. With the second of two invoices missing, the
    // cells are INV1, GS and 100.00, GS, 50.00.
    std::string reference;
    if (invoice->Selection()->Count() > 0 && invoice->LoadAt(0))
      reference = invoice->GetFieldString(useTheirRef ? TransactionFields::TheirRef : TransactionFields::OurRef);
    references += CleanTabValue(reference) + kGroupSeparator;
    amounts += Money(row->GetNumber(PaymentsFields::Amount)) + kGroupSeparator;
  }
  // Drops the separator after the last entry. A transaction that pays nothing leaves both texts
  // empty, and its line still has the two cells.
  if (!references.empty()) references.pop_back();
  if (!amounts.empty()) amounts.pop_back();
}

}  // namespace

std::int32_t ExportPayments(CSelection& selection, CTextFile& file, bool useTheirRef) {
  using namespace TransactionFields;
  // A server document's server writes the whole file itself when it can.
  if (SpooledTableExport(selection, file, kSpoolPaymentsExport | (useTheirRef ? 1 : 0))) return noErr;
  std::string out = std::string(kHeader) + "\r\n";
  OSErr result = file.WriteLine(out.data(), std::int32_t(out.size()), kLineEndNone);
  OwnedRecord trans(NewRecordForTable(kTransactionTable));
  trans->AttachSelection(&selection);
  for (std::int32_t i = 0; i < selection.Count() && result == noErr; ++i) {
    if (!trans->LoadAt(i)) continue;
    const std::string type = trans->GetFieldString(Type);
    // The type must match in full, so a plain CR is passed over.
    if (type != "CRD" && type != "CPC") continue;
    std::string references, amounts;
    PaidInvoices(RawField32(*trans, SequenceNumber), useTheirRef, references, amounts);
    Str255 toFrom;
    static_cast<CTransaction&>(*trans).GetToFrom(toFrom);
    // The order must match kHeader, cell for cell. The type loses its last letter here: CRD is
    // written as CR and CPC as CP.
    const std::vector<std::string> values = {
        trans->GetFieldString(NameCode), references, amounts, Display(*trans, TransDate),
        trans->GetFieldString(Analysis), CutUTF8(trans->GetFieldString(Description), kDescriptionMax),
        Money(trans->GetNumber(Gross)), type.substr(0, 2), trans->GetFieldString(Contra), PStrToString(toFrom),
        trans->GetFieldString(Salesperson), trans->GetFieldString(OurRef), trans->GetFieldString(Flag),
        Display(*trans, PaymentMethod)};
    std::string line;
    for (std::size_t v = 0; v < values.size(); ++v) {
      // Cells 1 and 2 are the joined references and amounts. Their references were already cleaned
      // one by one, before the separators went in.
      line += v == 1 || v == 2 ? values[v] : CleanTabValue(values[v]);
      line += v + 1 < values.size() ? "\t" : "\r\n";
    }
    result = file.WriteLine(line.data(), std::int32_t(line.size()), kLineEndNone);
  }
  return result;
}
