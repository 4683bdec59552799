// Whether the transaction in the transaction window may be saved as it stands: the rule that
// greys OK (and Next, Previous) after each hit. It looks at the item hit, so a code is
// looked up only when its field was typed in or left; the totals are checked after every
// other hit. A save reached otherwise (the close box's Save, a script) still runs the checks
// before saving, which refuse with their messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What was hit, as far as the rule cares.
enum class EntryHit : std::uint8_t {
  kOther,     // any other item
  kLines,     // nothing (a load), the detail grid or the invoice grid
  kTabs,      // the tabs (a journal's kind)
  kContra,    // a stock journal's contra account
  kProduct,   // a stock journal's item
  kName,      // the name
  kQuantity,  // a stock journal's quantity
};

struct EntryFacts {
  std::uint16_t type = 0;          // the transaction type code
  std::int16_t journalKind = 0;    // a journal's kind (0 general)
  std::int16_t tab = 1;            // the tab shown (from 1)
  EntryHit hit = EntryHit::kOther;
  bool posted = false, payingInvoices = false, isOrder = false;
  std::string name, product, contra;  // the texts of the name, item and contra fields
  double quantity = 0;                // a stock journal's quantity
  double gross = 0;                   // the amount typed in the window
  double totalGross = 0, totalDebits = 0, totalCredits = 0;
};

// How many records of the names, items and accounts have the code.
struct EntryCodeCounts {
  std::function<int(const std::string&)> names, products, accounts;
};

// True when OK may save. A general journal must balance; a stock journal needs its item
// (make, break) or contra (the others), and a quantity; a name typed must exist once (an
// invoice's or order's must be there); the lines must make a typed amount. A posted
// transaction is always valid.
bool EntryIsValid(const EntryFacts& facts, const EntryCodeCounts& counts);
