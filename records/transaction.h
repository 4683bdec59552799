// CTransaction: the record object of table 5 Transaction. Adds to CRecord the rules of a
// transaction: its type letters and status, the defaults of a new one, what a duplicate
// must not inherit, which fields search-and-replace may change, when it may be deleted,
// its full-text line, its name-and-description text and its addresses.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"
#include "records/record.h"

class CList;
class CSelection;

// The transaction's legacy string table (older documents being converted).
constexpr std::int16_t kLegacyTransactionStringsTable = 12;

// Flags bit "Don't Show On Statement": statements leave the transaction out.
constexpr std::uint32_t kTransNotOnStatement = 0x800;

// A record of Transaction; owns what CRecord owns. One thread at a time.
class CTransaction : public CRecordOf<CTransaction> {
 public:
  // ---- CRecord overrides ----
  // ToFrom, the prompt-payment fields (empty when 0) and the two addresses specially.
  void GetFieldText(std::int16_t field, StringPtr text) override;
  // ToFrom through SetToFrom; an empty ProdPriceCode becomes "A".
  void Stash(std::int16_t field, ConstStr255Param text) override;
  // Not ToFrom and ProdPriceCode, which Stash takes its own way.
  bool StashesAsScanned(std::int16_t field) override;
  std::uint16_t GetColour() override;
  // Not ToFrom and the two addresses, which are made from other fields.
  bool ReadsFieldAlone(std::int16_t field) override;
  // As the base for the fields GetFieldText leaves to it.
  bool StoredFieldText(std::int16_t field, std::string_view& text) override;
  // As the base; while an older document is converted, also the legacy string table.
  CRecord* AttachSelection(CSelection* bound) override;
  // A receipt or payment without DatePaid takes TransDate first.
  OSErr Write() override;
  // The defaults of a new transaction.
  void Clear() override;
  // Resets what a stored copy must not inherit.
  void PrepareDuplicate() override;
  bool AcceptsFieldText(std::int16_t field, ConstStr255Param text) override;
  // Changing dates, texts or addresses of a posted transaction marks it (Flags 0x4000).
  void AfterFieldChange(std::int16_t field) override;
  // Refuses posted transactions and orders with a deposit.
  bool CanDelete() override;
  // The one-line text full-text searches match; " #hold" at the end when held.
  std::string AsText(bool all) override;

  // ---- Type and status ----
  StringPtr GetTypeText(StringPtr text);
  // The first two letters as a 16-bit code (first letter high); a single letter with a
  // blank; 0 for an empty Type.
  std::uint16_t TypeCode();
  // Status starts with "P".
  bool IsPosted();
  // The shared Status buffer (overwritten by the next call).
  StringPtr GetStatus();
  // The Hold field, except that receipts and payments with a third letter are never held.
  bool IsOnHold();

  // ---- Texts ----
  StringPtr GetNameCode(StringPtr text);
  StringPtr GetContra(StringPtr text);
  StringPtr GetSalesperson(StringPtr text);
  StringPtr GetCurrency(StringPtr text);
  // ToFrom with its string-space overflow, within 255 bytes.
  StringPtr GetToFrom(StringPtr text);
  void SetToFrom(ConstStr255Param text);
  // The first line of ToFrom and the description in parentheses (journals: the
  // description only), within 255 bytes.
  StringPtr GetNameAndDescription(StringPtr text);
  // Address blocks, lines separated by carriage returns.
  StringPtr GetMailingAddress(StringPtr text);
  StringPtr GetDeliveryAddress(StringPtr text);

  // ---- Setters ----
  // More than 3 bytes is a broken invariant (Type unchanged).
  void WType(ConstStr255Param text);
  // Gross; receipts and payments also AmtPaid and PayAmount.
  void WGross(double amount);
  // An invoice's third letter becomes "C" and DatePaid today.
  void SetPaid();

  // ---- Detail lines (a list of detail records of this transaction, n from 1) ----
  void SetDetailFullDescription(CList& lines, std::int16_t n, const void* bytes, std::uint16_t count);
  // Writes the line's full description into buffer (size bytes); the count written, 0 for
  // a line outside the list.
  std::uint16_t GetDetailFullDescription(CList& lines, std::int16_t n, void* buffer, std::uint16_t size);

 private:
  std::uint16_t ReadShort(std::int16_t field);
  std::int32_t ReadLong(std::int16_t field);
  void WriteLong(std::int16_t field, std::int32_t value);
  void WriteShort(std::int16_t field, std::int16_t value);
  double ReadMoney(std::int16_t field);
  void WriteMoney(std::int16_t field, double amount);
  void ZeroField(std::int16_t field);
  void SetText(std::int16_t field, const char* text, std::size_t maximum);
  // The stored Str255 of a short text field.
  StringPtr RawText(std::int16_t field, StringPtr text);
  // EnteredBy from the current user when users log in.
  void SetEnteredBy();
  // The stored text of an address field (the field's inline text and its overflow).
  StringPtr StoredAddress(std::int16_t field, StringPtr text);
  // The named address block of the transaction's name.
  StringPtr NameAddress(bool delivery, StringPtr text);
  // The Description text with its string-space overflow, within 255 bytes.
  void DescriptionText(StringPtr text);
};

// The company's delivery address block from the document globals.
StringPtr CompanyDeliveryAddress(StringPtr text);
