// Transaction system lines: the contra, tax control, currency and cost-of-sales lines that
// complete a transaction's entered lines before posting, and their removal for editing,
// copying and re-posting. Every posted transaction balances because of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CDetail;
class CKeptDetailLines;
class CStringTable;
class CSubFile;
class CTransaction;

// The running stock table of a posting run: keys are an item code, or an item code, a tab
// and a stock location (up to 47 bytes, 48 with the length byte); values are seven doubles.
constexpr std::int32_t kStockKeyWidth = 48;
constexpr std::int32_t kStockValueWidth = 56;
// The seven figures of a stock table entry, by index.
enum EStockFigure : int {
  kStockFigureValue = 0,
  kStockFigureOnHand = 1,
  kStockFigureUnitCost = 2,
  kStockFigureTakenOut = 3,  // net quantity taken out in this run
  kStockFigureBuyPrice = 4,
  kStockFigureCurrencyAdjustment = 5,
  kStockFigureSpare = 6,
};

// Adds the system lines to the transaction's detail list in their fixed order and returns
// the contra line (an item of details), or null when there is none. stockTable may be null
// (a table local to the call is used); a table the caller passes is kept and updated across
// the transactions of one posting run. statement goes on the contra line of a payment or
// receipt (0 for none). Data that cannot be completed (an unknown transaction type on a
// stocked line, a currency mismatch) throws Exception with its message and leaves the
// caller to refuse the transaction. accountCurrency answers the currency of the contra
// account as AccountCurrency would (a caller writing many transactions may answer from what
// it has found before); empty, AccountCurrency itself is asked. factsOnce (a caller's fast
// path): what the lines hold (an item on any, the highest security level) is read once, in
// the walk that completes them, and decides the passes that would find nothing to do
// without walking the lines again; the lines made are the same either way. kept (when
// given) makes the contra line, from a line the caller keeps spare. With both, a receipt or
// payment of one untaxed line without an item, in the home currency, is completed straight,
// as the passes would complete it (they would find nothing to do after its contra line),
// the contra account's currency and the payment's tax code being found once for the lines
// kept: the caller's answers and the tax table stay the same while it keeps them.
using AccountCurrencyLookup = std::function<std::string(const std::string& account)>;
CDetail* TransAddSystemLines(CTransaction& trans, CSubFile& details, CStringTable* stockTable,
                             std::int32_t statement, const AccountCurrencyLookup& accountCurrency = {},
                             bool factsOnce = false, CKeptDetailLines* kept = nullptr);

// The lines of an order (SO, PO, QU), which gets no system lines, made ready to be stored:
// those without an account removed, the others given the order's Period, type and
// base-currency net.
void PrepareOrderDetails(CTransaction& trans, CSubFile& details);

// Removes the system lines; returns the Statement of the removed bank contra line, 0 when
// there was none.
std::int32_t RemoveSystemLines(CTransaction& trans, CSubFile& details);

// Clears on every line what a copy of the transaction must not inherit: Statement,
// PrevShipQty and NonInvRcvdNotInvoicedQty; order lines (PO, SO) become unshipped (OrderStatus
// 0, StockQty 0, BackorderQty = OrderQty), other lines get BackorderQty 0.
void ResetDetailsForCopy(CSubFile& details);
// The first line after position start whose Account and TaxCode equal the ones given (ASCII
// letters without case); null when none.
CDetail* FindConversionLine(CSubFile& details, std::int32_t start, const std::string& account,
                            const std::string& taxCode);
// Removes and disposes every line whose Flags has 0x0010.
void RemoveFlaggedLines(CSubFile& details);
// The ledger code a cost-of-sales amount goes to: the code (cut to 30 bytes, given a "-")
// when its ledger exists, else its account with the first usable department that the
// account's group links to, preferring the transaction's salesperson. Nothing found is
// logged and the code stays as the search left it.
std::string ValidateSalespersonIfRequired(const std::string& code, CTransaction& trans);
