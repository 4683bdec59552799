/*
 * Turns payment methods into names and popup items, and carries a payer's details from a name
 * record through an edit into a transaction. The kind steers that whole path: a credit card
 * changes which name fields are read, which labels show and whether the account text is masked.
 * WritePayerDetails reads the name's defaults afresh to decide what to store. CReceiptDetails
 * works on the caller's details by reference, so After changes them in place and they must outlive
 * it.
 */
#include "books/payment_methods.h"

#include <cctype>

#include "accounting/detail_lines.h"
#include "books/data/receipt_payment_methods_table.h"
#include "documents/global.h"
#include "foundation/spelling.h"
#include "platform/tsv_table.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"

using books_data::kReceiptPaymentMethodsTable;

namespace {

constexpr std::int32_t kFirstDocumentMethod = 5;
constexpr std::int32_t kLastDocumentMethod = 9;
constexpr std::int32_t kFirstMethodItem = 3;
constexpr std::int32_t kLastPopupMethod = 32766;

// In UTF-8 the bytes after a character's first have the form 10xxxxxx: of Å (C3 85), 85 masks to
// 80 and matches, C3 masks to C0 and does not.
bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// Cheque is answered before the table because its word comes from ChequeWord. The table is matched
// on the method's decimal text, the first matching row winning; a method without a row goes on to
// the document's names.
std::string PaymentMethodName(std::int32_t method) {
  if (method == kPayMethCheque) return ChequeWord(true);
  const TsvTable& table = kReceiptPaymentMethodsTable;
  for (std::size_t row = 0; row < table.rows; ++row) {
    if (std::to_string(method) == table.Cell(row, 0)) return table.Cell(row, 1);
  }
  if (method < kFirstDocumentMethod || method > kLastDocumentMethod) return {};
  const std::string own = gGlobal->Text("payMeth" + std::to_string(method) + "Name");
  return own.empty() ? "Method " + std::to_string(method) : own;
}

std::int16_t MenuItemToEnumeration(std::int32_t item) {
  return item >= kFirstMethodItem ? std::int16_t(item - 2) : kPayMethNone;
}

std::int16_t EnumerationToMenuItem(std::int32_t method) {
  return method >= 1 && method <= kLastPopupMethod ? std::int16_t(method + 2) : 1;
}

PaymentDetails NameDefaultDetails(CRecord& name, std::int32_t method) {
  PaymentDetails details;
  details.kind = method;
  if (method == kPayMethCreditCard) {
    details.bank = TextOf(name, NameFields::CreditCardExpiry);
    details.branch = TextOf(name, NameFields::CreditCardName);
    details.accountName = MaskedCardNumber(TextOf(name, NameFields::CreditCardNum));
  } else {
    details.bank = TextOf(name, NameFields::Bank);
    details.branch = TextOf(name, NameFields::BankBranch);
    details.accountName = TextOf(name, NameFields::AccountName);
  }
  return details;
}

bool DetailsDifferFromName(const PaymentDetails& details, CRecord& name) {
  const PaymentDetails own = NameDefaultDetails(name, details.kind);
  return details.bank != own.bank || details.branch != own.branch || details.accountName != own.accountName;
}

void WritePayerDetails(CRecord& transaction, const PaymentDetails& details, CRecord* name) {
  SetTextField(transaction, TransactionFields::TheirRef, details.chequeNumber);
  SetField16(transaction, TransactionFields::PaymentMethod, std::uint16_t(details.kind));
  // Returning here leaves the three Special fields as they were, not cleared; the cheque number
  // and method are already set.
  if (!name || !DetailsDifferFromName(details, *name)) return;
  SetTextField(transaction, TransactionFields::SpecialBank, details.bank);
  SetTextField(transaction, TransactionFields::SpecialBranch, details.branch);
  SetTextField(transaction, TransactionFields::SpecialAccount,
               details.kind == kPayMethCreditCard ? MaskedCardNumber(details.accountName) : details.accountName);
}

std::string DetailsSummary(const std::string& first, const std::string& second, const std::string& third) {
  std::string text = first;
  if (!first.empty() && !second.empty()) text += ", ";
  text += second;
  // Either earlier part puts text before the third, so both are tested: "ASB", "", "Trust" gives
  // "ASB, Trust".
  if ((!first.empty() || !second.empty()) && !third.empty()) text += ", ";
  return text + third;
}

// Each round takes one first byte and the continuation bytes after it, so at rests on a character
// boundary: "ÅÅÅ" cut to 2 stops at byte 4 of 6.
std::string CutCharacters(const std::string& text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t characters = 0; at < text.size(); ++characters) {
    if (characters == count) break;
    ++at;
    while (at < text.size() && IsContinuationByte(static_cast<unsigned char>(text[at]))) ++at;
  }
  return text.substr(0, at);
}

CReceiptDetails::Shown CReceiptDetails::Before() const {
  Shown shown;
  const bool card = mDetails.kind == kPayMethCreditCard;
  shown.bankLabel = card ? "Expiry:" : "Bank:";
  shown.branchLabel = card ? "Name:" : "Branch:";
  shown.accountLabel = card ? "Card No.:" : "Account Name:";
  shown.chequeShown = !card;
  shown.bank = CutCharacters(mDetails.bank, kBankLength);
  shown.branch = CutCharacters(mDetails.branch, kTextLength);
  // Masking comes before the cut; the other way round, a long text could lose its last digits
  // first.
  shown.accountName = CutCharacters(card ? MaskedCardNumber(mDetails.accountName) : mDetails.accountName, kTextLength);
  shown.chequeNumber = CutCharacters(mDetails.chequeNumber, kTextLength);
  return shown;
}

// The kind must be set beforehand, as it decides the masking. The cheque number is stored for a
// card too, though Before hides it.
void CReceiptDetails::After(const std::string& bank, const std::string& branch, const std::string& accountName,
                            const std::string& chequeNumber) {
  const bool card = mDetails.kind == kPayMethCreditCard;
  mDetails.bank = CutCharacters(bank, kBankLength);
  mDetails.branch = CutCharacters(branch, kTextLength);
  mDetails.accountName = CutCharacters(card ? MaskedCardNumber(accountName) : accountName, kTextLength);
  mDetails.chequeNumber = CutCharacters(chequeNumber, kTextLength);
}
