/*
 * Builds items from their components and uses that to cover stock shortages. AutoBuild gathers one
 * journal that takes the components out and puts the built item in at their total cost, and writes
 * it only once every line could be made. CheckBuildComponents works out from the same recipe and
 * rounding how much the stock on hand allows, without building. CheckStockRequirements walks a
 * table of stock figures, tries AutoBuild for short items and marks in the table what stays short;
 * RecordedShortages later sums those marks, so it must run on the table after that check.
 */
#include "accounting/stock_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/posting_services.h"
#include "accounting/stock_journal.h"
#include "accounting/system_lines.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/string_table.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/ledger_periods.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// Smallest quantity that counts as taken out. It also stops a rounding remainder from opening
// another batch line in AddComponentLines.
constexpr double kTakesOut = 0.00005;
// A figure on hand must be below this to count as short, so a trace such as -0.00005 left by
// double arithmetic passes as zero.
constexpr double kBelowZero = -0.00009;
constexpr double kLargestBuildable = 99999999999.99;
constexpr std::uint32_t kItemBatchTracked = 0x2000000;
constexpr std::uint16_t kLineSerial = 0x1;
constexpr std::uint16_t kLineBatch = 0x2;
constexpr std::uint16_t kLineBuilt = 0x8;
constexpr std::uint32_t kMakeKind = 1;
constexpr std::uint32_t kTransferKind = 6;

struct SComponent {
  std::string code;
  double perUnit = 0;
};

std::string Code(CRecord& item) { return TextOf(item, ProductFields::Code); }
std::uint32_t ItemFlags(CRecord& item) { return RawField32(item, ProductFields::Flags); }

std::string QuantityText(double quantity) {
  Str255 text = {0};
  return PStrToString(StartNumFormatter().FormatNumber(kQuantityNumberFormat, quantity, text));
}

// An unset or negative MinBuildQty counts as 1, which keeps the divisions by the step in
// BuildQuantity and CheckBuildComponents away from zero.
double MinBuildQty(CRecord& item) {
  const double step = item.GetNumber(ProductFields::MinBuildQty);
  return step > 0 ? step : 1;
}

// quantity rounded up to a whole multiple of the item's MinBuildQty.
double BuildQuantity(CRecord& item, double quantity) {
  const double step = MinBuildQty(item);
  // For example 7 with a step of 5 gives 1.4, rounded up to 2 steps, so 10. The 1e-9 keeps a
  // quotient that should be exactly 3 but comes out a hair above it from becoming 4 steps.
  return std::ceil(quantity / step - 1e-9) * step;
}

// The item's Build records in their order.
std::vector<SComponent> Recipe(CRecord& item) {
  std::vector<SComponent> recipe;
  OwnedRecord row = NewRecordOnSelection(kBuildTable);
  CSelection* rows = row->Selection();
  const std::uint32_t sequence = RawField32(item, ProductFields::SequenceNumber);
  if (rows->Search(kSearchNew, BuildFields::ProductSeq, kRelationEqual, std::intptr_t(sequence)) != noErr) {
    return recipe;
  }
  const std::int16_t order = BuildFields::Order;
  const std::uint32_t ascending = kDirectionAscending;
  rows->VSortByField(1, &order, &ascending);
  for (rows->GoToFirst(); !rows->EndSelection(); rows->NextRecord()) {
    // A Build record that cannot be read is left out and the rest of the recipe still counts.
    if (row->ReadCurrent() != noErr) continue;
    recipe.push_back({TextOf(*row, BuildFields::PartCode), row->GetNumber(BuildFields::Qty)});
  }
  return recipe;
}

// Without installed periods the date plays no part: the current period of the period table is
// used.
std::int16_t PeriodOfDate(Date1904 date) {
  if (CPeriods* periods = CPeriods::Installed()) return periods->DateToPeriod(date, true);
  return PeriodTable().CurrentPeriod();
}

// Logs the reason and returns false, so that callers can return its result directly.
bool RefuseTracked(const std::string& code) {
  LogMessage("[ERROR] autobuild failed because %s requires a serial/batch", code.c_str());
  return false;
}

// One line of a build: the item's quantity at its unit cost on the account.
CDetail& AddItemLine(CJournalWriter& journal, const std::string& account, CProduct& item, double quantity,
                     double amount, const std::string& location, std::uint16_t flags) {
  // The sign of quantity gives the direction: negative takes a component out, positive brings the
  // built item in.
  CDetail& line = journal.AddLine(account, amount, flags);
  SetTextField(line, DetailFields::StockCode, Code(item));
  SetDoubleField(line, DetailFields::StockQty, quantity);
  SetTextField(line, DetailFields::StockLocation, location);
  return line;
}

// The lines that take one component out; false (logged) when they cannot be made.
bool AddComponentLines(CJournalWriter& journal, CProduct& part, double needed, const std::string& location,
                       BuildSerialList* serials, double& total) {
  const std::string code = Code(part);
  const std::uint32_t flags = ItemFlags(part);
  const bool stocked = (flags & kProductStocked) != 0;
  // A stocked component is credited to its stock account, any other to its COGS account; whichever
  // applies must be filled in.
  const std::string account = TextOf(part, stocked ? ProductFields::StockAcct : ProductFields::COGAcct);
  if (account.empty()) {
    LogMessage("[ERROR] autobuild failed because %s has no %s account", code.c_str(), stocked ? "stock" : "COGS");
    return false;
  }
  // The dereferences of serials below rely on this refusal.
  if ((flags & kProductTracked) && !serials) return RefuseTracked(code);
  const bool serial = (flags & kProductSerialTracked) != 0;
  const bool batch = !serial && (flags & kItemBatchTracked);
  const std::uint16_t lineFlags = serial ? kLineSerial : batch ? kLineBatch : 0;
  // Quantities of the lines: one per unit, the batches of the list, or the whole need.
  std::vector<double> quantities;
  if (serial) {
    // A serial-tracked part gets one line of quantity -1 per unit, so a need of 3 makes three
    // lines.
    quantities.assign(std::size_t(std::llround(needed)), -1);
  } else {
    quantities.push_back(-needed);
  }
  // The size is read again on each pass because a batch that covers only part of the need appends
  // the remainder. With 10 needed and batches of 6 and 4, the first line becomes -6, -4 is
  // appended, and the second pass takes it.
  for (std::size_t i = 0; i < quantities.size(); ++i) {
    CDetail& line = AddItemLine(journal, account, part, quantities[i], 0, location, lineFlags);
    if (batch) {
      const double taken = TakeBuildSerial(*serials, code, line);
      if (taken <= 0) {
        LogMessage("[ERROR] autobuild failed because the batches of %s fall short", code.c_str());
        return false;
      }
      const double rest = -quantities[i] - taken;
      SetDoubleField(line, DetailFields::StockQty, -taken);
      quantities[i] = -taken;
      if (rest > kTakesOut) quantities.push_back(-rest);
    } else if (serial) {
      TakeBuildSerial(*serials, code, line);
    }
    // Pricing comes after the batch is taken, since it needs the line's final quantity. It must
    // also precede the credit, which reads CostPrice: 6 units at 2.50 put -15 on the line and add
    // 15 to total.
    line.SetPriceFromProduct(kTransJN, part, 'A', false, quantities[i]);
    const double credit = RoundMoney(-quantities[i] * line.GetNumber(DetailFields::CostPrice));
    SetJournalAmount(line, -credit);
    total += credit;
  }
  return true;
}

}  // namespace

bool AutoBuild(Date1904 date, CProduct& item, double quantity, const std::string& location,
               BuildSerialList* serials) {
  const std::string code = Code(item);
  const std::uint32_t flags = ItemFlags(item);
  if ((flags & kProductTracked) && !serials) return RefuseTracked(code);
  const double built = BuildQuantity(item, quantity);
  // Refuses a zero or negative quantity, which also protects the division that gives the unit
  // cost.
  if (built <= 0) return false;

  SJournalHeader header;
  header.type = "JNS";
  header.description = "Build " + QuantityText(built) + " x " + code;
  header.date = date;
  header.period = PeriodOfDate(date);
  header.refMarker = 'S';
  CJournalWriter journal(header);
  double total = 0;
  bool tracked = (flags & kProductTracked) != 0;
  for (const SComponent& component : Recipe(item)) {
    OwnedRecord record = FindRecordByText(kProductTable, ProductFields::Code, component.code);
    auto* part = dynamic_cast<CProduct*>(record.get());
    if (!part) {
      // Nothing is written for a build that cannot take all of its components.
      LogMessage("[ERROR] autobuild failed because the component %s of %s is missing", component.code.c_str(),
                 code.c_str());
      return false;
    }
    // One tracked component is enough to make the whole build count as tracked, which decides the
    // journal's kind below.
    tracked = tracked || (ItemFlags(*part) & kProductTracked);
    if (!AddComponentLines(journal, *part, built * component.perUnit, location, serials, total)) return false;
  }

  // The built item: one line per unit of a serial-tracked item, else one line.
  const bool serial = (flags & kProductSerialTracked) != 0;
  const std::uint16_t builtFlags =
      std::uint16_t(kLineBuilt | (serial ? kLineSerial : (flags & kItemBatchTracked) ? kLineBatch : 0));
  const std::string stockAccount = TextOf(item, ProductFields::StockAcct);
  const double unitCost = total / built;
  const std::int32_t builtLines = serial ? std::int32_t(std::llround(built)) : 1;
  double builtDebits = 0;
  CDetail* lastBuilt = nullptr;
  for (std::int32_t i = 0; i < builtLines; ++i) {
    const double lineQuantity = serial ? 1 : built;
    // Each serial line is rounded to money by itself, so the lines may not add up to total: 100
    // over 3 units gives three lines of 33.33, together 99.99.
    const double amount = serial ? RoundMoney(unitCost) : total;
    CDetail& line = AddItemLine(journal, stockAccount, item, lineQuantity, amount, location, builtFlags);
    SetDoubleField(line, DetailFields::CostPrice, unitCost);
    SetDoubleField(line, DetailFields::UnitPrice, unitCost);
    SetTextField(line, DetailFields::SaleUnit, TextOf(item, ProductFields::SellUnit));
    if (tracked && serials) TakeBuildSerial(*serials, code, line);
    builtDebits += amount;
    lastBuilt = &line;
  }
  const std::uint32_t kind = PostingServices().StockLocationsInUse() || tracked ? kTransferKind : kMakeKind;
  if (kind == kTransferKind) {
    // Takes up the rounding difference, 0.01 in the case of 100 over 3 units, so the debits equal
    // the component credits. For a single built line the amount is 0, but the line is still added.
    journal.AddLine(TextOf(item, ProductFields::COGAcct), total - builtDebits, kLineStockJournal);
  } else {
    // No balancing line is added for this kind, so the built line itself carries the stock journal
    // flag beside its own flags.
    SetField16(*lastBuilt, DetailFields::Flags, std::uint16_t(builtFlags | kLineStockJournal));
  }
  CTransaction& trans = journal.Journal();
  trans.WGross(total);
  // The kind sits in the second byte of Flags: 1 is stored as 0x100 and 6 as 0x600.
  SetField32(trans, TransactionFields::Flags, kind << 8);
  // Checked before the transaction opens, so a journal that is too long is never written.
  if (journal.LineCount() > kMaxBuildJournalLines) {
    LogMessage("[ERROR] autobuild of %s failed: the build journal would have %d lines", code.c_str(),
               int(journal.LineCount()));
    return false;
  }
  StSessionTransaction transaction(kTransBuildProduct);
  journal.Write();
  if (journal.PostOrDelete()) return true;
  LogMessage("[ERROR] autobuild of %s failed: its build journal could not be posted", code.c_str());
  return false;
}

// Returns whether stock covers the quantity after rounding up to the build step, not just the
// quantity asked for. buildable gets the smallest limit over the components, and limits names the
// components that set it.
bool CheckBuildComponents(CProduct& item, double quantity, double& buildable, std::string& limits,
                          BuildSerialList* serials) {
  const double built = BuildQuantity(item, quantity);
  const double step = MinBuildQty(item);
  if (serials) AddBuildSerials(*serials, item, built, false);
  struct SLimit {
    std::string code;
    bool missing = false;
    bool stocked = false;
    double onHand = 0;
    double limit = 0;
  };
  std::vector<SLimit> found;
  bool enough = true;
  // Stays at this ceiling when no component is missing or stocked, as nothing then limits the
  // build.
  buildable = kLargestBuildable;
  for (const SComponent& component : Recipe(item)) {
    // The reference stays valid through the pass because found grows only here.
    SLimit& limit = found.emplace_back();
    limit.code = component.code;
    OwnedRecord record = FindRecordByText(kProductTable, ProductFields::Code, component.code);
    auto* part = dynamic_cast<CProduct*>(record.get());
    if (!part) {
      limit.missing = true;
      buildable = 0;
      continue;
    }
    // Components that are not stocked set no limit and never appear in limits.
    if (!(ItemFlags(*part) & kProductStocked)) continue;
    limit.stocked = true;
    limit.onHand = part->GetNumber(ProductFields::StockOnHand);
    // Whole steps only: 25 on hand at 2 per unit make 12.5 units, which with a step of 5 is 2 full
    // steps, so 10.
    limit.limit = component.perUnit > 0 ? std::floor(limit.onHand / component.perUnit / step + 1e-9) * step
                                        : kLargestBuildable;
    buildable = std::min(buildable, limit.limit);
    if (component.perUnit * built > limit.onHand + 0.00001) enough = false;
    if (serials) {
      const bool tracked = (ItemFlags(*part) & kProductTracked) != 0;
      AddBuildSerials(*serials, *part, tracked ? built * component.perUnit : 1, true);
    }
  }
  limits.clear();
  // A second pass is needed because only now is the smallest limit known. Several components can
  // share it, and each is then listed.
  for (const SLimit& limit : found) {
    std::string part;
    if (limit.missing) {
      part = limit.code + " (missing!)";
    } else if (limit.stocked && limit.limit <= buildable) {
      part = limit.code + " (SOH = " + QuantityText(limit.onHand) + ")";
    }
    if (part.empty()) continue;
    if (!limits.empty()) limits += ", ";
    limits += part;
  }
  return enough;
}

namespace {

// One entry of the stock table the check examines: the item code, the location and the
// figures, with the entry's mark kept in the first byte of the spare figure.
struct SCheckedEntry {
  std::string code;
  std::string location;
  double figures[7] = {};

  // Both conditions are needed: an entry that is below zero but from which nothing was taken is
  // not short.
  bool Short() const { return figures[kStockFigureTakenOut] > kTakesOut && figures[kStockFigureOnHand] < kBelowZero; }
  // Overwrites one byte of the spare double, so that figure must not be read as a number
  // afterwards. Access through unsigned char is allowed for any object.
  unsigned char& Mark() { return reinterpret_cast<unsigned char*>(&figures[kStockFigureSpare])[0]; }
};
// The copy in ExaminedEntry and the write back in CheckStockRequirements move the array as a
// whole, so its size must match the table's value width.
static_assert(sizeof(SCheckedEntry::figures) == kStockValueWidth);

constexpr unsigned char kLeftShort = 1;

// The entry at i when it is one the check examines: an item at a location when stock is
// kept by location, else a whole item.
bool ExaminedEntry(const CStringTable& stockTable, std::int32_t i, bool byLocation, SCheckedEntry& entry) {
  Str255 key = {0};
  stockTable.CopyKey(i, key);
  const std::string text = PStrToString(key);
  const std::size_t tab = text.find('\t');
  // A tab in the key separates item code from location. Keys with a tab are examined only when
  // locations are in use, and keys without one only when they are not, so the same stock is not
  // examined twice.
  if (byLocation != (tab != std::string::npos)) return false;
  entry.code = text.substr(0, std::min<std::size_t>(tab, 31));
  entry.location = tab == std::string::npos ? "" : text.substr(tab + 1, 15);
  std::memcpy(entry.figures, stockTable.ValueAt(i), sizeof entry.figures);
  return true;
}

}  // namespace

void CheckStockRequirements(CStringTable& stockTable, bool& built, Date1904 date) {
  const bool byLocation = PostingServices().StockLocationsInUse();
  for (std::int32_t i = stockTable.Count() - 1; i >= 0; --i) {
    SCheckedEntry entry;
    if (!ExaminedEntry(stockTable, i, byLocation, entry)) continue;
    // Clears a mark from an earlier run, so an entry that is no longer short does not count in
    // RecordedShortages.
    entry.Mark() = 0;
    if (entry.Short()) {
      OwnedRecord record = FindRecordByText(kProductTable, ProductFields::Code, entry.code);
      auto* item = dynamic_cast<CProduct*>(record.get());
      if (!item) BV_FAIL("Bad product[Posting pre-flight]");
      const std::uint32_t flags = ItemFlags(*item);
      bool madeUp = false;
      if ((flags & (kItemBuilt | kItemBuiltAutomatically)) == (kItemBuilt | kItemBuiltAutomatically)) {
        const double shortfall = -entry.figures[kStockFigureOnHand];
        // Builds at least the normal quantity: 4 short with a NormalBuildQty of 10 asks for 10,
        // which AutoBuild may still round up to its step.
        const double wanted = std::max(shortfall, item->GetNumber(ProductFields::NormalBuildQty));
        // No serial list is passed, so AutoBuild refuses a tracked item or component and the entry
        // stays short.
        madeUp = AutoBuild(date, *item, wanted, entry.location, nullptr);
        // Only ever raised, never reset, so the caller must set built before the call.
        built = built || madeUp;
      }
      if (!madeUp) entry.Mark() = kLeftShort;
    }
    // The entry is a copy, so the mark reaches the table only here. The other figures go back
    // unchanged, even after a successful build.
    stockTable.SetValueAt(i, entry.figures);
  }
}

std::map<std::string, double> RecordedShortages(const CStringTable& stockTable) {
  const bool byLocation = PostingServices().StockLocationsInUse();
  std::map<std::string, double> shortages;
  for (std::int32_t i = 0; i < stockTable.Count(); ++i) {
    SCheckedEntry entry;
    if (ExaminedEntry(stockTable, i, byLocation, entry) && entry.Mark() == kLeftShort) {
      // The figure is negative, so subtracting it adds to the shortage. An item at -4 in one
      // location and -2 in another ends at 6.
      shortages[entry.code] -= entry.figures[kStockFigureOnHand];
    }
  }
  return shortages;
}
