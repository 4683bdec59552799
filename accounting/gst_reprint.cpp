/*
 * Recovers the terms of finalised cycles from the log and prepares their figures for another
 * report. Log entries are listed in order, one is read into SGSTReprintParams, and
 * GSTReprintSettings turns that into return settings to use with a selection of posted
 * transactions. An endDate of 0 travels through these steps as the mark of an entry without stored
 * terms: it lifts the date limit on the selection and makes the bases come from the invoices'
 * stamps. Several cycles can be summed into one tab before the figures are written to the tax
 * codes.
 */
#include "accounting/gst_reprint.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "accounting/detail_lines.h"
#include "accounting/reference_numbers.h"
#include "accounting/tax_table.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/log_record.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

constexpr FourCharCode kFinalisedKind = MakeFourCharCode("gstf");
// Entries of this kind are listed only when the caller asks for old ones.
constexpr FourCharCode kOldFinalisedKind = MakeFourCharCode("gstc");

// "d/m/yyyy", the fixed date style the finalisation log writes; 0 when it does not read.
Date1904 ParseLogDate(const std::string& text) {
  int day = 0, month = 0, year = 0;
  // All three numbers must be read; "31/3/2025" gives day 31, month 3, year 2025, while "3/2025"
  // gives 0, which callers take as no date.
  if (std::sscanf(text.c_str(), "%d/%d/%d", &day, &month, &year) != 3) return 0;
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1904 || year > 2040) return 0;
  return MakeDate(day, month, year);
}

// Whether the source holds an invoice of the kind ("DI", "CI") stamped with -cycle.
bool HoldsStampedInvoice(CSelection& source, const char* kind, std::int16_t cycle) {
  Owned<CRecord> walker(NewRecordForTable(kTransactionTable));
  walker->AttachSelection(&source);
  // The walker only borrows the caller's selection, so it must not dispose of it when it goes out
  // of scope.
  walker->ownsSelection = 0;
  for (std::int32_t i = 0; i < source.Count(); ++i) {
    if (!walker->LoadAt(i)) continue;
    // This is a prefix test, so longer type codes that begin with the kind count as well.
    if (TextOf(*walker, TransactionFields::Type).rfind(kind, 0) != 0) continue;
    // For cycle 3 the stamp looked for is -3; a positive 3 does not match.
    if (RawValue<std::int16_t>(*walker, TransactionFields::TaxCycle) == -cycle) return true;
  }
  return false;
}

}  // namespace

void LoadGSTLogParams(CRecord& entry, SGSTReprintParams& params) {
  // The cycle is stored as text; text that does not start with a number gives 0, which
  // GSTParamsText treats as no cycle.
  params.cycle = std::int16_t(std::lround(std::atof(TextOf(entry, LogFields::Info1).c_str())));
  const std::string bases = TextOf(entry, LogFields::Info2);
  // With no stored terms the two basis flags keep whatever the caller had in them; the zero
  // endDate tells GSTReprintSettings to ignore them.
  if (bases.empty()) {
    params.months = 0;
    params.endDate = 0;
    return;
  }
  // The text is read by position: index 1 is the income basis, index 3 the expenses basis, and the
  // months start at index 5. "xIxP 2" gives invoice basis for income, not for expenses, and 2
  // months. The length checks let a shorter text fall back to false and 0.
  params.incomeInvoiceBasis = bases.size() > 1 && bases[1] == 'I';
  params.expensesInvoiceBasis = bases.size() > 3 && bases[3] == 'I';
  params.months = bases.size() > 5 ? std::atoi(bases.c_str() + 5) : 0;
  params.endDate = ParseLogDate(TextOf(entry, LogFields::Info3));
}

std::vector<std::int32_t> FinalisationLogEntries(bool withOldEntries) {
  std::vector<std::int32_t> out;
  OwnedRecord log = NewRecordOnSelection(kLogTable);
  CSelection* selection = log->Selection();
  selection->Search(kSearchNew, LogFields::Description, kRelationEqual, std::intptr_t(kFinalisedKind));
  if (withOldEntries)
    selection->Search(kSearchAdd, LogFields::Description, kRelationEqual, std::intptr_t(kOldFinalisedKind));
  const std::int16_t field = LogFields::SequenceNumber;
  const std::uint32_t ascending = kDirectionAscending;
  // Sorting comes after both searches so that old and newer entries end up in one ascending
  // sequence.
  selection->VSortByField(1, &field, &ascending);
  // A record that fails to load is left out, so the list can be shorter than the selection.
  for (std::int32_t i = 0; i < selection->Count(); ++i)
    if (log->LoadAt(i)) out.push_back(std::int32_t(selection->CurrentSequenceNumber()));
  return out;
}

bool LoadGSTLogEntry(std::int32_t sequence, SGSTReprintParams& params) {
  OwnedRecord log = NewRecordOnSelection(kLogTable);
  // A failed search and an empty result both give false, and params is then left untouched.
  if (log->Selection()->Search(kSearchNew, LogFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence)) !=
          noErr ||
      !log->LoadAt(0))
    return false;
  LoadGSTLogParams(*log, params);
  return true;
}

std::string GSTParamsText(const SGSTReprintParams& params) {
  MTaxDocumentSettings& document = TaxDocumentSettings();
  const std::string tax = document.TaxName();
  char text[512];
  // The order of the tests matters: a list of entries wins over a single cycle, and only when both
  // are absent is the text about the coming report.
  if (!params.entries.empty()) return "Reprinting report for multiple selected tax cycles";
  if (params.cycle != 0) {
    std::snprintf(text, sizeof text, "Reprinting %s report for cycle %d.", tax.c_str(), int(params.cycle));
    return text;
  }
  Str255 end = {0};
  FormatShortDate(Date1904(std::uint32_t(ReferenceServices().Globals().gstCycleEndDate)), end);
  // The format already ends in "a", so the leading "n" makes "an invoice basis" and the leading
  // space makes "a payments basis".
  const auto basis = [](bool invoice) { return invoice ? "n invoice" : " payments"; };
  std::snprintf(text, sizeof text,
                "Prepare %s Report for %d month period ending %s. %s Received will be calculated on a%s basis. %s "
                "Paid will be calculated on a%s basis.",
                tax.c_str(), document.GSTCycleMonths(), PStrToString(end).c_str(), tax.c_str(),
                basis(document.GSTIncomeInvoiceBasis()), tax.c_str(), basis(document.GSTExpensesInvoiceBasis()));
  return text;
}

// The caller owns the returned selection.
CSelection* NewGSTReprintSourceSelection(Date1904 endDate) {
  CSelection* source = NewSelection(kTransactionTable);
  // A length-prefixed string: the 2 counts the two characters of the pattern.
  const unsigned char posted[] = {2, 'P', '@'};
  source->Search(std::int16_t(kSearchNew | kSearchPatternFlag), TransactionFields::Status, kRelationEqual,
                 std::intptr_t(posted));
  if (endDate != 0)
    source->Search(kSearchNarrow, TransactionFields::TransDate, kRelationAtMost, std::intptr_t(endDate));
  return source;
}

SGSTReturnSettings GSTReprintSettings(const SGSTReprintParams& params, std::int16_t cycle, CSelection& source) {
  // Starts from the document's current settings, so whatever is not overridden below stays as it
  // is today.
  SGSTReturnSettings settings = CurrentGSTReturnSettings();
  settings.cycle = cycle;
  settings.reprintCycle = cycle;
  // The end date alone decides whether the logged terms are used; months and the bases are not
  // tested.
  if (params.endDate != 0) {
    settings.incomeInvoiceBasis = params.incomeInvoiceBasis;
    settings.expensesInvoiceBasis = params.expensesInvoiceBasis;
    settings.months = params.months;
    settings.endDate = params.endDate;
    return settings;
  }
  // A stamped invoice shows that the side was reported on an invoice basis; a side without one is
  // taken as payments. Months and end date remain the document's current ones.
  settings.incomeInvoiceBasis = HoldsStampedInvoice(source, "DI", cycle);
  settings.expensesInvoiceBasis = HoldsStampedInvoice(source, "CI", cycle);
  return settings;
}

void AddIntoGrandTab(CGSTTab& grand, const CGSTTab& cycle) {
  for (const CGSTEntry& entry : cycle.entries) {
    // Looked up anew for each entry, because push_back may move the vector's elements and leave an
    // older pointer dangling.
    CGSTEntry* into = grand.Find(entry.key);
    if (!into) {
      grand.entries.push_back(CGSTEntry{});
      into = &grand.entries.back();
      into->key = entry.key;
    }
    into->receivedGST += entry.receivedGST;
    into->receivedNet += entry.receivedNet;
    into->receivedPST += entry.receivedPST;
    // The sum is made as int and cast back to 16 bits, so the combined count has to stay within
    // 32767.
    into->receivedCount = std::int16_t(into->receivedCount + entry.receivedCount);
    into->paidGST += entry.paidGST;
    into->paidNet += entry.paidNet;
    into->paidPST += entry.paidPST;
    into->paidCount = std::int16_t(into->paidCount + entry.paidCount);
  }
}

void StoreGSTFiguresInTaxCodes(const CGSTTab& tab, std::int16_t first, std::int16_t last, Date1904 endDate) {
  CTaxTab* table = dynamic_cast<CTaxTab*>(&DocumentTaxTable());
  if (!table) return;
  // Cleared first so that codes absent from this tab do not keep figures from an earlier report.
  table->ClearTotals();
  for (const CGSTEntry& entry : tab.entries) {
    if (entry.key.empty()) continue;
    Str255 key;
    StringToPStr(entry.key, key);
    table->SetReceivedTotals(key, entry.receivedGST, entry.receivedNet, entry.receivedPST);
    table->SetPaidTotals(key, entry.paidGST, entry.paidNet, entry.paidPST);
  }
  Str255 all;
  StringToPStr("*", all);
  table->SetReportCycle(all, first, last, endDate);
  // Saved once at the end, so that the figures and the cycle range are stored together.
  table->Save();
}
