// Operations on all the detail lines of a transaction at once: splitting one product line
// in two and merging two lines of one product (result codes as the script built-ins report
// them), fixing the lines when a stock journal changes kind, pricing the item lines again for
// a price code, and the amount a prompt-payment discount applies to. Plain functions over the
// lines; the window refreshes its grid after.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "books/line_amounts.h"
#include "foundation/dates.h"

class CDetail;
class CTransaction;

// Result codes of SplitLine and MergeLines.
enum LineOperationResult : int {
  kLineDone = 0,
  kLineBadIndex = 2,         // no such line (merge: no next line)
  kLinePosted = 3,           // the transaction is posted
  kLineNoProduct = 4,        // the line names no product
  kLineQuantityTooLarge = 5, // split: not less than the line's (order) quantity
  kLineEditorRefused = 6,    // the grid's open editor would not finish
  kLineBusyOrMismatch = 7,   // split: a script is setting a cell; merge: the next line is another product
};

// The refusals of a split that come before the grid's open editor is asked to finish, in
// order: no such line (2), posted (3), no product (4), a quantity not below the line's (5);
// kLineDone when the split may go on.
int SplitRefusal(const std::vector<CDetail*>& lines, std::size_t index, double quantity, std::uint16_t type,
                 bool posted);
// The same for a merge: no next line (2), posted (3), no product (4).
int MergeRefusal(const std::vector<CDetail*>& lines, std::size_t index, bool posted);
// Splits lines[index] at quantity: the line keeps quantity and a copy with the rest (its
// serial number emptied) is inserted after it. Orders split their order quantities; journals
// take their amounts from quantity × cost; other types recompute net and tax on the date.
// The new line is owned by lines.
int SplitLine(std::vector<CDetail*>& lines, std::size_t index, double quantity, std::uint16_t type, Date1904 date,
              bool posted);
// Merges lines[index + 1] into lines[index] (same product): quantities added, serial
// emptied, net and tax recomputed. The merged line is removed from lines and disposed.
int MergeLines(std::vector<CDetail*>& lines, std::size_t index, std::uint16_t type, Date1904 date, bool posted);

// Fixes quantities and sides of a stock journal's lines when its kind changes.
void AdjustLinesForJournalKind(const std::vector<CDetail*>& lines, std::int16_t oldKind, std::int16_t newKind);

// The amount a prompt-payment discount applies to: the gross (or under modes 1 and 2 the
// net) of the lines subject to it; 0 when the transaction total is 0.
double DiscountableAmount(double total, const std::vector<CDetail*>& lines, int promptPaymentMode);

// The total quantity of lines[index]'s item over all the lines (item codes compared without
// regard to case; a line without an item matches only lines without one): ordered quantities
// on sales orders and quotes, else the quantities.
double SumItemQuantity(const std::vector<CDetail*>& lines, std::size_t index, std::uint16_t type);

// What the lines are priced again for.
struct RepriceTerms {
  std::uint16_t type = 0;
  Date1904 date = 0;
  CTransaction* transaction = nullptr;  // its ProdPriceCode ("A" when empty) and tax rules
  double nameDiscount = 0;              // the customer's discount, a percentage
  float promptPercent = 0;              // the prompt-payment discount, a percentage
  std::int16_t taxMode = 0;             // the document's prompt-payment tax mode
};
// Prices every item line again from its item at the price code (price, then discount, net and
// tax; a line entered by gross keeps its gross), last line first, unless keepPrices; every
// line's order value is recomputed. True when a unit price or a discount moved.
bool RepriceLines(const std::vector<CDetail*>& lines, const RepriceTerms& terms, bool keepPrices);

// What a stock journal's header says of its balancing line: the item made or broken down
// with its quantity (Make and Break), or the contra account (the other stock kinds).
struct JournalHeader {
  std::string productCode;
  double quantity = 0;
  std::string contraAccount;
};
// Fills line (new, empty) as the system line that balances a stock journal of the kind
// against the totals of its other lines: Make debits the item made with what the parts
// credit, at that cost per unit; Break credits the item broken down at its unit cost; the
// other kinds put the difference on the contra account. False for a general journal, which
// gets no such line.
bool FillJournalBalancingLine(CDetail& line, std::int16_t kind, const LineTotals& totals, const JournalHeader& header);
