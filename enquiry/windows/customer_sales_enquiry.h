// CEnquiryName: the window "Customer Sales Enquiry" / "Supplier Purchases Enquiry" (FORM
// 28959 F_SALESENQ_CUST, Enquiries > Customer Sales, Ctrl+8): the sales to one customer
// (or the purchases from one supplier), to the names a search finds or to the names an
// opener handed over, counted per period as whole transactions (every debtor invoice and
// plain "CR" receipts; every creditor invoice and plain "CP" payments) with their net in
// the base currency; the chart breaks them down by a field of the names. Movements lists
// the transactions of the period range, Orders the open orders. One window per document
// unless forced (command 12534). Main thread.
#pragma once

#include <cstdint>

#include "enquiry/windows/sales_enquiry.h"

constexpr std::int16_t kCustomerSalesForm = 28959;
constexpr std::int32_t kCustomerSalesCommand = 12531, kNewCustomerSalesCommand = 12534;

class CEnquiryName : public CSalesEnquiry {
 public:
  CEnquiryName();
  void Setup(void* parameter) override;
  void Dispose() override;

 protected:
  SalesRequest& Request() override;
  CRecordList* MakeList() override;
  bool CheckCode(CXEditText& field) override;
  Owned<CSelection> RowsOfCode(const std::string& code) override;
  Owned<CSelection> RowsOfSet(CSelection& names) override;
  Owned<CSelection> SetFound(const std::string& expression) override;
  EnquiryFigures Count(CSelection& transactions, const SalesCount& count) override;
  Owned<CSelection> TabRows(CSelection& all, CSelection& counted, bool orders, std::int16_t from,
                            std::int16_t to) override;
  std::int16_t BreakdownField() override;
  std::string BreakdownTitle(std::int16_t field) override;
  std::string SeriesName() override;
  Owned<CSelection> TransactionsOf(CSelection& highlighted) override;
  SelectionSum SumOf(CSelection& transactions) override;
  void ModeChanged() override;
  std::vector<std::int16_t> GraphItems() const override;
};

// What the next Customer Sales window opened shows: a name code, or names (taken over), and
// whether in purchases.
void RequestCustomerSales(const std::string& code, Owned<CSelection> names, bool purchases);

// Opens the window (forceNew: another beside the open one), or brings the open one to the
// front, and shows what was requested; the window, or null without a document.
CEnquiryName* OpenCustomerSalesEnquiry(bool forceNew);
CEnquiryName* OpenedCustomerSalesEnquiry();
