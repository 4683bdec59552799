/*
 * Holds the document's tax codes as an in-memory list that answers code, rate and account lookups
 * and is written back as a whole. Load reads the TaxRate records sorted by code, gives types to
 * untyped ones through UpgradeUntypedCodes, and last sets CombinedTaxInUse, which decides how
 * RateOf rates simple codes. Nearly all lookups go through FindRate, and composite codes are
 * resolved by splitting their Combination text and looking up each part again. The setters only
 * touch the list and, with few exceptions, mark it changed; nothing reaches the database until
 * Save. The country, region and PST account come from a shared settings object, so the document's
 * own settings must be installed before Load runs.
 */
#include "accounting/tax_table.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "accounting/ledger_posting_records.h"
#include "accounting/posting_services.h"
#include "accounting/tax_table_internal.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/field_codec.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

// Load works this out from the entries it has read; adding or retyping entries later does not
// refresh it.
bool CombinedTaxInUse = false;

namespace {

using namespace posting_records;

constexpr int kMostUniqueSuffix = 98;
// Composite codes nest at most this deep in account lookups (a loop ends there).
constexpr int kMostCompositeDepth = 16;

MTaxDocumentSettings gDefaultTaxSettings;
MTaxDocumentSettings* gTaxSettings = &gDefaultTaxSettings;
// The settings object is not owned here, so a reset only drops the pointer and returns to the
// built-in defaults.
const ProcessStateReset kResetTaxSettings([] {
  gTaxSettings = &gDefaultTaxSettings;
  CombinedTaxInUse = false;
});

// Byte 0 of a Pascal string is its length. Comparing it first means codes of different lengths
// never match, whatever PStrCompare returns.
bool SameCode(ConstStr255Param a, ConstStr255Param b) { return a[0] == b[0] && PStrCompare(a, b) == 0; }
bool SameCode(const std::string& a, const std::string& b) {
  Str255 pa, pb;
  CToPStr(a.c_str(), pa);
  CToPStr(b.c_str(), pb);
  return SameCode(pa, pb);
}

std::string Text(CRecord& record, std::int16_t field) {
  Str255 text;
  record.GetFieldText(field, text);
  return PStrToString(text);
}

std::int16_t Short(CRecord& record, std::int16_t field) { return RawValue<std::int16_t>(record, field); }

// The components of a Combination text, up to the first empty one.
std::vector<std::string> Components(const std::string& combination) {
  std::vector<std::string> components;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = combination.find_first_of("+*", at);
    std::string component = combination.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // An empty part ends the list, even with text after it: "G+P" gives G and P, "G++P" gives only
    // G, "+P" gives nothing, and a trailing joiner as in "G+" is harmless.
    if (component.empty()) break;
    components.push_back(std::move(component));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return components;
}

void PutDouble(CRecord& record, std::int16_t field, double value) { record.SetField(field, &value); }

}  // namespace

namespace tax_table_detail {

void PutText(CRecord& record, std::int16_t field, const std::string& text, int maximum) {
  Str255 bytes;
  CToPStr(text.c_str(), bytes, maximum);
  record.SetField(field, bytes);
}

void PutShort(CRecord& record, std::int16_t field, std::int16_t value) { record.SetField(field, &value); }

// SetField is handed the field's stored form, so the amount goes from double to Money48 and then
// to the encoded bytes.
void PutMoney(CRecord& record, std::int16_t field, double amount) {
  Money48 money{};
  DoubleToMoney(amount, money);
  unsigned char bytes[8] = {};
  StoreMoneyValue(bytes, money);
  record.SetField(field, bytes);
}

// Returns the nth account, counted from 1 in ascending code order, whose System holds the two
// letters. Accounts equal to skip and records that cannot be read do not count towards nth. A
// failed search, or fewer than nth matches, gives an empty string.
std::string AccountWithSystem(const char system[3], const std::string& skip, int nth) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  CSelection* found = account->Selection();
  const std::uint16_t stored = TwoCharCode(system[0], system[1]);
  if (found->Search(kSearchNew, AccountFields::System, kRelationEqual, std::intptr_t(stored)) != noErr) return {};
  const std::int16_t fields[] = {AccountFields::Code};
  const std::uint32_t directions[] = {kDirectionAscending};
  found->VSortByField(1, fields, directions);
  int seen = 0;
  for (found->GoToFirst(); !found->EndSelection(); found->NextRecord()) {
    if (account->ReadCurrent() != noErr) continue;
    const std::string code = Text(*account, AccountFields::Code);
    if (!skip.empty() && SameCode(code, skip)) continue;
    if (++seen == nth) return code;
  }
  return {};
}

bool AccountHasSystem(const std::string& code, const char system[3]) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  Str255 key;
  CToPStr(code.c_str(), key);
  // The order of the test matters: System is read from the record only after FindFirst has found
  // the account.
  return FindFirst(*account, AccountFields::Code, std::intptr_t(key)) &&
         RawValue<std::uint16_t>(*account, AccountFields::System) == TwoCharCode(system[0], system[1]);
}

}  // namespace tax_table_detail

using namespace tax_table_detail;

int MTaxDocumentSettings::CountryType() {
  static const char kCountries[] = "NAGUSFRMHCZTVXPIEc";
  // The result is a position in the string, so its order must not change: 'U' gives 3. Case
  // counts, as 'C' gives 9 and 'c' gives 17. strchr also finds the terminator when the letter is
  // 0, hence the test of *at; that case and an unknown letter both give 0, the same as 'N'.
  const char* at = std::strchr(kCountries, CountryLetter());
  return at && *at ? int(at - kCountries) : 0;
}

MTaxDocumentSettings& TaxDocumentSettings() { return *gTaxSettings; }
// Only the pointer is kept, so the caller must keep the object alive until another one, or null,
// is set.
void SetTaxDocumentSettings(MTaxDocumentSettings* settings) {
  gTaxSettings = settings ? settings : &gDefaultTaxSettings;
}

// ---- The list ----

CTaxTab::CTaxTab() = default;

CTaxTab::~CTaxTab() {
  // Entries go before the selection because each of them is bound to it.
  DisposeEntries();
  if (mSelection) mSelection->Dispose();
}

void CTaxTab::Dispose() { CXList::Dispose(); }

CObject* CTaxTab::Clone() {
  mChanged = true;
  CTaxTab* copy = new CTaxTab;
  copy->mChanged = true;
  for (std::int32_t i = 1; i <= Count(); ++i) {
    CTaxRate* entry = static_cast<CTaxRate*>(EntryAt(i)->Clone());
    // Binds the clone to the copy's own selection, since this table disposes its selection when it
    // is destroyed. The transient code totals are not carried over to the copy.
    entry->selection = copy->Selection();
    copy->Append(entry);
  }
  return copy;
}

// Created on first use and then shared by the list and its entries. Load and Save both reselect
// and move through it, so no caller can count on its position across those calls.
CSelection* CTaxTab::Selection() {
  if (!mSelection) {
    mSelection = NewSelection(kTaxRateTable);
    if (!mSelection) BV_FAIL("no TaxRate selection");
  }
  return mSelection;
}

void CTaxTab::DisposeEntries() {
  DisposeItems();
  // The totals are keyed by entry pointer, so they must go together with the entries or they would
  // refer to disposed objects.
  mTransient.clear();
}

CTaxRate* CTaxTab::EntryAt(std::int32_t position) const { return static_cast<CTaxRate*>(ItemAt(position)); }

CTaxRate* CTaxTab::AppendNewEntry() {
  CRecord* record = NewRecordForTable(kTaxRateTable);
  auto* entry = dynamic_cast<CTaxRate*>(record);
  if (!entry) BV_FAIL("TaxRate record is not a CTaxRate");
  entry->AttachSelection(Selection());
  Append(entry);
  mChanged = true;
  return entry;
}

// ---- Loading and saving ----

bool CTaxTab::Load() {
  CSelection* rates = Selection();
  rates->SelectAll();
  const std::int16_t fields[] = {TaxRateFields::TaxCode};
  const std::uint32_t directions[] = {kDirectionAscending};
  // Sorting before the read is what puts the list in TaxCode order, as entries are appended in the
  // order they are visited.
  rates->VSortByField(1, fields, directions);
  DisposeEntries();
  bool untyped = false, gst = false, composite = false;
  for (rates->GoToFirst(); !rates->EndSelection(); rates->NextRecord()) {
    auto* entry = dynamic_cast<CTaxRate*>(NewRecordForTable(kTaxRateTable));
    if (!entry) BV_FAIL("TaxRate record is not a CTaxRate");
    // Sharing the selection makes ReadCurrent fetch the record the loop stands on.
    entry->AttachSelection(rates);
    if (entry->ReadCurrent() != noErr) {
      // A rate the table lists but that cannot be read is damage: the open fails with it.
      entry->Dispose();
      // The failing entry was not yet appended, so it is disposed on its own; this call then
      // empties the list of those read before it.
      DisposeEntries();
      throw Exception(kDamagedFileErr, "a tax rate record cannot be read");
    }
    Append(entry);
    const std::int16_t type = entry->Type();
    untyped |= type == kTaxUntyped;
    gst |= type == kTaxGST;
    composite |= type == kTaxComposite;
    if (type == kTaxSecondary) MoveCombineRates(*entry);
  }
  if (untyped) {
    // Save returns at once when this flag is clear, so it must be set before the upgrade is saved.
    mChanged = true;
    UpgradeUntypedCodes();
    // A document opened read-only keeps the upgrade in memory: it cannot be written.
    if (!PostingServices().IsReadOnly()) Save();
    // The upgrade assigns types and may append component entries, so the flags gathered while
    // reading are out of date and are worked out again over the whole list.
    gst = composite = false;
    for (std::int32_t i = 1; i <= Count(); ++i) {
      gst |= EntryAt(i)->Type() == kTaxGST;
      composite |= EntryAt(i)->Type() == kTaxComposite;
    }
  }
  CombinedTaxInUse = gst && composite;
  return true;
}

// A CombineRate2 of 7 becomes Rate2 = 7 and CombineRate2 = 0. A zero combine rate leaves the plain
// rate alone, so a second call on the same entry changes nothing; Load and the upgrade may both
// call it for one entry.
void CTaxTab::MoveCombineRates(CTaxRate& entry) {
  const std::int16_t pairs[2][2] = {{TaxRateFields::CombineRate1, TaxRateFields::Rate1},
                                    {TaxRateFields::CombineRate2, TaxRateFields::Rate2}};
  for (const auto& pair : pairs) {
    const double combine = entry.GetNumber(pair[0]);
    if (combine == 0) continue;  // a NaN moves too
    PutDouble(entry, pair[1], combine);
    PutDouble(entry, pair[0], 0);
  }
}

void CTaxTab::Save() {
  if (!mChanged) return;
  // Covers both the deletion and the rewriting, because between the two the stored table is
  // incomplete.
  StSessionTransaction transaction(kTransChangeTaxRates);
  CSelection* rates = Selection();
  rates->SelectAll();
  if (rates->Count() > 0 && rates->DeleteSelection() != noErr) BV_FAIL("TaxRate records not deleted");
  for (std::int32_t i = 1; i <= Count(); ++i) {
    CTaxRate* entry = EntryAt(i);
    // The stored records have just been deleted, so each entry has to be written as a new record
    // and not as an update of its old one.
    entry->isNew = 1;
    if (entry->Write() != noErr) BV_FAIL("TaxRate record not written");
  }
}

// ---- Lookups ----

CTaxRate* CTaxTab::FindRate(ConstStr255Param code) {
  if (code[0] == 0) return nullptr;
  for (std::int32_t i = Count(); i >= 1; --i) {
    CTaxRate* entry = EntryAt(i);
    Str255 own;
    entry->GetFieldText(TaxRateFields::TaxCode, own);
    if (SameCode(own, code)) return entry;
  }
  return nullptr;
}

bool CTaxTab::HasCode(ConstStr255Param code) {
  if (Count() == 0) return true;
  return FindRate(code) != nullptr;
}

// The list passed down holds the composite codes being expanded at the moment, outermost first; it
// starts empty for each query.
double CTaxTab::RateForCode(ConstStr255Param code, Date1904 date) {
  std::vector<std::string> open;
  return RateOf(code, date, open);
}

double CTaxTab::RateOf(ConstStr255Param code, Date1904 date, std::vector<std::string>& open) {
  CTaxRate* entry = FindRate(code);
  if (!entry) return 0;
  if (entry->Type() != kTaxComposite) return CombinedTaxInUse ? entry->CombinedRate(date, *this) : entry->SimpleRate(date);
  const std::string own = PStrToString(code);
  // Stays on the path only while this composite's parts are rated. Because it is popped at the
  // end, one code may appear in two separate branches without being taken for a circular
  // definition.
  open.push_back(own);
  // Builds a price factor from left to right and returns it less 1. With G at 0.05 and P at 0.07,
  // "G+P" gives 1 + 0.05 + 0.07 = 1.12, a rate of 0.12, while "G*P" gives 1.05 * 1.07 = 1.1235, a
  // rate of 0.1235. Since the order counts, a '*' applies to everything gathered before it.
  double d = 1;
  bool first = true;
  const std::string combination = Text(*entry, TaxRateFields::Combination);
  std::size_t at = 0;
  for (const std::string& component : Components(combination)) {
    // Here at is the offset where this component starts, so the joiner is the character just
    // before it. In "G*P" the second component starts at 2 and its joiner is at 1. The first
    // component has none and is added.
    const char joiner = first ? '+' : combination[at - 1];
    // Advanced before the circular check, so that skipping a component does not shift the joiners
    // of those after it.
    at += component.size() + 1;
    first = false;
    bool circular = false;
    for (const std::string& outer : open) circular |= SameCode(outer, component);
    if (circular) {
      LogMessage("[ERROR] Combined tax code %s has circular definition", own.c_str());
      continue;
    }
    Str255 part;
    CToPStr(component.c_str(), part);
    const double g = RateOf(part, date, open);
    d = joiner == '*' ? d * (1 + g) : d + g;
  }
  open.pop_back();
  return d - 1;
}

std::string CTaxTab::Component(CTaxRate& entry, int index) {
  const std::vector<std::string> components = Components(Text(entry, TaxRateFields::Combination));
  return index < int(components.size()) ? components[std::size_t(index)] : std::string();
}

// Follows one component per level until it reaches a code that is not composite. Circular
// definitions are not tracked as in RateOf; the depth limit ends them, and out is then empty.
StringPtr CTaxTab::ControlAccount(ConstStr255Param code, std::int16_t field, StringPtr out, int depth) {
  out[0] = 0;
  CTaxRate* entry = FindRate(code);
  if (!entry || depth > kMostCompositeDepth) return out;
  if (entry->Type() != kTaxComposite) {
    entry->GetFieldText(field, out);
    return out;
  }
  std::string component = Component(*entry, 0);
  // This comparison with "WET" is exact in letter case, unlike the code lookups. If there is no
  // second component, the empty code finds no entry and out stays empty.
  if (component == "WET" && TaxDocumentSettings().CountryLetter() == 'A') component = Component(*entry, 1);
  Str255 part;
  CToPStr(component.c_str(), part);
  return ControlAccount(part, field, out, depth + 1);
}

StringPtr CTaxTab::GetPaidAccount(ConstStr255Param code, StringPtr out) {
  return ControlAccount(code, TaxRateFields::PaidAccount, out, 0);
}

StringPtr CTaxTab::GetRecAccount(ConstStr255Param code, StringPtr out) {
  return ControlAccount(code, TaxRateFields::RecAccount, out, 0);
}

bool CTaxTab::IsTaxAccount(ConstStr255Param accountCode) {
  const std::string account = PStrToString(accountCode);
  for (std::int32_t i = 1; i <= Count(); ++i) {
    CTaxRate& entry = *EntryAt(i);
    if (SameCode(Text(entry, TaxRateFields::PaidAccount), account) ||
        SameCode(Text(entry, TaxRateFields::RecAccount), account)) {
      return true;
    }
  }
  return false;
}

// ---- Totals ----

void CTaxTab::SetTotals(ConstStr255Param code, std::int16_t gstField, std::int16_t netField, std::int16_t pstField,
                        double gst, double net, double pst) {
  // Set before the lookup, so an unknown code alters no entry but still makes the next Save
  // rewrite the table.
  mChanged = true;
  CTaxRate* entry = FindRate(code);
  if (!entry) return;
  PutMoney(*entry, gstField, gst);
  PutMoney(*entry, netField, net);
  PutMoney(*entry, pstField, pst);
}

void CTaxTab::SetReceivedTotals(ConstStr255Param code, double gst, double net, double pst) {
  SetTotals(code, TaxRateFields::GSTReceived, TaxRateFields::NetReceived, TaxRateFields::PSTReceived, gst, net, pst);
}

void CTaxTab::SetPaidTotals(ConstStr255Param code, double gst, double net, double pst) {
  SetTotals(code, TaxRateFields::GSTPaid, TaxRateFields::NetPaid, TaxRateFields::PSTPaid, gst, net, pst);
}

void CTaxTab::SetReportCycle(ConstStr255Param code, std::int16_t start, std::int16_t end, Date1904 date) {
  mChanged = true;
  CTaxRate* entry = FindRate(code);
  if (!entry) return;
  PutShort(*entry, TaxRateFields::ReportCycleStart, start);
  PutShort(*entry, TaxRateFields::ReportCycleEnd, end);
  entry->SetField(TaxRateFields::ReportDate, &date);
}

// As the changed flag is not set here, the zeros are stored only if the flag is already set or
// something else sets it before Save.
void CTaxTab::ClearTotals() {
  const std::int16_t totals[] = {TaxRateFields::GSTReceived, TaxRateFields::NetReceived, TaxRateFields::PSTReceived,
                                 TaxRateFields::GSTPaid,     TaxRateFields::NetPaid,     TaxRateFields::PSTPaid};
  for (std::int32_t i = 1; i <= Count(); ++i) {
    for (std::int16_t field : totals) PutMoney(*EntryAt(i), field, 0);
  }
}

bool CTaxTab::AddToCodeTotal(ConstStr255Param code, double amount) {
  CTaxRate* entry = FindRate(code);
  if (!entry) return false;
  // A first amount starts from 0. The key is the entry FindRate returns, so with duplicate codes
  // all amounts gather on the last one.
  mTransient[entry] += amount;
  return true;
}

double CTaxTab::CodeTotal(ConstStr255Param code) {
  CTaxRate* entry = FindRate(code);
  if (!entry) return 0;
  const auto found = mTransient.find(entry);
  return found == mTransient.end() ? 0 : found->second;
}

// ---- Queries of the windows ----

std::vector<std::string> CTaxTab::FillTaxPopup(const std::string& separator, bool skipSpecial) {
  std::vector<std::string> items;
  for (std::int32_t i = 1; i <= Count(); ++i) {
    CTaxRate& entry = *EntryAt(i);
    const std::string code = Text(entry, TaxRateFields::TaxCode);
    // Once entries are left out, an item's index no longer matches its position in the list, so a
    // choice has to be traced back by its code.
    if (skipSpecial && ((!code.empty() && code[0] == '*') ||
                        entry.GetNumber(TaxRateFields::Rate1) == std::numeric_limits<double>::infinity())) {
      continue;
    }
    items.push_back(separator.empty() ? code : code + separator + Text(entry, TaxRateFields::RateName));
  }
  return items;
}

CTaxRate* CTaxTab::GSTComponentOf(ConstStr255Param code) {
  CTaxRate* entry = FindRate(code);
  if (!entry || entry->Type() != kTaxComposite) return nullptr;
  // Only the second position counts: with G of type 1 and P of type 2, "P+G" gives G but "G+P"
  // gives null. A composite with a single component also gives null, through the empty code.
  const std::string second = Component(*entry, 1);
  Str255 part;
  CToPStr(second.c_str(), part);
  CTaxRate* component = FindRate(part);
  return component && component->Type() == kTaxGST ? component : nullptr;
}

CTaxRate* CTaxTab::WETComponentOf(ConstStr255Param code) {
  if (TaxDocumentSettings().CountryLetter() != 'A') return nullptr;
  CTaxRate* entry = FindRate(code);
  if (!entry || entry->Type() != kTaxComposite || Component(*entry, 0) != "WET") return nullptr;
  CTaxRate* wet = FindRate(PStrConstant("pWET"));
  return wet && wet->Type() == kTaxGST ? wet : nullptr;
}

// The reverse question to GSTComponentOf: it scans the composites for one whose second component
// is this code.
bool CTaxTab::IsSecondComponent(ConstStr255Param code) {
  CTaxRate* own = FindRate(code);
  if (!own || own->Type() != kTaxGST) return false;
  const std::string text = PStrToString(code);
  for (std::int32_t i = 1; i <= Count(); ++i) {
    CTaxRate& entry = *EntryAt(i);
    if (entry.Type() == kTaxComposite && SameCode(Component(entry, 1), text)) return true;
  }
  return false;
}

bool CTaxTab::IsComponent(ConstStr255Param code) {
  for (std::int32_t i = 1; i <= Count(); ++i) {
    if (EntryAt(i)->CombinationUsesCode(code)) return true;
  }
  return false;
}

bool CTaxTab::IsUsedInCombination(ConstStr255Param code) {
  const std::string text = PStrToString(code);
  for (std::int32_t i = 1; i <= Count(); ++i) {
    // Whole components are compared, so "G" is not found in "GST+PST".
    for (const std::string& component : Components(Text(*EntryAt(i), TaxRateFields::Combination))) {
      if (SameCode(component, text)) return true;
    }
  }
  return false;
}

bool CTaxTab::IsStarOrKind4Code(ConstStr255Param code) {
  // The prefix alone decides, so such a code need not be in the table. The length is tested first
  // because an empty string has no first character.
  if (code[0] > 0 && code[1] == '*') return true;
  CTaxRate* entry = FindRate(code);
  return entry && entry->Type() == kTaxReversed;
}

// ---- Making codes ----

StringPtr CTaxTab::MakeUniqueTaxCode(ConstStr255Param code, StringPtr out) {
  std::memcpy(out, code, std::size_t(code[0]) + 1);
  if (!FindRate(code)) return out;
  const std::string base = PStrToString(code);
  for (int n = 1; n <= kMostUniqueSuffix; ++n) {
    // With "G" and "G1" taken the result is "G2". The length is not limited here; the upgrade's
    // one-letter bases give three characters at most, within the five it stores.
    CToPStr((base + std::to_string(n)).c_str(), out);
    if (!FindRate(out)) return out;
  }
  BV_FAIL("tax code meltdown");
  return out;
}

Date1904 CTaxTab::LatestRateChangeBefore(Date1904 date) const {
  Date1904 latest = 0;
  for (std::int32_t i = 1; i <= Count(); ++i) {
    const Date1904 change = RawValue<Date1904>(*EntryAt(i), TaxRateFields::Date);
    // Both tests are strict: a change on the given date itself is left out, and so is an entry
    // whose date is 0. Passing the result back in therefore steps to the next earlier change.
    if (change < date && change > latest) latest = change;
  }
  return latest;
}

StringPtr CTaxTab::FindCodeWithRate(double rate, Date1904 date, StringPtr out) {
  out[0] = 0;
  for (std::int32_t i = Count(); i >= 1; --i) {
    CTaxRate& entry = *EntryAt(i);
    // Composites are passed over, so the code found can serve as a component of one.
    if (entry.Type() == kTaxComposite) continue;
    Str255 code;
    entry.GetFieldText(TaxRateFields::TaxCode, code);
    // Only the code "*" itself is left out here; longer codes that begin with '*' can still be
    // returned.
    if (code[0] == 1 && code[1] == '*') continue;
    if (std::fabs(entry.CombinedRate(date, *this) - rate) < 0.0001) {
      std::memcpy(out, code, std::size_t(code[0]) + 1);
      return out;
    }
  }
  return out;
}

// ---- Typing a table written by an older version ----

void CTaxTab::UpgradeUntypedCodes() {
  // Works in two passes. The first gives every untyped entry a type from its two rates; the second
  // writes a Combination for composites that lack one, creating component codes where no existing
  // code has the rate. The first must be complete before the second starts, since FindCodeWithRate
  // passes over composites and so depends on the types.
  MTaxDocumentSettings& settings = TaxDocumentSettings();
  const std::string gstReceived = AccountWithSystem("GR");
  const std::string gstPaid = AccountWithSystem("GP");
  const bool quebec = settings.Sublocale() == "QC";
  const bool us = settings.CountryLetter() == 'U';
  const Date1904 today = DateToday();
  // The rate and the combine rate that apply today.
  auto byToday = [today](CTaxRate& entry, bool combine) {
    // An entry's first rate applies before its Date, the second from that day on.
    const bool before = today < RawValue<Date1904>(entry, TaxRateFields::Date);
    if (combine) return entry.GetNumber(before ? TaxRateFields::CombineRate1 : TaxRateFields::CombineRate2);
    return entry.GetNumber(before ? TaxRateFields::Rate1 : TaxRateFields::Rate2);
  };

  for (std::int32_t i = Count(); i >= 1; --i) {
    CTaxRate& entry = *EntryAt(i);
    if (entry.Type() != kTaxUntyped) continue;
    const double r = byToday(entry, false);
    const double c = byToday(entry, true);
    // Kept when both rates are about zero. Otherwise, outside the US and Quebec, rates of 5 and 0
    // give GST, 0 and 7 give a secondary tax, and 5 and 7 give a composite.
    std::int16_t type = us ? kTaxSecondary : kTaxGST;
    if (r > 0.00001 && c < 0.000001) {
      type = us ? kTaxSecondary : kTaxGST;
    } else if (c > 0.00001 && r < 0.000001) {
      type = quebec ? kTaxGST : kTaxSecondary;
    } else if (r > 0.00001 && c > 0.000001) {
      type = kTaxComposite;
    }
    PutShort(entry, TaxRateFields::Type, type);
  }

  bool pstAccountDone = false;
  // Count() grows as components are appended, so the loop reaches those too; they are never
  // composite and have no combine rates, so they pass through unchanged.
  for (std::int32_t i = 1; i <= Count(); ++i) {
    CTaxRate& entry = *EntryAt(i);
    if (entry.Type() == kTaxSecondary) MoveCombineRates(entry);
    if (entry.Type() != kTaxComposite || !Text(entry, TaxRateFields::Combination).empty()) continue;
    const double r = byToday(entry, false);
    const double c = byToday(entry, true);
    Str255 found;
    // Rates are stored as percentages but compared as fractions, so 5 is looked up as 0.05. The
    // buffer is shared by the calls, which is why each result is copied into a string at once.
    std::string first = PStrToString(FindCodeWithRate(r / 100, today, found));
    std::string second = PStrToString(FindCodeWithRate(c / 100, today, found));
    if (first.empty()) {
      first = PStrToString(MakeUniqueTaxCode(PStrConstant("pG"), found));
      CTaxRate& made = *AppendNewEntry();
      PutText(made, TaxRateFields::TaxCode, first, 5);
      PutText(made, TaxRateFields::PaidAccount, gstPaid, 7);
      PutText(made, TaxRateFields::RecAccount, gstReceived, 7);
      // The new entry's Date stays 0 from its cleared buffer, so Rate2 is the rate in force. Later
      // composites with the same rate find this code instead of making another.
      PutDouble(made, TaxRateFields::Rate2, r);
      PutShort(made, TaxRateFields::Type, kTaxGST);
      PutText(made, TaxRateFields::RateName, "GST base rate", 59);
    }
    if (second.empty()) {
      std::string pstAccount = settings.PstSuspenseAccount();
      if (!quebec && !pstAccount.empty() && !pstAccountDone) {
        // The attempt must be made only once. After a success the account's System is no longer
        // blank, so a second call would return false and the setting would be cleared.
        pstAccountDone = true;
        if (!MakePstAccountReceived(pstAccount)) {
          settings.SetPstSuspenseAccount("");
          pstAccount.clear();
        }
      }
      second = PStrToString(MakeUniqueTaxCode(PStrConstant(quebec ? "pQ" : "pP"), found));
      CTaxRate& made = *AppendNewEntry();
      PutText(made, TaxRateFields::TaxCode, second, 5);
      PutText(made, TaxRateFields::PaidAccount, quebec ? gstPaid : "", 7);
      // Read again because the setting may have been cleared above, for this composite or an
      // earlier one; tax received then goes to the GST account.
      pstAccount = settings.PstSuspenseAccount();
      PutText(made, TaxRateFields::RecAccount, !pstAccount.empty() && !quebec ? pstAccount : gstReceived, 7);
      PutDouble(made, TaxRateFields::Rate2, c);
      PutShort(made, TaxRateFields::Type, quebec ? kTaxGST : kTaxSecondary);
      PutText(made, TaxRateFields::RateName, quebec ? "QST base rate" : "PST base rate", 59);
    }
    // New entries go to the end of the list, so position i still holds the composite this round
    // began with.
    CTaxRate& composite = *EntryAt(i);
    // Either of the two lowest bits makes the second tax compound on the first: a Combine of 2
    // gives "G*P", while 0 or 4 gives "G+P".
    const bool compound = (Short(composite, TaxRateFields::Combine) & 0x3) != 0;
    PutText(composite, TaxRateFields::Combination, first + (compound ? "*" : "+") + second, 31);
  }
}

bool CTaxTab::MakePstAccountReceived(const std::string& code) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  Str255 key;
  CToPStr(code.c_str(), key);
  if (!FindFirst(*account, AccountFields::Code, std::intptr_t(key))) return false;
  std::string system = Text(*account, AccountFields::System);
  // Trims trailing blanks. For an all-blank System the search returns npos, npos + 1 wraps to 0,
  // and the whole text is erased.
  system.erase(system.find_last_not_of(' ') + 1);
  // An account that already has a System role or belongs to a Group is left as it is.
  if (!system.empty() || !Text(*account, AccountFields::Group).empty()) return false;
  const std::uint16_t liability = TwoCharCode('C', 'L');
  const std::uint16_t received = TwoCharCode('G', 'R');
  // Read again under a lock before the change, as is done for each ledger below.
  account->ReadWithLock();
  account->SetField(AccountFields::Type, &liability);
  account->SetField(AccountFields::System, &received);
  if (account->Write() != noErr) BV_FAIL("PST account not written");

  // Ledger records carry their own Type and System, so they are changed along with the account to
  // keep the two in agreement.
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  CSelection* ledgers = ledger->Selection();
  if (ledgers->Search(kSearchNew, LedgerFields::AccountCode, kRelationEqual, std::intptr_t(key)) != noErr) return true;
  for (ledgers->GoToFirst(); !ledgers->EndSelection(); ledgers->NextRecord()) {
    ledger->ReadWithLock();
    ledger->SetField(LedgerFields::Type, &liability);
    ledger->SetField(LedgerFields::System, &received);
    if (ledger->Write() != noErr) BV_FAIL("PST ledger not written");
  }
  return true;
}
