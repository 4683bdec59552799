/*
 * Turns job sheet lines into stored items and, for pending items of stocked resources, into stock
 * journals. FitToField brings texts to their stored form, StashSmart works out the fields the map
 * leaves to the importer, and ImportRecord checks the finished record. In the check pass it goes
 * no further; in the writing pass it fills the defaults, draws the stock, writes the item and
 * reopens the job. The methods share the current record, so the resource, job, quantity and status
 * must be in it before a price or type is worked out from them.
 */
#include "import/import_job_sheet.h"

#include <cmath>

#include "accounting/detail_lines.h"
#include "accounting/job_effects.h"
#include "accounting/job_stock_journal.h"
#include "accounting/periods.h"
#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "import/account_import.h"
#include "import/import_jobs.h"
#include "import/import_products.h"
#include "import/transaction_fields.h"
#include "import/transaction_importer.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/detail.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

constexpr std::uint16_t kBudget = TwoCharCode('B', 'U');
constexpr std::uint16_t kPending = TwoCharCode('P', 'E');
constexpr std::uint16_t kIncome = TwoCharCode('I', 'N');
constexpr std::uint16_t kExpense = TwoCharCode('E', 'X');
constexpr std::uint16_t kJobDefaultMarkup = 0x2;
// Bounds the nesting of StashSmart calls; going past it sets mDependencyError instead of working
// out the field.
constexpr int kSmartDepthLimit = 10;

// Sets the text that the next reported message takes in, so it has to be called before
// ReportError.
void ParamFirst(const std::string& text) {
  Str255 p;
  StringToPStr(text, p);
  ParamText(p, nullptr, nullptr, nullptr);
}

void StashCode(CRecord& record, std::int16_t field, const char* code) {
  Str255 text;
  StringToPStr(code, text);
  record.Stash(field, text);
}

}  // namespace

CImportJobEntry::CImportJobEntry() : CImport(kJobSheetTable) {}

CImportJobEntry::~CImportJobEntry() = default;

void CImportJobEntry::AnnounceChanges() {
  CImport::AnnounceChanges();
  NameServices().NotifyTablesChanged(1001, kJobTable, -1);
}

// Rewrites the text in place. A status is settled here without the base class: "Budget" becomes
// BU, while "Actual", "x" and an empty text become PE. The length byte is tested first because an
// empty Pascal string has no valid first character. The four code fields are put in capitals after
// the base class has fitted them, so "labour" is looked up as LABOUR.
void CImportJobEntry::FitToField(StringPtr text, std::int16_t table, std::int16_t field) {
  if (table == kJobSheetTable && field == JobSheetFields::Status) {
    // Budget for any text beginning with B; every other status is an actual (pending) item.
    StringToPStr(text[0] > 0 && (text[1] == 'B' || text[1] == 'b') ? "BU" : "PE", text);
    return;
  }
  CImport::FitToField(text, table, field);
  if (table != kJobSheetTable) return;
  if (field == JobSheetFields::Job || field == JobSheetFields::Resource || field == JobSheetFields::CostCentre ||
      field == JobSheetFields::Account)
    PStrToUpper(text);
}

bool CImportJobEntry::Budget() { return RawField16(*mRecord, JobSheetFields::Status) == kBudget; }

void CImportJobEntry::StashSmart(std::int16_t table, std::int16_t field, std::int16_t) {
  if (table != kJobSheetTable) return;
  if (++mSmartDepth > kSmartDepthLimit) {
    mDependencyError = true;
    return;
  }
  switch (field) {
    case JobSheetFields::Date: {
      const Date1904 today = DateToday();
      mRecord->SetField(field, &today);
      break;
    }
    case JobSheetFields::Units:
      // An unknown resource leaves the units as they are; CheckRecord reports it later.
      if (Owned<CRecord> item = FindOneByCode(kProductTable, ProductFields::Code, TextOf(*mRecord, JobSheetFields::Resource)))
        SetTextField(*mRecord, field, CutUTF8(TextOf(*item, ProductFields::SellUnit), JobSheetTextMax::Units));
      break;
    case JobSheetFields::CostPrice:
    case JobSheetFields::SellPrice:
      StashPrice(field);
      break;
    case JobSheetFields::Type:
      StashType();
      break;
    default:
      break;
  }
  // Also reached when the lookups found nothing, so the field counts as assigned even if its value
  // did not change.
  NoteAssigned(field);
  --mSmartDepth;
}

// Works out both prices on each call and stores the one asked for. An unknown item or job leaves
// the field untouched, and CheckRecord reports the missing code. Both prices are totals for the
// quantity, not unit prices: at a unit cost of 10, a quantity of 3 and a markup of 20, the cost is
// 30 and the sell price 36.
void CImportJobEntry::StashPrice(std::int16_t field) {
  Owned<CRecord> item = FindOneByCode(kProductTable, ProductFields::Code, TextOf(*mRecord, JobSheetFields::Resource));
  Owned<CRecord> job = FindOneByCode(kJobTable, JobFields::Code, TextOf(*mRecord, JobSheetFields::Job));
  if (!item || !job) return;
  auto& product = static_cast<CProduct&>(*item);
  const double quantity = mRecord->GetNumber(JobSheetFields::Qty);
  const double cost = product.GetCostPrice() * quantity;
  double sell = 0;
  const std::int16_t mode = std::int16_t(RawField16(*item, ProductFields::JobPricingMode));
  MJobPostingServices& services = JobPostingServices();
  if (mode == 2 || mode == 3) {
    // The job's own markup counts only while its default-markup flag is off.
    const double markup = (RawField16(*job, JobFields::Flags) & kJobDefaultMarkup) ? services.DefaultMarkup()
                                                                                  : job->GetNumber(JobFields::Markup);
    sell = cost * (1 + markup / 100);
  } else {
    // A job without a stored client is priced at code A with a discount of 0.
    char priceCode = 'A';
    double discount = 0;
    if (Owned<CRecord> client = FindOneByCode(kNameTable, NameFields::Code, TextOf(*job, JobFields::Client))) {
      const std::string pricing = TextOf(*client, NameFields::ProductPricing);
      if (!pricing.empty()) priceCode = pricing[0];
      discount = client->GetNumber(NameFields::Discount);
    }
    // The quantity is used twice: once to find the unit price, then to make the total.
    sell = services.SellPrice(*item, priceCode, quantity) * quantity;
    if (RawField16(*item, ProductFields::SellDiscountMode) != 0)
      sell *= (100 - services.SaleDiscount(*item, priceCode, discount)) / 100;
  }
  // Rounding comes last, so the sell price is built on the unrounded cost.
  SetMoneyField(*mRecord, field, RoundToCents(field == JobSheetFields::CostPrice ? cost : sell));
}

// The type depends on the sign of a price, so a price not yet assigned is worked out first and
// marked as assigned. A price of exactly 0 gives EX.
void CImportJobEntry::StashType() {
  const std::int16_t priceField = Budget() ? JobSheetFields::CostPrice : JobSheetFields::SellPrice;
  if (!IsAssigned(priceField)) {
    StashPrice(priceField);
    NoteAssigned(priceField);
  }
  StashCode(*mRecord, JobSheetFields::Type, mRecord->GetNumber(priceField) < 0 ? "IN" : "EX");
}

// Runs in both passes and counts errors instead of stopping at the first, so one line can log
// several messages. The resource tests form a chain, each relying on the one before: flags are
// read only from an item that was found.
std::int32_t CImportJobEntry::CheckRecord() {
  std::int32_t errors = 0;
  auto fail = [&](std::int16_t message, const std::string& parameter) {
    ParamFirst(parameter);
    ReportError(mLine, message);
    ++errors;
  };
  const std::string resource = TextOf(*mRecord, JobSheetFields::Resource);
  Owned<CRecord> item = FindOneByCode(kProductTable, ProductFields::Code, resource);
  if (resource.empty()) {
    fail(kMsgProductCodeMissing, {});
  } else if (!item) {
    fail(kMsgTrnProductMissing, resource);
  } else if ((RawField32(*item, ProductFields::Flags) & kItemSold) == 0) {
    fail(kMsgTrnProductNotAllowed, resource);
  } else if (!Budget() && (RawField32(*item, ProductFields::Flags) & kItemStocked) != 0) {
    // A budget item moves no stock, so only a pending one has to meet the journal's conditions.
    errors += CheckRequisition(*item);
  }
  const std::string job = TextOf(*mRecord, JobSheetFields::Job);
  if (job.empty() || !FindOneByCode(kJobTable, JobFields::Code, job)) fail(kMsgJobCodeMissing, job);
  const std::string department = TextOf(*mRecord, JobSheetFields::CostCentre);
  if (!department.empty() && !FindOneByCode(kDepartmentTable, DepartmentFields::Code, department))
    fail(kMsgDepartmentMissing, department);
  const double quantity = mRecord->GetNumber(JobSheetFields::Qty);
  const double cost = mRecord->GetNumber(JobSheetFields::CostPrice);
  const double sell = mRecord->GetNumber(JobSheetFields::SellPrice);
  // A price of 0 has no sign and passes. A quantity of 0 counts as positive, so quantity -2 with
  // sell 50 fails, and so does quantity 0 with sell -5.
  if (sell != 0 && (sell < 0) != (quantity < 0)) fail(kMsgJobSheetSigns, {});
  // Catches a cost that disagrees with a sell price that itself fits the quantity, such as
  // quantity 1, cost -5, sell 50.
  if (cost != 0 && sell != 0 && (cost < 0) != (sell < 0)) fail(kMsgJobSheetSigns, {});
  return errors;
}

std::int32_t CImportJobEntry::CheckRequisition(CRecord& item) {
  std::int32_t errors = 0;
  if (mRecord->GetNumber(JobSheetFields::Qty) == 0) {
    ReportError(mLine, 0, "A stocked item drawn for a job needs a quantity.");
    ++errors;
  }
  const Date1904 date = RawField32(*mRecord, JobSheetFields::Date);
  CPeriods* periods = CPeriods::Installed();
  if (date == 0) {
    ReportError(mLine, kMsgTrnBadDate);
    ++errors;
  } else if (periods) {
    const std::int16_t period = periods->DateToPeriod(date, false);
    // A locked period is still accepted when the periods object says it is exempt from the lock.
    // With no periods installed, only a date of 0 is refused.
    if (!periods->IsOpenPeriod(period) || (periods->IsLockedPeriod(period) && !periods->LockExempt())) {
      ReportError(mLine, kMsgTrnPeriodNotOpen);
      ++errors;
    }
  }
  // The journal moves the stock from the item's stock account to its cost-of-goods account.
  for (const std::int16_t field : {ProductFields::StockAcct, ProductFields::COGAcct}) {
    const std::string ledger = TextOf(item, field);
    // Only the part before the dash is an account code: "5100-20" gives 5100. Without a dash the
    // whole text is taken.
    const std::string account = ledger.substr(0, ledger.find('-'));
    if (account.empty()) {
      ReportError(mLine, 0,
                  "The stocked item " + TextOf(item, ProductFields::Code) + " has no " +
                      (field == ProductFields::StockAcct ? "stock" : "cost of goods") + " account.");
      ++errors;
    } else if (!FindOneByCode(kAccountTable, AccountFields::Code, account)) {
      ParamFirst(account);
      ReportError(mLine, kMsgTrnAccountMissing);
      ++errors;
    }
  }
  return errors;
}

bool CImportJobEntry::DrawStock(CRecord& item) {
  JobRequisition requisition;
  requisition.quantity = mRecord->GetNumber(JobSheetFields::Qty);
  requisition.job = TextOf(*mRecord, JobSheetFields::Job);
  requisition.date = RawField32(*mRecord, JobSheetFields::Date);
  requisition.costCentre = TextOf(*mRecord, JobSheetFields::CostCentre);
  requisition.serial = TextOf(*mRecord, JobSheetFields::SerialNumber);
  requisition.location = TextOf(*mRecord, JobSheetFields::StockLocation);
  // A result of 0 means no journal was made, and the record is then left without a link to one.
  const std::int32_t journal = CreateJobStockJournal(item, requisition);
  if (journal == 0) return false;
  SetField32(*mRecord, JobSheetFields::SourceTransSeq, std::uint32_t(journal));
  return true;
}

std::int32_t CImportJobEntry::ImportRecord() {
  // Cleared before the early returns, so the next record starts its count from zero.
  mSmartDepth = 0;
  const std::uint16_t status = RawField16(*mRecord, JobSheetFields::Status);
  if (status != kBudget && status != kPending) return 0;
  const std::int32_t errors = CheckRecord();
  // Nothing is stored before this point. Past it CheckRecord has found no error, so the resource
  // exists and the item loaded below can be used without a null test.
  if (mPass == 0 || errors > 0) return errors;
  Owned<CRecord> item = FindOneByCode(kProductTable, ProductFields::Code, TextOf(*mRecord, JobSheetFields::Resource));
  const std::string costOfGoods = TextOf(*item, ProductFields::COGAcct);
  const std::size_t dash = costOfGoods.find('-');
  // Only empty fields are filled. With the ledger "5100-20" an item without an account or cost
  // centre gets 5100 and 20, while one that gives account 4000 becomes 4000 and 20.
  if (TextOf(*mRecord, JobSheetFields::Account).empty())
    SetTextField(*mRecord, JobSheetFields::Account, CutUTF8(costOfGoods.substr(0, dash), JobSheetTextMax::Account));
  if (dash != std::string::npos && TextOf(*mRecord, JobSheetFields::CostCentre).empty())
    SetTextField(*mRecord, JobSheetFields::CostCentre, CutUTF8(costOfGoods.substr(dash + 1), JobSheetTextMax::CostCentre));
  // Comes after the cost centre default, because DrawStock copies the cost centre into the
  // requisition, and before the write, because the record stores the journal's number.
  if (status == kPending && (RawField32(*item, ProductFields::Flags) & kItemStocked) != 0 && !DrawStock(*item)) {
    ReportError(mLine, 0, "The stock journal drawing " + TextOf(*item, ProductFields::Code) + " for the job could not be posted.");
    return 1;
  }
  const std::string itemType = TextOf(*item, ProductFields::Type);
  const std::uint16_t kind = itemType.rfind('T', 0) == 0 ? 1 : itemType.rfind('P', 0) == 0 ? 2 : 0;
  // Replaces the two lowest bits and keeps the others: flags of 7 with an item type starting with
  // T become 4 | 1 = 5.
  SetField16(*mRecord, JobSheetFields::Flags, std::uint16_t((RawField16(*mRecord, JobSheetFields::Flags) & ~3u) | kind));
  const std::uint16_t type = RawField16(*mRecord, JobSheetFields::Type);
  // Settles the type by the same sign rule as StashType when the record holds neither IN nor EX.
  if (type != kIncome && type != kExpense) {
    const std::int16_t priceField = status == kBudget ? JobSheetFields::CostPrice : JobSheetFields::SellPrice;
    StashCode(*mRecord, JobSheetFields::Type, mRecord->GetNumber(priceField) < 0 ? "IN" : "EX");
  }
  if (CPeriods* periods = CPeriods::Installed()) {
    const std::int16_t period = periods->DateToPeriod(RawField32(*mRecord, JobSheetFields::Date), false);
    mRecord->SetField(JobSheetFields::Period, &period);
  }
  if (WriteNewRecord() != 0) return 1;
  // Done only after the write succeeded, so a failed item does not reopen its job. Budget items
  // leave the job's status alone.
  if (status == kPending) SetJobStatus(TextOf(*mRecord, JobSheetFields::Job), "OP", false);
  return 0;
}
