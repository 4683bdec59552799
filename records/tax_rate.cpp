/*
 * Works out tax rates, as fractions, from a tax rate record: either from the percentages it
 * stores, or from a Combination text that lists other codes joined by '*' and '+'. For a combined
 * record, one walk over that text serves the rates, the list of codes and the search for a code,
 * and the rate of each component comes from the MTaxTable passed in. The document's own table is a
 * process-wide pointer that is never null. Deleting is refused while details, accounts or combined
 * rates still use the code.
 */
#include "records/tax_rate.h"

#include <cstring>
#include <limits>

#include "foundation/money.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/general.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"

namespace {

// The tax table of a document that has none installed: empty, so it holds every code.
class CEmptyTaxTable : public MTaxTable {
 public:
  // True makes CanDelete search the details and accounts even when no table is installed; false
  // would skip both searches.
  bool HasCode(ConstStr255Param) override { return true; }
  double RateForCode(ConstStr255Param, Date1904) override { return 0; }
  // With no rate found, Type1Rate leaves out every component, and a combined record comes to 0.
  CTaxRate* FindRate(ConstStr255Param) override { return nullptr; }
};

CEmptyTaxTable sEmptyTaxTable;
// Never null, so DocumentTaxTable can return a reference without a test.
MTaxTable* sDocumentTaxTable = &sEmptyTaxTable;
const ProcessStateReset kResetDocumentTaxTable([] { sDocumentTaxTable = &sEmptyTaxTable; });

bool IsJoiner(unsigned char c) { return c == '*' || c == '+'; }

// Calls visit(component, joiner) for each component of a Combination text, the first
// joined by '+'; a component runs up to the next '*' or '+'. keepEmpty also reports empty
// components; otherwise an empty component ends the walk. visit answers false to stop.
template <class Visit>
void ForEachComponent(ConstStr255Param text, bool keepEmpty, Visit visit) {
  unsigned char joiner = '+';
  // The characters lie at 1 to text[0]. "A+B*C" is visited as A with '+', B with '+' and C with
  // '*'.
  int at = 1;
  const int end = text[0];
  for (;;) {
    const int start = at;
    while (at <= end && !IsJoiner(text[at])) ++at;
    Str255 component;
    component[0] = static_cast<unsigned char>(at - start);
    std::memcpy(component + 1, text + start, std::size_t(at - start));
    if (component[0] == 0 && !keepEmpty) return;
    if (!visit(static_cast<ConstStr255Param>(component), joiner)) return;
    // Only the end of the text stops the walk here, not the last component. After a closing
    // joiner, as in "A+", one more round reports an empty component when keepEmpty is set; an
    // empty text likewise reports one.
    if (at > end) return;
    joiner = text[at++];
  }
}

}  // namespace

MTaxTable& DocumentTaxTable() { return *sDocumentTaxTable; }

// Null puts the empty table back. The table is not owned, so it must outlive its time as the
// installed one.
void SetDocumentTaxTable(MTaxTable* table) { sDocumentTaxTable = table ? table : &sEmptyTaxTable; }

// ---- Field access ----

std::int16_t CTaxRate::ShortField(std::int16_t field) { return std::int16_t(ReadLittle16(FieldBytes(field))); }

Date1904 CTaxRate::DateField(std::int16_t field) { return ReadLittle32(FieldBytes(field)); }

std::int16_t CTaxRate::Type() { return ShortField(TaxRateFields::Type); }

double CTaxRate::SimpleRate(Date1904 date) {
  // Rate1 holds before the record's Date and Rate2 from that day on. Both are percentages: 15
  // gives 0.15.
  const bool before = date < DateField(TaxRateFields::Date);
  return GetNumber(before ? TaxRateFields::Rate1 : TaxRateFields::Rate2) / 100.0;
}

// ---- Rates ----

double CTaxRate::WithSecondTax(double r, double s, bool compound) {
  // With r = 5 and s = 10, compound gives 1.05 * 1.10 - 1 = 0.155, and otherwise the sum gives
  // 0.15.
  return compound ? (r / 100 + 1) * (s / 100 + 1) - 1 : (r + s) / 100;
}

// Keeps a running factor from left to right, without precedence of '*' over '+'. For "A+B*C" with
// rates 0.05, 0.10 and 0.20 it goes 1.05, 1.15, 1.38, and the result is 0.38.
template <class RateOf, class TakesPart>
double CTaxRate::WalkComponents(RateOf rateOf, TakesPart takesPart, int limit) {
  Str255 combination;
  GetFieldText(TaxRateFields::Combination, combination);
  double e = 1;
  int counted = 0;
  ForEachComponent(combination, false, [&](ConstStr255Param component, unsigned char joiner) {
    // A component left out takes its joiner with it and does not count towards the limit.
    if (!takesPart(component)) return true;
    const double r = rateOf(component);
    e = joiner == '+' ? e + r : e * (r + 1);
    return ++counted < limit;
  });
  return e - 1;
}

double CTaxRate::FirstRate(Date1904 date, MTaxTable& table) {
  if (Type() != kCombinedType) return SimpleRate(date);
  Str255 combination;
  GetFieldText(TaxRateFields::Combination, combination);
  double rate = 0;
  // Stops after the first component. Empty ones are kept, so for "+B" the table is asked for the
  // empty code and B is not used in its place.
  ForEachComponent(combination, true, [&](ConstStr255Param first, unsigned char) {
    rate = table.RateForCode(first, date);
    return false;
  });
  return rate;
}

std::vector<std::string> CTaxRate::ComponentCodes() {
  std::vector<std::string> codes;
  if (Type() != kCombinedType) return codes;
  Str255 combination;
  GetFieldText(TaxRateFields::Combination, combination);
  // Empty components stay in the list: "A++B" gives "A", "" and "B".
  ForEachComponent(combination, true, [&](ConstStr255Param code, unsigned char) {
    codes.push_back(PStrToString(code));
    return true;
  });
  return codes;
}

double CTaxRate::Type1Rate(Date1904 date, MTaxTable& table) {
  // A record that is neither simple nor combined has no rate of this kind and gives 0.
  if (Type() != kCombinedType) return Type() == kSimpleType ? SimpleRate(date) : 0;
  constexpr int kMostType1Components = 99;
  return WalkComponents([&](ConstStr255Param code) { return table.RateForCode(code, date); },
                        [&](ConstStr255Param code) {
                          // Components that the table does not know, or that are not of the simple
                          // type, are left out of the walk.
                          CTaxRate* rate = table.FindRate(code);
                          return rate && rate->Type() == kSimpleType;
                        },
                        kMostType1Components);
}

double CTaxRate::CombinedRate(Date1904 date, MTaxTable& table) {
  if (Type() == kCombinedType) {
    return WalkComponents([&](ConstStr255Param code) { return table.RateForCode(code, date); },
                          [](ConstStr255Param) { return true; }, std::numeric_limits<int>::max());
  }
  // Combine has one bit for each period, so the second tax may be compound before the Date and a
  // plain addition after it, or the other way round.
  const std::int16_t combine = ShortField(TaxRateFields::Combine);
  if (date < DateField(TaxRateFields::Date)) {
    return WithSecondTax(GetNumber(TaxRateFields::Rate1), GetNumber(TaxRateFields::CombineRate1),
                         combine & kCompoundFirst);
  }
  return WithSecondTax(GetNumber(TaxRateFields::Rate2), GetNumber(TaxRateFields::CombineRate2),
                       combine & kCompoundSecond);
}

double CTaxRate::CurrentCombinedRate(MTaxTable& table) {
  if (Type() == kCombinedType) return CombinedRate(DateToday(), table);
  // For a record that is not combined the second pair of rates is used without looking at Date, so
  // the answer differs from CombinedRate for today while Date is still ahead.
  return WithSecondTax(GetNumber(TaxRateFields::Rate2), GetNumber(TaxRateFields::CombineRate2),
                       ShortField(TaxRateFields::Combine) & kCompoundSecond);
}

bool CTaxRate::CombinationUsesCode(ConstStr255Param code) {
  if (Type() != kCombinedType) return false;
  Str255 combination;
  GetFieldText(TaxRateFields::Combination, combination);
  bool found = false;
  ForEachComponent(combination, true, [&](ConstStr255Param component, unsigned char) {
    // The lengths must agree as well, so a code is not found in a component that is longer or
    // shorter.
    found = component[0] == code[0] && PStrCompare(component, code) == 0;
    return !found;
  });
  return found;
}

// ---- Record operations ----

void CTaxRate::PrepareDuplicate() {
  CRecord::PrepareDuplicate();
  // The copy starts without the amounts received and paid, and without the report cycle and date,
  // of the record it was made from.
  Money48 zero;
  DoubleToMoney(0, zero);
  for (std::int16_t field : {TaxRateFields::GSTReceived, TaxRateFields::NetReceived, TaxRateFields::GSTPaid,
                             TaxRateFields::NetPaid, TaxRateFields::PSTReceived, TaxRateFields::PSTPaid}) {
    StoreMoneyValue(FieldBytes(field), zero);
  }
  for (std::int16_t field : {TaxRateFields::ReportCycleStart, TaxRateFields::ReportCycleEnd}) {
    WriteLittle16(FieldBytes(field), 0);
  }
  WriteLittle32(FieldBytes(TaxRateFields::ReportDate), 0);
}

bool CTaxRate::IsOpenInWindow() {
  Str255 code;
  GetFieldText(TaxRateFields::TaxCode, code);
  return AnyRecordWindowOpen(kTaxRateTable, code, this);
}

namespace {

// Whether a combined tax rate of the document lists the code. A search the engine refuses
// answers true: it proves nothing.
bool AnyCombinationUses(ConstStr255Param code) {
  CTaxRate combined;
  combined.AttachSelection(NewSelection(kTaxRateTable));
  // The selection was made just above and nothing here deletes it, so the record takes it over.
  combined.ownsSelection = 1;
  CSelection* selection = combined.Selection();
  if (selection->Search(kSearchNew, TaxRateFields::Type, kRelationEqual, CTaxRate::kCombinedType) ==
      kSearchRefusedErr) {
    return true;
  }
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    if (combined.LoadAt(i) && combined.CombinationUsesCode(code)) return true;
  }
  return false;
}

}  // namespace

bool CTaxRate::CanDelete() {
  Str255 code;
  GetFieldText(TaxRateFields::TaxCode, code);
  // Must come before the searches: an empty code would match the empty component of a text such as
  // "A+" and block the deletion.
  if (code[0] == 0) return true;
  if (PStrCompareC(code, "*") == 0) return false;
  // Details and accounts are searched only for a code that the document's table has. The combined
  // rates below are checked in either case.
  if (DocumentTaxTable().HasCode(code) && (AnyRecordUsesCode(kDetailTable, DetailFields::TaxCode, code) ||
                                           AnyRecordUsesCode(kAccountTable, AccountFields::TaxCode, code))) {
    return false;
  }
  return !AnyCombinationUses(code);
}
