// Payment methods of receipts and payments: the 16-bit method values, their names as receipts
// and remittances show them, the item of a payment-method popup that stands for a method, and
// the payment details of a receipt (bank, branch, account name and cheque number, or a card's
// expiry, name and number) with the Receipt Details window's rules for them. A card number is
// never shown or stored whole: only its last four digits (MaskedCardNumber).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/card_number.h"

class CRecord;

constexpr std::int16_t kPayMethNone = 0;
constexpr std::int16_t kPayMethCash = 1;
constexpr std::int16_t kPayMethCheque = 2;
constexpr std::int16_t kPayMethElectronic = 3;
constexpr std::int16_t kPayMethCreditCard = 4;

// The name of a method: the built-in names of 0 to 4 (method 2 in the document's country's
// spelling), the document's own names of 5 to 9 ("Method n" when unnamed); "" otherwise.
std::string PaymentMethodName(std::int32_t method);

// Popup items: 1 None, 2 a separator, 3 Cash, 4 Cheque ... so item n >= 3 is method n - 2 and
// any other item method 0; method m from 1 to 32766 is item m + 2, any other item 1.
std::int16_t MenuItemToEnumeration(std::int32_t item);
std::int16_t EnumerationToMenuItem(std::int32_t method);

// How the money came: the method and the payer's details. For a card (kind 4) bank holds the
// expiry, branch the name on the card and accountName the card number, masked.
struct PaymentDetails {
  std::int32_t kind = 0;
  std::string bank;
  std::string branch;
  std::string accountName;
  std::string chequeNumber;
};

// The defaults of a customer's or supplier's record (a Name record): CreditCardExpiry,
// CreditCardName and the masked CreditCardNum for a card, else Bank, BankBranch and
// AccountName; the cheque number stays empty.
PaymentDetails NameDefaultDetails(CRecord& name, std::int32_t method);
// Whether any of bank, branch and account name differs (in letter case too) from the name's
// defaults: only then do they go into a receipt's SpecialBank, SpecialBranch, SpecialAccount.
bool DetailsDifferFromName(const PaymentDetails& details, CRecord& name);
// Writes the details into a receipt or payment transaction: TheirRef the cheque number,
// PaymentMethod the kind, and SpecialBank, SpecialBranch and SpecialAccount only when they
// differ from the defaults of name (null: not compared, not written); a card number masked.
void WritePayerDetails(CRecord& transaction, const PaymentDetails& details, CRecord* name);

// The one-line text of the details as the receipt windows show them beside the method:
// "bank, branch, account" without the separators of missing parts.
std::string DetailsSummary(const std::string& first, const std::string& second, const std::string& third);

// The Receipt Details window (FORM "F_CHEQUEDET", "Receipt Details") without its window: what
// Before shows and how After reads the four texts back into the details it was given.
class CReceiptDetails {
 public:
  explicit CReceiptDetails(PaymentDetails& details) : mDetails(details) {}

  // The labels and texts Before shows: items 1, 2, 3 and 9 with their labels 4, 6, 5 and 10;
  // a card hides the cheque number and its label.
  struct Shown {
    std::string bankLabel, branchLabel, accountLabel;
    bool chequeShown = true;
    std::string bank, branch, accountName, chequeNumber;
  };
  Shown Before() const;
  // OK: the typed texts cut to 7, 31, 31 and 31 characters (never splitting a character), a
  // card number masked. Cancel leaves the details as they were (After is not called).
  void After(const std::string& bank, const std::string& branch, const std::string& accountName,
             const std::string& chequeNumber);

  static constexpr std::size_t kBankLength = 7;
  static constexpr std::size_t kTextLength = 31;

 private:
  PaymentDetails& mDetails;
};

// At most count characters of text, never splitting a UTF-8 sequence.
std::string CutCharacters(const std::string& text, std::size_t count);
