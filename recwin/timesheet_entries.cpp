/*
 * Builds timesheet lines from remembered values, a shared header and product data, converts their
 * fields to and from grid text, and stores them as job sheet records. Editing works on plain
 * TimesheetLine values; nothing reaches the database until SaveTimesheet, which runs
 * CheckTimesheet over the whole set and then WriteLine line by line. Products and jobs are looked
 * up by code whenever they are needed, so a line holds no record between calls. The state shared
 * between entries is gLastJobSheetValues, which NewTimesheetLine both updates and reads.
 */
#include "recwin/timesheet_entries.h"

#include <strings.h>

#include <cmath>

#include "accounting/detail_lines.h"
#include "accounting/job_effects.h"
#include "accounting/job_stock_journal.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "documents/global.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/string_helpers.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/job.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "recwin/job_line_pricing.h"
#include "storage/field_codec.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

using posting_records::ShortText;

// The document's Remember Value settings of the job sheet fields.
constexpr int kRememberJob = 85, kRememberResource = 87, kRememberDate = 88, kRememberCostCentre = 89,
              kRememberAnalysis = 95;
constexpr std::uint32_t kProductSold = 0x4, kProductBatchTracked = 0x2000000;
constexpr std::int32_t kQtyFormat = 11, kMoneyFormat = 1;
// The database transaction of a timesheet's save.

bool Remembers(int setting) { return gGlobal && gGlobal->Boolean(setting); }

// The record of the table with that code, loaded; null when there is none.
OwnedRecord FindOne(std::int16_t table, std::int16_t field, const std::string& code) {
  // An empty code counts as not found without a search, so a line with a blank job is refused by
  // LineRefusal like one with an unknown job.
  return code.empty() ? OwnedRecord() : FindRecordByText(table, field, code);
}

OwnedRecord FindProduct(const std::string& code) { return FindOne(kProductTable, ProductFields::Code, code); }
OwnedRecord FindJob(const std::string& code) { return FindOne(kJobTable, JobFields::Code, code); }

std::string SellUnit(const std::string& resource) {
  OwnedRecord product = FindProduct(resource);
  return product ? CutUTF8(ShortText(*product, ProductFields::SellUnit), 5) : std::string();
}

// The account and department parts of a COGAcct ("5100-SALES": "5100", "SALES").
std::string AccountPart(const std::string& cogs) { return CutUTF8(cogs.substr(0, cogs.find('-')), 7); }
// The first dash splits: "5100-NY-1" gives department "NY-1". Without a dash the department is
// empty, while AccountPart takes the whole text.
std::string DepartmentPart(const std::string& cogs) {
  const std::size_t dash = cogs.find('-');
  return dash == std::string::npos ? std::string() : CutUTF8(cogs.substr(dash + 1), 5);
}

double Parsed(std::int32_t format, const std::string& text) {
  Str255 pascal = {0};
  StringToPStr(text, pascal);
  return CNumFormatter::ParseNumber(format, pascal);
}

// Date 0 means no date and shows as an empty cell.
std::string DateText(Date1904 date) {
  if (date == 0) return {};
  Str255 text = {0};
  CNumFormatter& formatter = StartNumFormatter();
  return PStrToString(formatter.FormatDate(formatter.mDateStyle, date, text));
}

Date1904 ParsedDate(const std::string& text) {
  Str255 pascal = {0};
  StringToPStr(text, pascal);
  return StartNumFormatter().ParseDate(pascal);
}

// Zero counts as not negative, which matters where LineRefusal compares signs.
bool Negative(double value) { return value < 0; }

// "Code" with its text put in place of ^0.
std::string WithCode(const char* message, const std::string& code) {
  return ReplaceFirstCopy(message, "^0", code);
}

// Why the line may not be saved; empty when it may.
std::string LineRefusal(const TimesheetLine& line) {
  // The first failing test decides the message. The product must be found before its flags can be
  // read, so the order of these first tests matters.
  if (line.resource.empty()) return "Product code missing.";
  OwnedRecord product = FindProduct(line.resource);
  if (!product) return WithCode("The product code “^0” does not exist.", line.resource);
  if (!(RawField32(*product, ProductFields::Flags) & kProductSold))
    return WithCode("This product (^0) is not allowed here (check that it is set up to buy/sell as appropriate)",
                    line.resource);
  if (!FindJob(line.job)) return WithCode("The job code “^0” does not exist.", line.job);
  // A blank cost centre passes, because WriteLine then takes the department from the product's
  // COGAcct.
  if (!line.costCentre.empty() && !FindOne(kDepartmentTable, DepartmentFields::Code, line.costCentre))
    return WithCode("Department “^0” does not exist.", line.costCentre);
  // A credit carries its sign in all three figures: qty -2, cost -10, charge -15 passes, while qty
  // 2 with charge -15 is refused. A zero charge skips the comparison with qty, so qty 2, cost 10,
  // charge 0 passes.
  if ((line.charge != 0 && Negative(line.charge) != Negative(line.qty)) || Negative(line.charge) != Negative(line.cost))
    return "Negative prices are not allowed: use a negative qty";
  return {};
}

// Writes one checked line as a job sheet item of the batch; false when the stock of an
// actual could not be taken (nothing of the line is written then) or the item's write failed.
bool WriteLine(const TimesheetLine& line, bool budget, std::int32_t batch) {
  OwnedRecord product = FindProduct(line.resource);
  if (!product) return false;  // checked before: the product went away meanwhile
  const std::uint32_t productFlags = RawField32(*product, ProductFields::Flags);
  const std::string cogs = ShortText(*product, ProductFields::COGAcct);
  const std::string costCentre = line.costCentre.empty() ? DepartmentPart(cogs) : line.costCentre;

  OwnedRecord item = NewRecordOnSelection(kJobSheetTable);
  // Cleared before the fields are set, so a field that is skipped below, such as SourceTransSeq or
  // Period, keeps its cleared value.
  item->Clear();
  SetTextField(*item, JobSheetFields::Job, CutUTF8(line.job, 9));
  SetDoubleField(*item, JobSheetFields::Qty, line.qty);
  SetTextField(*item, JobSheetFields::Resource, CutUTF8(line.resource, 31));
  SetField32(*item, JobSheetFields::Date, line.date);
  SetTextField(*item, JobSheetFields::CostCentre, CutUTF8(costCentre, 5));
  SetTextField(*item, JobSheetFields::Account, AccountPart(cogs));
  SetTextField(*item, JobSheetFields::Units, CutUTF8(line.units, 5));
  SetMoneyField(*item, JobSheetFields::CostPrice, line.cost);
  SetMoneyField(*item, JobSheetFields::SellPrice, line.charge);
  item->SetTextFromString(JobSheetFields::Memo, line.memo, 1024);
  item->SetTextFromString(JobSheetFields::Comments, line.comments, 1024);
  SetField32(*item, JobSheetFields::DateEntered, DateToday());
  SetField16(*item, JobSheetFields::Status, budget ? TwoCharCode('B', 'U') : TwoCharCode('P', 'E'));
  SetTextField(*item, JobSheetFields::Analysis, CutUTF8(line.analysis, 9));
  SetTextField(*item, JobSheetFields::ActivityCode, CutUTF8(line.activity, 31));
  SetTextField(*item, JobSheetFields::StockLocation, CutUTF8(line.location, 15));
  SetTextField(*item, JobSheetFields::SerialNumber, CutUTF8(line.serial, 31));
  SetField32(*item, JobSheetFields::Batch, std::uint32_t(batch));
  // The requisition comes before the item's write for two reasons: a failed one must leave no item
  // behind, and the item stores the journal's number in SourceTransSeq. Budgets and products that
  // are not stocked skip it.
  if (!budget && (productFlags & kProductStocked)) {
    JobRequisition requisition;
    requisition.quantity = line.qty;
    requisition.job = CutUTF8(line.job, 9);
    requisition.date = line.date;
    requisition.costCentre = costCentre;
    requisition.serial = line.serial;
    requisition.location = line.location;
    const std::int32_t journal = CreateJobStockJournal(*product, requisition);
    if (journal == 0) return false;
    SetField32(*item, JobSheetFields::SourceTransSeq, std::uint32_t(journal));
  }
  const std::string type = ShortText(*product, ProductFields::Type);
  // With a start position of 0, rfind works as a "starts with" test: types beginning with T give
  // 1, those beginning with P give 2, others 0.
  const std::uint16_t kindBits = type.rfind('T', 0) == 0 ? 1 : type.rfind('P', 0) == 0 ? 2 : 0;
  // The low two bits are replaced and the rest of the line's flags kept: 0x10 on a T product
  // becomes 0x11.
  SetField16(*item, JobSheetFields::Flags, std::uint16_t((line.flags & ~0x3u) | kindBits));
  // A negative cost makes the item "IN" in a budget; an actual stays "EX" whatever its sign.
  SetField16(*item, JobSheetFields::Type,
             budget && line.cost < 0 ? TwoCharCode('I', 'N') : TwoCharCode('E', 'X'));
  if (CPeriods* periods = CPeriods::Installed())
    SetField16(*item, JobSheetFields::Period, std::uint16_t(periods->DateToPeriod(line.date, false)));
  if (item->Write() != noErr) return false;
  // Reached after a successful write, so a line that fails leaves its job's status alone. The code
  // is cut as in the item's Job field, so both name the same job.
  if (!budget) SetJobStatus(CutUTF8(line.job, 9), "OP", true);
  return true;
}

}  // namespace

TimesheetLine NewTimesheetLine(const TimesheetLine* last, const TimesheetHeader& header) {
  // All five values are stored whatever the Remember settings say; the settings are applied
  // further down, when the values are read. With a null last, the memory keeps what an earlier
  // entry left there.
  if (last) {
    gLastJobSheetValues.job = last->job;
    gLastJobSheetValues.resource = last->resource;
    gLastJobSheetValues.costCentre = last->costCentre;
    gLastJobSheetValues.analysis = last->analysis;
    gLastJobSheetValues.date = last->date;
  }
  if (gLastJobSheetValues.date == 0) gLastJobSheetValues.date = DateToday();
  const LastJobSheetValues& remembered = gLastJobSheetValues;
  TimesheetLine line;
  line.date = DateToday();
  if (Remembers(kRememberJob)) line.job = CutUTF8(remembered.job, 9);
  if (Remembers(kRememberResource)) {
    line.resource = CutUTF8(remembered.resource, 31);
    // The unit is not part of the memory, so it is looked up from the product again. Cost and
    // charge stay 0 here: a new line has no price until TakeResource or PriceLine runs.
    line.units = SellUnit(line.resource);
  }
  if (Remembers(kRememberDate) && remembered.date != 0) line.date = remembered.date;
  if (Remembers(kRememberCostCentre)) line.costCentre = CutUTF8(remembered.costCentre, 5);
  if (Remembers(kRememberAnalysis)) line.analysis = CutUTF8(remembered.analysis, 9);
  // Must come last, so that the header's value replaces a remembered one in the same field.
  ApplyHeader(line, header);
  return line;
}

void ApplyHeader(TimesheetLine& line, const TimesheetHeader& header) {
  switch (header.mode) {
    case kByJob: line.job = CutUTF8(header.code, 9); break;
    case kByResource: {
      line.resource = CutUTF8(header.code, 31);
      line.units = SellUnit(line.resource);
      // A memo already present is kept; just an empty one takes the product's description.
      if (line.memo.empty())
        if (OwnedRecord product = FindProduct(line.resource)) line.memo = ShortText(*product, ProductFields::Description);
      break;
    }
    case kByCostCentre: line.costCentre = CutUTF8(header.code, 5); break;
    case kByDate: line.date = header.date; break;
    case kGeneral: break;
  }
}

bool TakeResource(TimesheetLine& line, bool byCostCentre, bool replaceMemo) {
  OwnedRecord product = FindProduct(line.resource);
  // Returning before the first assignment is what leaves the line untouched for an unknown
  // product.
  if (!product) return false;
  if (replaceMemo) line.memo = ShortText(*product, ProductFields::Description);
  line.units = CutUTF8(ShortText(*product, ProductFields::SellUnit), 5);
  const std::uint32_t flags = RawField32(*product, ProductFields::Flags);
  // Both requirements are dropped before the new product's are set, or those of the previous
  // resource would linger: 0x10 from a serial-tracked product becomes 0x20 for a batch-tracked
  // one. Other bits survive.
  line.flags = std::uint16_t(line.flags & ~(kLineSerialRequired | kLineBatchRequired));
  if (flags & kProductSerialTracked) line.flags |= kLineSerialRequired;
  if (flags & kProductBatchTracked) line.flags |= kLineBatchRequired;
  const std::string cogs = ShortText(*product, ProductFields::COGAcct);
  line.account = AccountPart(cogs);
  // When the sheet is entered by cost centre, the shared header value must not be overwritten by
  // the product's department.
  if (!byCostCentre) line.costCentre = DepartmentPart(cogs);
  // Priced last, from the resource, job and qty the line holds at this point.
  PriceLine(line);
  return true;
}

void PriceLine(TimesheetLine& line) {
  OwnedRecord product = FindProduct(line.resource);
  // An unknown product leaves the earlier cost and charge standing.
  if (!product) return;
  OwnedRecord job = FindJob(line.job);
  // A blank or unknown job is passed on as a null pointer. The casts rely on the table searched:
  // kProductTable yields a CProduct, kJobTable a CJob.
  const JobLinePrice price = PriceJobLine(static_cast<CProduct&>(*product), static_cast<CJob*>(job.get()), line.qty);
  line.cost = price.cost;
  line.charge = price.charge;
}

std::string FigureText(std::int32_t format, double value) {
  Str255 text = {0};
  return PStrToString(StartNumFormatter().FormatNumber(format, value, text));
}

std::string LineText(const TimesheetLine& line, std::int16_t field) {
  // The cases are JobSheet field numbers, not column positions: the third grid column is field 5,
  // the quantity. Unlisted fields give empty text.
  switch (field) {
    case 4: return line.job;
    case 5: return FigureText(kQtyFormat, line.qty);
    case 6: return line.resource;
    case 7: return DateText(line.date);
    case 8: return line.costCentre;
    case 9: return line.account;
    case 11: return line.units;
    case 12: return FigureText(kMoneyFormat, line.cost);
    case 13: return FigureText(kMoneyFormat, line.charge);
    case 14: return line.memo;
    case 22: return line.analysis;
    case 24: return line.activity;
    case 25: return line.comments;
    case kSerialField: return line.serial;
    case kLocationField: return line.location;
    default: return {};
  }
}

void SetLineText(TimesheetLine& line, std::int16_t field, const std::string& text) {
  // Stores the value and nothing more: after a change of resource, job or quantity the caller has
  // to run TakeResource or PriceLine to bring unit and price up to date. Field 11, the unit, can
  // be read through LineText but is ignored here, since it comes from the product.
  switch (field) {
    case 4: line.job = CutUTF8(text, 9); break;
    case 5: line.qty = Parsed(kQtyFormat, text); break;
    case 6: line.resource = CutUTF8(text, 31); break;
    case 7: line.date = ParsedDate(text); break;
    case 8: line.costCentre = CutUTF8(text, 5); break;
    case 9: line.account = CutUTF8(text, 7); break;
    // Typed money is rounded to two decimals: 12.348 becomes 1234.8, then 1235, then 12.35.
    case 12: line.cost = std::round(Parsed(kMoneyFormat, text) * 100) / 100; break;
    case 13: line.charge = std::round(Parsed(kMoneyFormat, text) * 100) / 100; break;
    // The limit stays below the 1024 that WriteLine allows for the Memo field.
    case 14: line.memo = CutUTF8(text, 1020); break;
    case 22: line.analysis = CutUTF8(text, 9); break;
    case 24: line.activity = CutUTF8(text, 31); break;
    case 25: line.comments = CutUTF8(text, 255); break;
    case kSerialField: line.serial = CutUTF8(text, 31); break;
    case kLocationField: line.location = CutUTF8(text, 15); break;
    default: break;
  }
}

TimesheetTotals SumTimesheet(const std::vector<const TimesheetLine*>& lines, TimesheetMode mode) {
  TimesheetTotals totals;
  for (const TimesheetLine* line : lines) {
    totals.cost += line->cost;
    totals.charge += line->charge;
    if (totals.unit.empty()) totals.unit = line->units;
  }
  // In kByResource the quantity shows even without a unit; the empty unit then matches the lines'
  // empty units, so all of them are summed.
  totals.showsQty = !totals.unit.empty() || mode == kByResource;
  // A second pass, because the unit has to be settled before quantities are matched to it. Lines
  // of 2 "hr", 3 "HR" and 5 "ea" give 5 "hr", though cost and charge include all three.
  for (const TimesheetLine* line : lines)
    if (strcasecmp(line->units.c_str(), totals.unit.c_str()) == 0) totals.qty += line->qty;
  return totals;
}

std::optional<TimesheetRefusal> CheckTimesheet(const std::vector<const TimesheetLine*>& lines) {
  // The index reported is the position in the given vector, which lets the caller find the line.
  // An empty vector passes.
  for (std::size_t n = 0; n < lines.size(); ++n)
    if (std::string refusal = LineRefusal(*lines[n]); !refusal.empty()) return TimesheetRefusal{n, refusal};
  return std::nullopt;
}

TimesheetSaveResult SaveTimesheet(const std::vector<const TimesheetLine*>& lines, bool budget) {
  TimesheetSaveResult result;
  result.refusal = CheckTimesheet(lines);
  if (result.refusal) return result;
  {
    // The inner block ends the transaction before the change notice below goes out, so listeners
    // do not run inside it.
    StSessionTransaction transaction(kTransImportInformation);
    OwnedRecord items = NewRecordOnSelection(kJobSheetTable);
    // Read once, before the first item is written, so that all lines share one number.
    result.batch = std::int32_t(items->Selection()->NextSequenceNumber());
    for (const TimesheetLine* line : lines) {
      if (!WriteLine(*line, budget, result.batch)) {
        result.stopped = true;
        break;
      }
      // Counted after success, so on a stop it is also the index of the failing line: two lines
      // written and the third failing gives 2.
      ++result.written;
    }
  }
  // Also sent for a pass that stopped partway, as its earlier lines were written. The job table is
  // included because actuals can change a job's status.
  if (result.written > 0) NotifyTablesChanged({kJobSheetTable, kJobTable});
  return result;
}
