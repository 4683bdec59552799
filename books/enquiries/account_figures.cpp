/*
 * Selects ledgers by a typed account code or a range of conditions, then turns them into totals,
 * chart points, balance rows, movement lines or breakdown groups. LedgersOfAccountCode and
 * LedgersOfRange give the selections that the summing functions walk. With several currencies on,
 * ledgers of the "~~DEL" department are kept out of ordinary totals and added where a
 * foreign-currency account has to be shown in the base currency. Unposted balances live in a
 * shared temporary ledger table, which is either built for the life of a StUnpostedBalances object
 * or loaded from a server report's text.
 */
#include "books/enquiries/account_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "accounting/currency.h"
#include "accounting/periods.h"
#include "accounting/typeless_ledger.h"
#include "accounting/unposted_ledgers.h"
#include "documents/visible_ledgers.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/name.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/name_table.h"
#include "script/temp_ledger.h"
#include "storage/field_codec.h"

namespace {

// Added to an account's other ledgers, the ledger of this department brings a foreign-currency
// account to the base currency.
constexpr char kDeltaDepartment[] = "~~DEL";
// A chart shows at most this many breakdown series; with small ones merged, the largest
// this many and the rest together.
constexpr std::size_t kSeriesLimit = 40;
constexpr std::size_t kLargestGroups = 7;
// A line of a server report's text holds at most this many characters.
constexpr std::size_t kReportLineMax = 79;

OSErr SearchText(CSelection& selection, std::int16_t conjunction, std::int16_t field, const std::string& text,
                 bool pattern = false) {
  // The text is put into the field's stored form first. Search gets only its address, so the value
  // has to stay alive through the call.
  const auto value = StoredTextValue(selection.TableNumber(), field, text);
  return selection.Search(std::int16_t(conjunction | (pattern ? kSearchPatternFlag : 0)), field, kRelationEqual,
                          std::intptr_t(value.data()));
}

// True for an empty text as well as for spaces only; either way the condition is treated as not
// set.
bool Blank(const std::string& code) { return code.find_first_not_of(' ') == std::string::npos; }

// A text field of the account with the code; empty when there is no such account.
std::string AccountText(const std::string& code, std::int16_t field) {
  Owned<CSelection> accounts(NewSelection(kAccountTable));
  const auto value = StoredTextValue(kAccountTable, AccountFields::Code, code);
  if (accounts->Search(kSearchNew, AccountFields::Code, kRelationEqual, std::intptr_t(value.data())) != noErr ||
      accounts->Count() == 0)
    return {};
  Owned<CRecord> account(NewRecordForTable(kAccountTable));
  account->AttachSelection(accounts.get());
  // A failed search, an unknown code and an unreadable record all give an empty text, which
  // AccountCurrency in turn reports as the base currency.
  return account->LoadAt(0) ? account->GetFieldString(field) : std::string();
}

// The account's currency code; empty for the base currency (or no such account).
std::string AccountCurrency(const std::string& code) {
  std::string currency = AccountText(code, AccountFields::Currency);
  if (currency == Currencies().homeCode) currency.clear();
  return currency;
}

// The largest absolute balance of the ledger over the window.
double LargestBalance(CLedger& ledger) {
  const CPeriods* periods = CPeriods::Installed();
  double largest = 0;
  std::int16_t period = periods->Current();
  // Slot and period step back together from the current period to slot 0. The sign is ignored, so
  // balances of -500 and 200 give 500.
  for (int slot = kCurrentBalanceSlot; slot >= 0; --slot, period = periods->AddPeriods(period, -1))
    largest = std::max(largest, std::fabs(ledger.RBalance(period)));
  return largest;
}

}  // namespace

std::string RangeDescription(const AccountRange& range) {
  std::string text = "Range: ";
  auto part = [&text](const std::string& value) {
    if (!value.empty()) text += value + ", ";
  };
  // A system type is narrower than a type and is shown in its place; the two never appear
  // together.
  part(!Blank(range.systemType) ? range.systemType : !Blank(range.type) ? range.type : std::string());
  part(range.category);
  part(range.classification);
  part(range.department);
  part(range.codePattern.empty() ? std::string() : "\"" + range.codePattern + "\"");
  // 7 is the length of "Range: ". Anything longer ends in ", ", which is cut: type EX and
  // department EAST give "Range: EX, EAST".
  if (text.size() > 7) text.resize(text.size() - 2);
  return text;
}

Owned<CSelection> LedgersOfAccountCode(const std::string& typed, bool inBaseCurrency) {
  // Text from an "@" on is dropped, so "1000@" and "1000" both search for "1000-@", every
  // department of the account. "1000-EAST" is searched as it stands.
  std::string code = typed.substr(0, typed.find('@'));
  const bool oneDepartment = code.find('-') != std::string::npos;
  Owned<CSelection> ledgers(NewSelection(kLedgerTable));
  if (code.empty() ||
      SearchText(*ledgers, kSearchNew, LedgerFields::Concat, oneDepartment ? code : code + "-@", !oneDepartment) !=
          noErr) {
    ledgers->Clear();
    return ledgers;
  }
  // A code that names its department skips this step, so "1000-~~DEL" can still be fetched;
  // SumLedgers and BreakdownLedgers depend on that.
  if (!oneDepartment && Currencies().multiCurrency && !inBaseCurrency)
    SearchText(*ledgers, kSearchRemove, LedgerFields::Department, kDeltaDepartment);
  KeepVisibleLedgers(*ledgers);
  return ledgers;
}

Owned<CSelection> LedgersOfRange(const AccountRange& range) {
  Owned<CSelection> ledgers(NewSelection(kLedgerTable));
  bool ok = true;
  if (range.codePattern.empty()) {
    ledgers->SelectAll();
  } else {
    std::string pattern = range.codePattern;
    // A pattern without a department is widened to take them all: "4@" becomes "4@-@".
    if (pattern.find('-') == std::string::npos) pattern += "-@";
    ok = SearchText(*ledgers, kSearchNew, LedgerFields::Concat, pattern, true) == noErr;
  }
  if (ok) {
    // The conditions on the ledger's own fields: two-letter codes, then short texts.
    auto code = [](const std::string& text) { return TwoCharCode(text[0], text[1]); };
    // The system type counts only together with a type; given alone it is ignored.
    const bool type = !Blank(range.type), system = type && !Blank(range.systemType);
    const std::pair<std::int16_t, std::string> texts[] = {{LedgerFields::Department, range.department},
                                                          {LedgerFields::Category, range.category},
                                                          {LedgerFields::Classification, range.classification}};
    Owned<CRecord> ledger(NewRecordForTable(kLedgerTable));
    ledger->AttachSelection(ledgers.get());
    // Positions are marked first and applied in one step, because removing records during the loop
    // would shift the positions still to come. A ledger that cannot be read is not marked and so
    // drops out.
    CSet keep(ledgers->Count());
    for (std::int32_t i = 0; i < ledgers->Count(); ++i) {
      if (!ledger->LoadAt(i)) continue;
      // The tests of type and system come first so that code() is not called on an empty text.
      bool kept = (!type || RawField16(*ledger, LedgerFields::Type) == code(range.type)) &&
                  (!system || RawField16(*ledger, LedgerFields::System) == code(range.systemType));
      for (const auto& [field, value] : texts)
        if (!value.empty() && ledger->GetFieldString(field) != value) kept = false;
      if (kept) keep.Select(i);
    }
    ledgers->KeepPositions(keep);
  }
  if (ok) KeepVisibleLedgers(*ledgers);
  if (!ok) ledgers->Clear();
  return ledgers;
}

// Set accountCode when the ledgers come from one typed account code: a "~~DEL" ledger among them
// is then summed like the others. Otherwise such ledgers are passed over here and fetched through
// their accounts.
LedgerSum SumLedgers(CSelection& ledgers, bool accountCode) {
  LedgerSum sum;
  // The total is attached to this selection, so both travel together in the result.
  sum.bound.reset(NewSelection(kLedgerTable));
  sum.total.reset(new CTypelessLedger);
  sum.total->AttachSelection(sum.bound.get());
  // Held apart until the walk has shown whether the currencies differ. Ledgers all in USD stay a
  // USD total; USD beside base-currency ledgers makes the sum mixed, and only then are these added
  // and the currency cleared.
  CTypelessLedger deltas;
  deltas.AttachSelection(sum.bound.get());
  const bool several = Currencies().multiCurrency;
  // An empty currency already means the base currency, so it cannot also mark that no ledger has
  // been seen.
  bool first = true;
  Owned<CRecord> record(NewRecordForTable(kLedgerTable));
  record->AttachSelection(&ledgers);
  for (std::int32_t i = 0; i < ledgers.Count(); ++i) {
    if (!record->LoadAt(i)) {
      ++sum.unread;
      continue;
    }
    auto& ledger = static_cast<CLedger&>(*record);
    if (several) {
      const bool delta = ledger.GetFieldString(LedgerFields::Department) == kDeltaDepartment;
      if (delta && !accountCode) continue;
      const std::string code = ledger.GetFieldString(LedgerFields::AccountCode);
      const std::string currency = AccountCurrency(code);
      if (first) sum.currency = currency;
      else if (currency != sum.currency) sum.mixed = true;
      first = false;
      if (delta) sum.currency.clear();  // the base-currency view of the account
      if (!currency.empty() && !accountCode) {
        Owned<CSelection> found = LedgersOfAccountCode(code + "-" + kDeltaDepartment, true);
        Owned<CRecord> deltaLedger(NewRecordForTable(kLedgerTable));
        deltaLedger->AttachSelection(found.get());
        if (found->Count() == 1 && deltaLedger->LoadAt(0)) deltas.AddLedger(static_cast<CLedger&>(*deltaLedger));
      }
    }
    sum.total->AddLedger(ledger);
    ++sum.ledgers;
  }
  if (sum.mixed) {
    sum.total->AddLedger(deltas);
    sum.currency.clear();
  }
  return sum;
}

// Types CS, EX, IN and SA are charted by the movement of the period, the rest by the balance at
// that period. IN, SA, CL and TL are turned round, value and budget alike: an IN ledger with an
// actual of -500 and a budget of -450 gives 500 and 450.
ChartPoint ChartPointOf(CLedger& ledger, std::uint16_t type, std::int16_t period) {
  const bool profitAndLoss = type == TwoCharCode('C', 'S') || type == TwoCharCode('E', 'X') ||
                             type == TwoCharCode('I', 'N') || type == TwoCharCode('S', 'A');
  const bool negated = type == TwoCharCode('I', 'N') || type == TwoCharCode('S', 'A') ||
                       type == TwoCharCode('C', 'L') || type == TwoCharCode('T', 'L');
  ChartPoint point;
  point.value = profitAndLoss ? ledger.RActual(period) : ledger.RBalance(period);
  point.budget = ledger.RBudget(period, false);
  if (negated) {
    point.value = -point.value;
    point.budget = -point.budget;
  }
  return point;
}

// The rows run from the current period backwards, newest first.
std::vector<BalanceRow> BalanceRows(CLedger& ledger) {
  const CPeriods* periods = CPeriods::Installed();
  std::vector<BalanceRow> rows;
  const std::int16_t current = periods->Current();
  std::int16_t first = periods->FirstPeriodWithData();
  // A first period that is unset or lies after the current one is replaced by the current period,
  // so the loop has an end it can reach.
  if (first <= 0 || first > current) first = current;
  for (std::int16_t period = current;; period = periods->AddPeriods(period, -1)) {
    const int slot = BalanceSlotOfPeriod(period);
    // A period without a balance slot ends the rows, even when the first period with data is
    // earlier.
    if (slot < 0) break;
    BalanceRow row;
    row.period = period;
    row.closing = ledger.RBalance(period);
    row.movement = ledger.RActual(period);
    // Worked back from the closing balance: closing 120 with a movement of 30 gives an opening of
    // 90.
    row.opening = row.closing - row.movement;
    row.budget = ledger.RBudget(period, false);
    rows.push_back(row);
    // Tested after the row is added, so the first period itself is included.
    if (period <= first) break;
  }
  return rows;
}

Owned<CSelection> MovementLines(CSelection& ledgers, std::int16_t from, std::int16_t to) {
  Owned<CSelection> lines(NewSelection(kDetailTable));
  lines->Clear();
  Owned<CRecord> record(NewRecordForTable(kLedgerTable));
  record->AttachSelection(&ledgers);
  // The first readable ledger starts the search and later ones add to it. If none could be read,
  // the lines stay empty.
  bool any = false;
  for (std::int32_t i = 0; i < ledgers.Count(); ++i) {
    if (!record->LoadAt(i)) continue;
    Str255 concat = {0};
    static_cast<CLedger&>(*record).GetConcat(concat);
    SearchText(*lines, any ? kSearchAdd : kSearchNew, DetailFields::Account, PStrToString(concat));
    any = true;
  }
  if (!any) return lines;
  Owned<CRecord> line(NewRecordForTable(kDetailTable));
  line->AttachSelection(lines.get());
  CSet keep(lines->Count());
  for (std::int32_t i = 0; i < lines->Count(); ++i) {
    if (!line->LoadAt(i)) continue;
    const auto period = std::int16_t(RawField16(*line, DetailFields::Period));
    // Both ends of the period range are included.
    if (period >= from && period <= to) keep.Select(i);
  }
  lines->KeepPositions(keep);
  return lines;
}

StUnpostedBalances::StUnpostedBalances(bool include) {
  if (!include) return;
  bool keep = true;
  mOk = BuildUnpostedLedgers(keep, nullptr, false);
  mBuilt = mOk && keep;
  // When the build succeeds but keep comes back false, the object reports failure, and with mBuilt
  // false the destructor leaves the temporary table alone.
  if (!keep) mOk = false;
}

StUnpostedBalances::~StUnpostedBalances() {
  if (mBuilt) DisposeTempLedgerTable();
}

// Each line holds a code, a period and a balance parted by tabs. A code starting with "-"
// continues the ledger before it: "1000-EAST", 5, 120.50 followed by "-", 4, 80 puts both balances
// on 1000-EAST. On success the new table stays installed, replacing the one before.
bool ReadUnpostedBalancesText(const std::string& text) {
  DisposeTempLedgerTable();
  SetTempLedgerTable(new CNameTable(nullptr, "temp"));
  CTempLedger* ledger = nullptr;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, std::min<std::size_t>(end - at, kReportLineMax));
    // Steps over one line-end character. A CR and LF pair therefore yields an empty line, which
    // the next test skips.
    at = end + 1;
    if (line.empty()) continue;
    char code[20] = {0};
    int period = 0;
    double balance = 0;
    // The first line that does not have all three parts ends the reading, and what was read before
    // it still counts as success.
    if (std::sscanf(line.c_str(), "%19s\t%d\t%lf", code, &period, &balance) != 3) break;
    if (code[0] != 0 && code[0] != '-') {
      Str255 concat;
      StringToPStr(code, concat);
      ledger = AddTempLedger(concat);
    }
    const int slot = BalanceSlotOfPeriod(std::int16_t(period));
    // The full int is tested because the cast above can wrap: 65541 becomes period 5 but is caught
    // here as above 0x7FFF. A continuation line with no ledger before it is refused too, and a
    // refusal drops the whole table.
    if (!ledger || period < 1 || period > 0x7FFF || slot < 0 || slot >= kBalanceSlots) {
      LogMessage("[ERROR] unposted balance for period %d out of range", period);
      DisposeTempLedgerTable();
      return false;
    }
    DoubleToMoney(balance, ledger->balance[slot]);
  }
  return true;
}

AccountBreakdown BreakdownLedgers(CSelection& ledgers, std::int16_t kind, bool mergeSmall) {
  AccountBreakdown breakdown;
  breakdown.bound.reset(NewSelection(kLedgerTable));
  // Finds the group of a key or adds it, keeping groups in order of first appearance. The
  // reference is to the separately allocated ledger, so it stays good when the vector grows.
  auto group = [&breakdown](const std::string& key) -> CTypelessLedger& {
    for (BreakdownGroup& g : breakdown.groups)
      if (g.key == key) return *g.ledger;
    BreakdownGroup added{key, Owned<CTypelessLedger>(new CTypelessLedger)};
    added.ledger->AttachSelection(breakdown.bound.get());
    breakdown.groups.push_back(std::move(added));
    return *breakdown.groups.back().ledger;
  };
  // A positive kind is a field number of the ledger itself; these negative kinds are read from the
  // ledger's account. Any other kind leaves the key empty, which puts all ledgers in one group.
  const std::map<std::int16_t, std::int16_t> accountFields = {
      {-14, AccountFields::Category2}, {-15, AccountFields::Category3}, {-16, AccountFields::Category4},
      {-19, AccountFields::Currency}};
  const bool several = Currencies().multiCurrency;
  Owned<CRecord> record(NewRecordForTable(kLedgerTable));
  record->AttachSelection(&ledgers);
  for (std::int32_t i = 0; i < ledgers.Count(); ++i) {
    if (!record->LoadAt(i)) continue;
    auto& ledger = static_cast<CLedger&>(*record);
    if (several && ledger.GetFieldString(LedgerFields::Department) == kDeltaDepartment) continue;
    const std::string code = ledger.GetFieldString(LedgerFields::AccountCode);
    std::string key;
    if (kind > 0) {
      key = ledger.GetFieldString(kind);
    } else if (accountFields.count(kind)) {
      // Keys are cut to 33 characters, so longer texts that agree that far share a group.
      key = AccountText(code, accountFields.at(kind)).substr(0, 33);
      if (kind == -19 && key.empty()) key = Currencies().homeCode;
    }
    CTypelessLedger& into = group(key);
    into.AddLedger(ledger);
    if (several && !AccountCurrency(code).empty()) {
      Owned<CSelection> found = LedgersOfAccountCode(code + "-" + kDeltaDepartment, true);
      Owned<CRecord> delta(NewRecordForTable(kLedgerTable));
      delta->AttachSelection(found.get());
      if (found->Count() == 1 && delta->LoadAt(0)) into.AddLedger(static_cast<CLedger&>(*delta));
    }
    // Without merging, the 41st group gives up the breakdown: the groups are emptied and tooMany
    // tells the caller why.
    if (!mergeSmall && breakdown.groups.size() > kSeriesLimit) {
      breakdown.groups.clear();
      breakdown.tooMany = true;
      return breakdown;
    }
  }
  if (!mergeSmall) return breakdown;
  // Collected outside the groups so that the growing remainder is not itself weighed as the
  // smallest.
  Owned<CTypelessLedger> others(new CTypelessLedger);
  others->AttachSelection(breakdown.bound.get());
  bool merged = false;
  // Each pass folds in the group whose largest balance is least, the earlier one on a tie. Nine
  // groups lose two and end as seven and the rest.
  while (breakdown.groups.size() > kLargestGroups) {
    std::size_t smallest = 0;
    double least = LargestBalance(*breakdown.groups[0].ledger);
    for (std::size_t g = 1; g < breakdown.groups.size(); ++g) {
      const double largest = LargestBalance(*breakdown.groups[g].ledger);
      if (largest < least) {
        least = largest;
        smallest = g;
      }
    }
    others->AddLedger(*breakdown.groups[smallest].ledger);
    breakdown.groups.erase(breakdown.groups.begin() + std::ptrdiff_t(smallest));
    merged = true;
  }
  // Added through group(), so a group that already has this key takes the remainder instead of a
  // second one appearing.
  if (merged) group(kOtherGroupKey).AddLedger(*others);
  return breakdown;
}
