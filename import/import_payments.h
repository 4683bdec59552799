// CImportPayment: the importer of receipts from customers and payments to suppliers that
// pay invoices, through the Payments import map (table 11). Each line is one receipt (CR,
// stored as "CRD") or payment (CP, stored as "CPC") of the map's transaction fields; its
// invoice columns (InvoiceID and Amount, several invoices separated by GS) name the
// invoices paid: an invoice's OurRef (a supplier's invoice also by TheirRef), or "@" and its
// SequenceNumber. Worked out, the invoices are the name's outstanding posted invoices by
// due date, the amount spread over them as the map's credit handling says (smart, strict
// top-down or ignoring credits). Every line is checked before anything is written; the
// import pass writes each receipt and posts it with its allocations, so the invoices'
// amounts paid, the ledgers and the names' balances move together.
//
// A line is one transaction (key fields joining several lines are not read); receipts
// and payments in a foreign currency are refused. Each invoice paid is claimed for the run
// (MDistributedLock): an invoice another window or import of this program is allocating
// to is refused with "Could not lock the invoice for payment".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "import/importer.h"
#include "server/distributed_lock.h"

// Map options of the Payments map.
constexpr std::uint16_t kMapMatchOrderNumber = 0x1;
constexpr std::uint16_t kMapMatchInvoiceNumber = 0x2;
constexpr std::uint16_t kMapIgnoreCredits = 0x4;
constexpr std::uint16_t kMapStrictTopDown = 0x8;

class CImportPayment : public CImport, private MDistributedLock {
 public:
  CImportPayment();
  ~CImportPayment() override;

  void MapColumn(std::int32_t column, const CMapEntry& entry) override;
  void StashValue(const CMapEntry& entry, ConstStr255Param text) override;
  void StashSmart(std::int16_t table, std::int16_t field, std::int16_t line) override;
  void FitToField(StringPtr text, std::int16_t table, std::int16_t field) override;
  std::int32_t ImportRecord() override;
  void EndPass() override { mClaimed.clear(); }

 protected:
  std::int32_t ImportLine() override;

 private:
  struct InvoiceLine {
    std::string reference;
    double amount = 0;
  };
  // The invoice line of part n (from 0), made when missing.
  InvoiceLine& Part(std::size_t n);
  // Field InvoiceID or Amount of the invoice line of part n from text.
  void SetInvoiceValue(std::int16_t field, std::size_t part, const std::string& text);
  // The SequenceNumber of the one outstanding posted invoice of the name the reference
  // names, or 0.
  std::uint32_t FindInvoice(bool receipt, const std::string& nameCode, const std::string& reference);
  // Spreads the Gross over the name's outstanding invoices.
  void DistributeAmount();
  std::int32_t CheckRecord(bool receipt, std::vector<std::uint32_t>& invoices);

  std::vector<InvoiceLine> mInvoices;
  // What the check pass's earlier lines pay of each invoice, so that two lines together
  // cannot pay an invoice beyond what it owes.
  std::map<std::uint32_t, double> mClaimed;
  bool mReferencesGiven = false;
  bool mAmountsGiven = false;
};
