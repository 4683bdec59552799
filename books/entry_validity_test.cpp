// When OK is greyed: each rule of the transaction window's validity as a case over the facts
// of the window, the code look-ups answered from a small table (one name, one item, an
// account known with and without its "-", and a name stored twice).
#include "books/entry_validity.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "accounting/detail_lines.h"

namespace {

// The look-ups capture the maps by reference, so the maps are static: they must outlive this call,
// because the returned functions run later inside EntryIsValid.
EntryCodeCounts Counts() {
  static const std::map<std::string, int> names = {{"ALPINE", 1}, {"TWICE", 2}};
  static const std::map<std::string, int> products = {{"W100", 1}};
  // "4000" is held only with its trailing "-". Looking up "4000" counts 0, and the rule then tries
  // "4000-" and finds 1. "6000-RETL" already contains a "-" and must match as it stands.
  static const std::map<std::string, int> accounts = {{"4000-", 1}, {"6000-RETL", 1}};
  const auto of = [](const std::map<std::string, int>& table) {
    return [&table](const std::string& code) {
      const auto found = table.find(code);
      // An absent code counts 0 and "TWICE" counts 2; the rule wants exactly 1, so it refuses
      // both.
      return found == table.end() ? 0 : found->second;
    };
  };
  return {of(names), of(products), of(accounts)};
}

// The hit stays at kOther, so the totals are compared but the name is not looked up, only required
// to be there.
EntryFacts Invoice(double gross, double totalGross) {
  EntryFacts f;
  f.type = kTransDI;
  f.name = "ALPINE";
  f.gross = gross;
  f.totalGross = totalGross;
  return f;
}

// Fills in an item, a contra and a quantity that pass for any kind, so a case has to spoil only
// the fact it is about. Debits and credits both stay 0, which balances.
EntryFacts Journal(std::int16_t kind, EntryHit hit) {
  EntryFacts f;
  f.type = kTransJN;
  f.journalKind = kind;
  f.hit = hit;
  // A kind change is recognised only on a tab other than 1, so stock journals sit on tab 2 for the
  // kTabs case to reach the code look-ups.
  f.tab = kind == 0 ? 1 : 2;
  f.product = "W100";
  f.contra = "4000";
  f.quantity = 2;
  return f;
}

// Takes the facts by value and returns the changed copy, so a case can be written as one
// expression.
template <typename Change>
EntryFacts With(EntryFacts f, Change change) {
  change(f);
  return f;
}

TEST(EntryValidityTest, EachRuleGreysOkOnlyWhereItApplies) {
  struct Case {
    const char* what;
    EntryFacts facts;
    bool valid;
  };
  // Most cases differ from a valid window in one respect, so a wrong answer points at one rule. A
  // gross of 0 is below the 0.005 that counts as typed, so Invoice(0, 115) passes while
  // Invoice(200, 115) fails by 85. The same 200 against 115 passes when the name is the field hit,
  // because the totals are then left alone. "W999" is refused for kinds 1 and 2 but ignored for
  // kind 6, which uses a contra and no item.
  const Case cases[] = {
      {"an invoice whose lines make its amount", Invoice(115, 115), true},
      {"an amount not typed takes the lines'", Invoice(0, 115), true},
      {"an amount the lines do not make", Invoice(200, 115), false},
      {"a cent off within the tolerance", Invoice(115.00005, 115), true},
      {"an invoice to nobody", With(Invoice(0, 0), [](EntryFacts& f) { f.name.clear(); }), false},
      {"a receipt from nobody", With(Invoice(0, 0), [](EntryFacts& f) { f.type = kTransCR; f.name.clear(); }), true},
      {"an order to nobody",
       With(Invoice(0, 0), [](EntryFacts& f) { f.type = kTransSO; f.isOrder = true; f.name.clear(); }), false},
      {"an order's hidden amount is not compared",
       With(Invoice(5, 115), [](EntryFacts& f) { f.type = kTransSO; f.isOrder = true; }), true},
      {"paying invoices compares no amount",
       With(Invoice(50, 80), [](EntryFacts& f) { f.type = kTransCR; f.payingInvoices = true; }), true},
      {"a name typed that exists once", With(Invoice(0, 0), [](EntryFacts& f) { f.hit = EntryHit::kName; }), true},
      {"a name typed that does not exist",
       With(Invoice(0, 0), [](EntryFacts& f) { f.hit = EntryHit::kName; f.name = "NOSUCH"; }), false},
      {"a name stored twice",
       With(Invoice(0, 0), [](EntryFacts& f) { f.hit = EntryHit::kName; f.name = "TWICE"; }), false},
      {"an unknown name is looked up only when typed",
       With(Invoice(0, 0), [](EntryFacts& f) { f.name = "NOSUCH"; }), true},
      {"a receipt's name left empty",
       With(Invoice(0, 0), [](EntryFacts& f) { f.type = kTransCP; f.hit = EntryHit::kName; f.name.clear(); }), true},
      {"a receipt's unknown name",
       With(Invoice(0, 0), [](EntryFacts& f) { f.type = kTransCP; f.hit = EntryHit::kName; f.name = "X"; }), false},
      {"a name typed does not wait for the amount",
       With(Invoice(200, 115), [](EntryFacts& f) { f.hit = EntryHit::kName; }), true},
      {"a balanced general journal",
       With(Journal(0, EntryHit::kLines), [](EntryFacts& f) { f.totalDebits = f.totalCredits = 90; }), true},
      {"an unbalanced general journal",
       With(Journal(0, EntryHit::kLines), [](EntryFacts& f) { f.totalDebits = 50; f.totalCredits = 40; }), false},
      {"a make journal without its item",
       With(Journal(1, EntryHit::kLines), [](EntryFacts& f) { f.product.clear(); }), false},
      {"a make journal's item typed", Journal(1, EntryHit::kProduct), true},
      {"a make journal's unknown item",
       With(Journal(1, EntryHit::kProduct), [](EntryFacts& f) { f.product = "W999"; }), false},
      {"an unknown item found when the kind changes",
       With(Journal(2, EntryHit::kTabs), [](EntryFacts& f) { f.product = "W999"; }), false},
      {"a write-off journal without its contra",
       With(Journal(4, EntryHit::kLines), [](EntryFacts& f) { f.contra.clear(); }), false},
      {"a contra known with its \"-\"", Journal(4, EntryHit::kContra), true},
      {"a departmental contra", With(Journal(5, EntryHit::kContra), [](EntryFacts& f) { f.contra = "6000-RETL"; }), true},
      {"an unknown contra", With(Journal(7, EntryHit::kContra), [](EntryFacts& f) { f.contra = "9999"; }), false},
      {"a transfer journal's item field is not its",
       With(Journal(6, EntryHit::kProduct), [](EntryFacts& f) { f.product = "W999"; }), true},
      {"a stock journal's quantity of zero",
       With(Journal(1, EntryHit::kQuantity), [](EntryFacts& f) { f.quantity = 0.00001; }), false},
      {"a stock journal's quantity", Journal(1, EntryHit::kQuantity), true},
      {"a posted transaction is always valid",
       With(Invoice(200, 115), [](EntryFacts& f) { f.posted = true; f.name.clear(); }), true},
  };
  // EXPECT_EQ carries on after a failure, so one run reports every failing case, each by its
  // description.
  for (const Case& c : cases) EXPECT_EQ(EntryIsValid(c.facts, Counts()), c.valid) << c.what;
}

}  // namespace
