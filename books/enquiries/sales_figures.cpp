/*
 * Selects transactions, detail lines, names and items by code or search expression, and adds them
 * up by period in the base currency. The two counting functions fill an EnquiryFigures and also
 * narrow the caller's selection to the records that belong in the lists, so a count changes what
 * later calls on that selection see. The movement, order and item tab functions instead filter a
 * copy and leave their source as it was. Amounts of transactions go through one net conversion,
 * while detail lines mostly rely on figures stored with them.
 */
#include "books/enquiries/sales_figures.h"

#include <cctype>
#include <map>

#include "accounting/currency.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "selection/search_expression.h"

namespace {

// An order line with more than this still to ship stays listed on the Orders tab.
constexpr double kOutstandingQuantity = 0.00005;

// Compares byte by byte, ignoring case. The casts matter because tolower is undefined for negative
// char values, which bytes above 127 can be.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A failed search returns an empty selection, not a null one, so callers can use the result
// without a check. The value is passed by address and must live until Search returns.
Owned<CSelection> SearchCode(std::int16_t table, std::int16_t field, const std::string& code, bool pattern) {
  Owned<CSelection> found(NewSelection(table));
  const auto value = StoredTextValue(table, field, code);
  const std::int16_t conjunction = pattern ? std::int16_t(kSearchNew | kSearchPatternFlag) : kSearchNew;
  if (found->Search(conjunction, field, kRelationEqual, std::intptr_t(value.data())) != noErr) found->Clear();
  return found;
}

// The breakdown texts of one table's records by code, read once per code.
class BreakdownTexts {
 public:
  BreakdownTexts(std::int16_t table, std::int16_t codeField, std::int16_t field, std::int16_t colourField)
      : mTable(table), mCodeField(codeField), mField(field), mColourField(colourField) {}

  // A code without a record gets an empty text, which is remembered too, so it is not searched
  // again; its figures go to the series with the empty key.
  std::string Of(const std::string& code) {
    auto it = mTexts.find(code);
    if (it != mTexts.end()) return it->second;
    std::string text;
    Owned<CSelection> found = SearchCode(mTable, mCodeField, code, false);
    if (found->Count() > 0) {
      Owned<CRecord> record(NewRecordForTable(mTable));
      record->AttachSelection(found.get());
      if (record->LoadAt(0)) {
        // The colour field holds a category number, so its label is shown; other fields give their
        // own text.
        if (mField == mColourField) {
          Str255 label = {0};
          GetCategoryLabel(std::int16_t(RawField16(*record, mField)), label, mTable);
          text = PStrToString(label);
        } else {
          Str255 value = {0};
          record->GetFieldText(mField, value);
          text = PStrToString(value);
        }
      }
    }
    return mTexts[code] = text;
  }

 private:
  std::int16_t mTable, mCodeField, mField, mColourField;
  std::map<std::string, std::string> mTexts;
};

// Compares the first two characters only: "DI" accepts "DII" and "DIC", and a type shorter than
// two characters does not match.
bool TypeIs(const std::string& type, const char* two) { return type.compare(0, 2, two) == 0; }

// A copy of the selection keeping the records for which keep answers true.
template <typename Keep>
Owned<CSelection> Filtered(CSelection& source, Keep keep) {
  Owned<CSelection> kept(NewSelection(source.TableNumber()));
  kept->UseSelection(&source, false);
  Owned<CRecord> record(NewRecordForTable(source.TableNumber()));
  record->AttachSelection(kept.get());
  // Positions are gathered first and applied after the loop, since narrowing during it would shift
  // the records still to be read. A record that cannot be loaded is dropped.
  CSet positions(kept->Count());
  for (std::int32_t i = 0; i < kept->Count(); ++i)
    if (record->LoadAt(i) && keep(*record)) positions.Select(i);
  kept->KeepPositions(positions);
  return kept;
}

}  // namespace

// A transaction's Gross less TaxAmount in the base currency.
static double TransactionNet(CRecord& transaction) {
  // Tax is taken off before conversion, and the rate is that of the transaction's own period.
  return NetInBaseCurrency(
      transaction.GetNumber(TransactionFields::Gross) - transaction.GetNumber(TransactionFields::TaxAmount),
      transaction.GetFieldString(TransactionFields::Currency),
      std::int16_t(RawField16(transaction, TransactionFields::Period)));
}

// An empty currency counts as the home one. The rate is foreign units per base unit, so 100 at a
// rate of 2 gives 50. A rate of 0 gives 0 instead of a division by zero, so such an amount adds
// nothing.
double NetInBaseCurrency(double amount, const std::string& currency, std::int16_t period) {
  if (currency.empty() || SameText(currency, Currencies().homeCode)) return amount;
  Str255 code;
  StringToPStr(currency, code);
  const double rate = GetCurrencyRateForPeriod(code, period);
  return rate == 0 ? 0 : amount / rate;
}

Owned<CSelection> TransactionsOfNameCode(const std::string& code) {
  // The empty test must come first, as back() is undefined on an empty string. "AB." is searched
  // as the pattern "AB.@"; "AB" is searched as it stands.
  const bool prefix = !code.empty() && code.back() == '.';
  return SearchCode(kTransactionTable, TransactionFields::NameCode, prefix ? code + "@" : code, prefix);
}

Owned<CSelection> DetailsOfItemCode(const std::string& code) {
  return SearchCode(kDetailTable, DetailFields::StockCode, code, false);
}

Owned<CSelection> NamesFound(const std::string& expression, bool purchases) {
  Owned<CSelection> all(NewSelection(kNameTable));
  all->SelectAll();
  // Only names with a non-zero supplier type (or customer type, for sales) are offered to the
  // expression.
  Owned<CSelection> names = Filtered(*all, [purchases](CRecord& name) {
    return RawField16(name, purchases ? NameFields::SupplierType : NameFields::CustomerType) != 0;
  });
  // A false result gives a null pointer, which differs from a selection that found nothing;
  // callers must test for it before use.
  if (!RunSearchExpression(expression.c_str(), names.get(), false, true, nullptr, true)) return Owned<CSelection>();
  return names;
}

Owned<CSelection> ItemsFound(const std::string& expression) {
  Owned<CSelection> items(NewSelection(kProductTable));
  items->SelectAll();
  if (!RunSearchExpression(expression.c_str(), items.get(), false, true, nullptr, true)) return Owned<CSelection>();
  return items;
}

// The records of table whose field holds the codeField of each record of the selection.
Owned<CSelection> RecordsOfCodes(CSelection& owners, std::int16_t codeField, std::int16_t table, std::int16_t field) {
  Owned<CSelection> found(NewSelection(table));
  // Starts empty because each search below adds to what is already found.
  found->Clear();
  Owned<CRecord> owner(NewRecordForTable(owners.TableNumber()));
  owner->AttachSelection(&owners);
  for (std::int32_t i = 0; i < owners.Count(); ++i) {
    if (!owner->LoadAt(i)) continue;
    const auto value = StoredTextValue(table, field, owner->GetFieldString(codeField));
    found->Search(kSearchAdd, field, kRelationEqual, std::intptr_t(value.data()));
  }
  return found;
}

Owned<CSelection> TransactionsOfNames(CSelection& names) {
  return RecordsOfCodes(names, NameFields::Code, kTransactionTable, TransactionFields::NameCode);
}

Owned<CSelection> DetailsOfItems(CSelection& items) {
  return RecordsOfCodes(items, ProductFields::Code, kDetailTable, DetailFields::StockCode);
}

// Each transaction counts as 1 in the first figure and has no cost. On return the selection holds
// only the transactions that passed the type and status tests, including those whose period has no
// bucket and so added no figures.
EnquiryFigures CountNameTransactions(CSelection& transactions, const SalesCount& count) {
  EnquiryFigures figures(count.breakdownField != 0);
  // With no breakdown the field is 0; this only stores the numbers, and no text is looked up.
  BreakdownTexts breakdown(kNameTable, NameFields::Code, count.breakdownField, NameFields::Colour);
  Owned<CRecord> record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(&transactions);
  CSet counted(transactions.Count());
  for (std::int32_t i = 0; i < transactions.Count(); ++i) {
    if (!record->LoadAt(i)) continue;
    const std::string type = record->GetFieldString(TransactionFields::Type);
    // Invoices match by prefix but cash types must match in full, so "CR" is counted and "CRD" is
    // not.
    const bool kind = count.purchases ? TypeIs(type, "CI") || type == "CP" : TypeIs(type, "DI") || type == "CR";
    if (!kind) continue;
    if (!count.includeUnposted && record->GetFieldString(TransactionFields::Status) != "P") continue;
    const auto period = std::int16_t(RawField16(*record, TransactionFields::Period));
    const double net = TransactionNet(*record);
    // Asked again for each record, because Add can switch the breakdown off midway when there are
    // too many series; the lookups then stop.
    const std::string key =
        figures.Breakdown() ? breakdown.Of(record->GetFieldString(TransactionFields::NameCode)) : std::string();
    figures.Add(period, 1, net, 0, key);
    counted.Select(i);
  }
  transactions.KeepPositions(counted);
  return figures;
}

EnquiryFigures CountItemLines(CSelection& lines, const SalesCount& count) {
  EnquiryFigures figures(count.breakdownField != 0);
  BreakdownTexts breakdown(kProductTable, ProductFields::Code, count.breakdownField, ProductFields::Colour);
  // Sorting must precede the loop, since the positions in kept refer to the sorted order.
  lines.SortByKey(1, kDirectionAscending);
  Owned<CRecord> line(NewRecordForTable(kDetailTable));
  line->AttachSelection(&lines);
  Owned<CSelection> parents(NewSelection(kTransactionTable));
  Owned<CRecord> transaction(NewRecordForTable(kTransactionTable));
  transaction->AttachSelection(parents.get());
  // The sequence number of the last parent found; following lines with the same parent reuse its
  // transaction without another search.
  std::uint32_t loaded = 0;
  CSet kept(lines.Count());
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    if (!line->LoadAt(i)) continue;
    const std::uint32_t parent = RawField32(*line, DetailFields::ParentSeq);
    if (parent != loaded) {
      if (parents->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(parent)) !=
              noErr ||
          parents->Count() != 1 || !transaction->LoadAt(0)) {
        LogMessage("[ERROR] missing trans seq %d", int(parent));
      } else {
        loaded = parent;
      }
    }
    const std::string type = transaction->GetFieldString(TransactionFields::Type);
    // Unlike the count by name, this matches cash types by prefix as well and lets orders through.
    const bool kind = count.purchases ? TypeIs(type, "CI") || TypeIs(type, "CP") || TypeIs(type, "PO")
                                      : TypeIs(type, "CR") || TypeIs(type, "DI") || TypeIs(type, "SO");
    if (!kind) continue;
    const double quantity = line->GetNumber(DetailFields::StockQty);
    // An order line that is not posted adds no figures but stays listed while something is
    // outstanding: quantities 0 and 0.5 keep it, 3 and -3 do not. With includeUnposted this branch
    // is skipped, and order lines are counted whatever is outstanding.
    if (!count.includeUnposted && transaction->GetFieldString(TransactionFields::Status) != "P") {
      if ((TypeIs(type, "SO") || TypeIs(type, "PO")) &&
          quantity + line->GetNumber(DetailFields::BackorderQty) > kOutstandingQuantity)
        kept.Select(i);
      continue;
    }
    const std::string currency = transaction->GetFieldString(TransactionFields::Currency);
    const bool foreign = !currency.empty() && !SameText(currency, Currencies().homeCode);
    const double baseNet = line->GetNumber(DetailFields::BaseCurrencyNet);
    // A foreign line uses its stored base currency net, so no rate is looked up; a home line
    // computes its net from the parent's type code. The casts rely on the records having been made
    // for the detail and transaction tables.
    const double value =
        foreign ? baseNet : static_cast<CDetail*>(line.get())->RNet(static_cast<CTransaction*>(transaction.get())->TypeCode());
    const bool bought = TypeIs(type, "CI") || TypeIs(type, "CP") || TypeIs(type, "PO");
    // A foreign purchase takes its base net as cost, making cost and value equal. Other lines use
    // quantity times CostPrice, such as 4 at 2.50 for 10.
    const double cost = bought && foreign ? baseNet : quantity * line->GetNumber(DetailFields::CostPrice);
    const std::string key = figures.Breakdown() ? breakdown.Of(line->GetFieldString(DetailFields::StockCode)) : "";
    // The period is the parent transaction's, whereas ItemTabLines goes by the line's own.
    figures.Add(std::int16_t(RawField16(*transaction, TransactionFields::Period)), quantity, value, cost, key);
    kept.Select(i);
  }
  // Keeps the outstanding order lines too, so the list can hold lines that are not in the figures.
  lines.KeepPositions(kept);
  return figures;
}

// Leaves out orders and the four three-letter cash types, while plain "CR" and "CP" pass. Both
// ends of the period range are included, so equal ends give one period and from after to gives
// nothing.
Owned<CSelection> NameMovementTransactions(CSelection& working, std::int16_t from, std::int16_t to,
                                           bool includeUnposted) {
  return Filtered(working, [&](CRecord& record) {
    const std::string type = record.GetFieldString(TransactionFields::Type);
    if (TypeIs(type, "PO") || TypeIs(type, "SO") || type == "CRD" || type == "CPC" || type == "CRC" || type == "CPD")
      return false;
    // Drops only status "U", a looser test than the "P" that CountNameTransactions requires.
    if (!includeUnposted && record.GetFieldString(TransactionFields::Status) == "U") return false;
    const auto period = std::int16_t(RawField16(record, TransactionFields::Period));
    return period >= from && period <= to;
  });
}

Owned<CSelection> NameOrderTransactions(CSelection& working, bool purchases) {
  return Filtered(working, [&](CRecord& record) {
    // An exact match, so order types other than these two are left out.
    return record.GetFieldString(TransactionFields::Type) == (purchases ? "POI" : "SOI");
  });
}

Owned<CSelection> ItemTabLines(CSelection& lines, std::int16_t from, std::int16_t to) {
  return Filtered(lines, [&](CRecord& line) {
    const auto period = std::int16_t(RawField16(line, DetailFields::Period));
    return period >= from && period <= to;
  });
}

// Adds amounts already in the base currency, so nothing is converted; an empty selection gives 0.
double SumBaseCurrencyNet(CSelection& lines) {
  Owned<CRecord> line(NewRecordForTable(kDetailTable));
  line->AttachSelection(&lines);
  double sum = 0;
  for (std::int32_t i = 0; i < lines.Count(); ++i)
    if (line->LoadAt(i)) sum += line->GetNumber(DetailFields::BaseCurrencyNet);
  return sum;
}

double SumTransactionsNet(CSelection& transactions) {
  Owned<CRecord> record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(&transactions);
  double sum = 0;
  for (std::int32_t i = 0; i < transactions.Count(); ++i) {
    // Each transaction is converted before it is added, since currencies and period rates can
    // differ between them.
    if (record->LoadAt(i)) sum += TransactionNet(*record);
  }
  return sum;
}
