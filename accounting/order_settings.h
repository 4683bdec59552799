// The settings of one order-processing run: what the Process Order window (sales orders)
// or the Order Processing window (purchase orders) leaves for the run, with the document
// options processing reads. Order processing, order deposits and purchase-order receipts
// read them; nothing here touches the document.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"

// The actions of an order's process popup (purchase orders; sales orders use 0 and 1).
enum EOrderAction : int {
  kOrderEnterOnly = 0,
  kOrderWithInvoice = 1,           // ship or receive goods with the invoice
  kOrderPayNow = 2,                // a cash purchase ("CP")
  kOrderPrepaymentInvoice = 3,     // a deposit invoice for the settings' amount
  kOrderPayDeposit = 4,            // the deposit window's business, not processing's
  kOrderInvoiceAfterGoods = 5,     // reverse the received stock, then invoice
  kOrderGoodsBeforeInvoice = 6,    // a stock journal against the unbilled account
  kOrderGoodsAfterInvoice = 7,
};

struct SOrderProcessSettings {
  std::string orderType = "SO";  // "SO" or "PO"
  Date1904 date = 0;             // TransDate of every transaction made
  std::int16_t period = 0;       // Period of every transaction made
  bool post = true;              // post what is made at once
  int purchaseAction = kOrderWithInvoice;

  // Cash sale (sales) or cash purchase (action 2): the bank account that is the Contra,
  // the payment method and the card or bank details typed for a cash sale.
  bool cashSale = false;
  std::string bankAccount;
  std::int16_t paymentMethod = 0;
  std::string bankName, bankBranch, bankAccountName;
  // The reference field of the purchase window: the cheque number of a cash purchase,
  // otherwise the supplier's invoice number written into the order's TheirRef.
  std::string reference;

  bool includeBackordered = false;        // keep lines that ship nothing now
  bool onlyOnFirstShipment = false;       // ... while nothing of the order is invoiced
  bool noFreightOnBackorders = false;     // clear the order's freight after processing
  bool includePreviouslyShipped = false;  // keep lines shipped complete earlier

  std::string salesDepositProduct;
  std::string purchaseDepositProduct;
  std::string unbilledAccount;  // liability of goods received before their invoice
  double depositAmount = 0;     // the prepayment invoice's amount (action 3)
  // The exchange rate the purchase window chose for a foreign prepayment invoice (0: the
  // currency's rate of the period); unchosen, the invoice takes the order's.
  bool exchangeRateChosen = false;
  double exchangeRate = 0;

  // Document options.
  bool orderNumbers = false;        // a sales invoice keeps its order's OurRef
  bool untaxedDeposits = false;     // deposit invoices carry tax code "*"
  std::int16_t promptPaymentMode = 0;

  // Re-plan (Shift held when the Process Order window was confirmed): no transaction is
  // made; each order's ship quantities are worked out again from the stock available.
  bool replan = false;

  bool IsPurchase() const { return orderType == "PO"; }
  const std::string& DepositProduct() const { return IsPurchase() ? purchaseDepositProduct : salesDepositProduct; }
};
