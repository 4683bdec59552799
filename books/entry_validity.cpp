#include "books/entry_validity.h"

#include <cmath>

#include "accounting/detail_lines.h"
#include "foundation/money.h"

namespace {

constexpr double kPresent = 0.005;  // an amount below this counts as not typed

bool MakesProduct(std::int16_t kind) { return kind == 1 || kind == 2; }
bool HasContra(std::int16_t kind) { return kind >= 4 && kind <= 7; }

bool ExistsOnce(const std::function<int(const std::string&)>& count, const std::string& code) {
  return count && count(code) == 1;
}

// An account is known by its code, or by the code with "-" when it carries no department.
bool AccountExistsOnce(const EntryCodeCounts& counts, const std::string& code) {
  if (!counts.accounts || code.empty()) return false;
  const int exact = counts.accounts(code);
  if (exact != 0 || code.find('-') != std::string::npos) return exact == 1;
  return counts.accounts(code + "-") == 1;
}

}  // namespace

bool EntryIsValid(const EntryFacts& f, const EntryCodeCounts& counts) {
  if (f.posted) return true;
  const bool journal = f.type == kTransJN;
  const bool stockJournal = journal && f.journalKind != 0;
  bool valid = true;
  if (journal && MakesProduct(f.journalKind) && f.product.empty()) valid = false;
  if (journal && HasContra(f.journalKind) && f.contra.empty()) valid = false;
  // The code of the field hit (or of every code field when a journal's kind changed).
  const bool kindChanged = f.hit == EntryHit::kTabs && journal && f.tab != 1;
  if ((kindChanged || f.hit == EntryHit::kContra) && HasContra(f.journalKind) && journal)
    valid = valid && AccountExistsOnce(counts, f.contra);
  if ((kindChanged || f.hit == EntryHit::kProduct) && MakesProduct(f.journalKind) && journal)
    valid = valid && ExistsOnce(counts.products, f.product);
  if (f.hit == EntryHit::kName && !journal) {
    const bool optional = f.type == kTransCR || f.type == kTransCP;
    if (!(optional && f.name.empty())) valid = valid && !f.name.empty() && ExistsOnce(counts.names, f.name);
  }
  if (f.hit == EntryHit::kQuantity && stockJournal && std::fabs(f.quantity) < kMoneyTolerance) valid = false;
  // The totals, but while a contra or a name is being typed.
  if (f.hit != EntryHit::kContra && f.hit != EntryHit::kName) {
    if (journal && f.journalKind == 0 && std::fabs(f.totalDebits - f.totalCredits) >= kMoneyTolerance) valid = false;
    if (!journal && !f.payingInvoices && !f.isOrder && std::fabs(f.gross) >= kPresent &&
        std::fabs(f.gross - f.totalGross) >= kMoneyTolerance)
      valid = false;
  }
  // An invoice or an order is to someone.
  if ((f.type == kTransCI || f.type == kTransDI || f.isOrder) && f.name.empty()) valid = false;
  return valid;
}
