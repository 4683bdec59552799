/*
 * Turns the stored values of a detail line into what the movements lists show, and supplies the
 * column expressions and command caption that go with them. The functions keep no state and can be
 * called in any order. Only the reconciliation cell reads a table; the others work from their
 * arguments, the number formatter and the caption prefix.
 */
#include "books/enquiries/movement_cells.h"

#include <cctype>
#include <cmath>

#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_vocabularies.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// Amounts within this of zero are nil.
constexpr std::int32_t kMoneyFormat = 1;

bool Nil(double amount) { return std::fabs(amount) < kMoneyTolerance; }

// Only a is raised to capitals, so b must be given in capitals. Both must end together: "PO" does
// not equal "POI". The cast is needed because toupper is undefined for negative char values.
bool SameLetters(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return i == a.size() && !b[i];
}

}  // namespace

ShownAmounts ShownDebitCredit(double debit, double credit) {
  // The nil side is dropped, not carried over: -7 and 0.00005 become 0 and 7.
  if (debit < 0 && Nil(credit)) return {0, -debit};
  if (credit < 0 && Nil(debit)) return {-credit, 0};
  return {debit, credit};
}

std::string AccountCellText(const std::string& account) {
  if (!account.empty() && account.back() == '-') return account.substr(0, account.size() - 1);
  return account;
}

std::string StatementCellText(std::int32_t statement) {
  if (statement < 0) return "saved";
  if (statement == 0) return {};
  Owned<CSelection> recs(NewSelection(kBankRecsTable));
  // The value is the SequenceNumber of the reconciliation record, not the number shown; that comes
  // from the record's Statement field.
  if (recs->Search(kSearchNew, BankRecsFields::SequenceNumber, kRelationEqual, std::intptr_t(statement)) != noErr ||
      recs->Count() == 0)
    return {};
  Owned<CRecord> rec(NewRecordForTable(kBankRecsTable));
  rec->AttachSelection(recs.get());
  if (!rec->LoadAt(0)) return {};
  return std::to_string(std::int16_t(RawField16(*rec, BankRecsFields::Statement)));
}

std::string MovementHiddenColumns() {
  return "\tDetail.Debit\tDetail.Credit\tFlag\tType\tRecurring\tTestFlags(Detail.Flags, #8000) != 0";
}

std::string SalesMovementHiddenColumns() {
  // The six shared columns come first, so they keep the same places in both lists.
  return MovementHiddenColumns() +
         "\tif(Match(Detail.TransactionType,`PO`,`CI`,`CP`,`JN`), Detail.Debit - Detail.Credit, Detail.Credit)"
         "\tDetail.OrderQty - Detail.PrevShipQty\tTransaction.Currency\tDetail.StockQty + Detail.BackorderQty";
}

double OrdersModeQuantity(const std::string& type, double stockQty, double backorderQty, double orderQty,
                          double prevShipQty) {
  if (SameLetters(type, "SOI")) return stockQty + backorderQty;
  if (SameLetters(type, "POI")) return orderQty - prevShipQty;
  return stockQty;
}

std::string AmountWithCurrency(double amount, const std::string& currency) {
  Str255 text = {0};
  StartNumFormatter().FormatNumber(kMoneyFormat, amount, text);
  return currency.empty() ? PStrToString(text) : currency + " " + PStrToString(text);
}

std::string ModifyCommandText(const std::string& word, int highlighted, bool readOnly) {
  std::string text = ModifyCaptionPrefix(!readOnly) + word;
  // An empty word leaves here too, so back() below always has a character to read. No highlighted
  // row counts as plural: "Entry" with 0 gives "Entries".
  if (highlighted == 1 || word.empty()) return text;
  if (word.back() == 's') return text + "es";
  if (word.back() == 'y') return text.substr(0, text.size() - 1) + "ies";
  return text + "s";
}
