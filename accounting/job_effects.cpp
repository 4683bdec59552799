/*
 * Turns a detail line that belongs to a job into a job sheet entry with a cost and a charge,
 * raises the job's billed total for sales, and opens the job again. PostJobLine drives the rest:
 * it makes sure of the default item when a sale or purchase line names none, finds the job and the
 * item, prices the line by the item's mode, converts and signs the figures, writes the entry and
 * finally calls SetJobStatus. Settings and prices come from a replaceable services object behind
 * one global pointer, which a null argument returns to the neutral defaults.
 */
#include "accounting/job_effects.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "accounting/ledger_posting_records.h"
#include "accounting/tax_table_internal.h"
#include "foundation/dates.h"
#include "foundation/failure.h"
#include "foundation/money.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/field_codec.h"

namespace {

using namespace posting_records;
using tax_table_detail::PutMoney;

// Bits of a product's Flags. The bought and sold bits also tell EnsureResourceItem that the side
// already has its account, which it then leaves alone.
constexpr std::uint32_t kItemBought = 0x2;
constexpr std::uint32_t kItemSold = 0x4;
constexpr std::uint32_t kItemInventoried = 0x8;
constexpr std::uint32_t kItemBuilt = 0x400;

void SetText(CRecord& record, std::int16_t field, const std::string& text, std::int16_t maximum) {
  Str255 bytes;
  CToPStr(text.c_str(), bytes, maximum);
  record.SetField(field, bytes);
}

constexpr std::uint32_t kJobDefaultMarkup = 0x2;
constexpr std::uint32_t kTransactionIntoJob = 0x2000;  // Flags bit 13

MJobPostingServices gDefaultJobPosting;
// Not owned: an installed object must outlive its use here, and its owner puts the defaults back
// by passing null before destroying it.
MJobPostingServices* gJobPosting = &gDefaultJobPosting;
const ProcessStateReset kResetJobPosting([] { gJobPosting = &gDefaultJobPosting; });

std::string Text(CRecord& record, std::int16_t field) { return record.GetFieldString(field); }

// The two letters are packed into one 16-bit value; code[2] is the string's end and is not stored.
void SetCode(CRecord& record, std::int16_t field, const char code[3]) {
  const std::uint16_t value = TwoCharCode(code[0], code[1]);
  record.SetField(field, &value);
}

// The line's net amount as the transaction type sees it: what a sale earns, what any other
// line costs.
double NetAmount(CRecord& detail, bool sale) {
  // A purchase debited 100 gives 100, and a sale credited 150 gives 150. A sale line debited 50
  // gives -50, which lowers the job's Billed.
  const double amount = detail.GetNumber(DetailFields::Debit) - detail.GetNumber(DetailFields::Credit);
  return sale ? -amount : amount;
}

}  // namespace

MJobPostingServices& JobPostingServices() { return *gJobPosting; }
void SetJobPostingServices(MJobPostingServices* services) { gJobPosting = services ? services : &gDefaultJobPosting; }

void PostJobLine(CRecord& transaction, std::int32_t sequence, CRecord& detail, std::string* note) {
  MJobPostingServices& services = JobPostingServices();
  if (!services.JobCosting()) return;
  const std::string jobCode = Text(detail, DetailFields::JobCode);
  if (jobCode.empty()) return;
  // The kind is the Type's first two letters: a posted transaction's Type carries its status
  // letter after them ("DII", "CRD").
  const std::string type = Text(transaction, TransactionFields::Type).substr(0, 2);
  const bool sale = type == "DI" || type == "CR";
  // Other kinds are booked as expenses like purchases, but they do not make the default item and
  // get no client discount in pricing mode 1.
  const bool purchase = type == "CI" || type == "CP";
  const std::uint32_t flags = RawValue<std::uint32_t>(transaction, TransactionFields::Flags);
  const bool intoJob = (flags & kTransactionIntoJob) != 0;
  std::string stockCode = Text(detail, DetailFields::StockCode);
  std::string account = Text(detail, DetailFields::Account);
  if (!account.empty() && account.back() == '-') account.pop_back();
  // This precedes the item search below, so that JOB_MISC is found there and its pricing mode
  // applies; the one account given fills the side the line belongs to.
  if (stockCode.empty() && (sale || purchase)) EnsureResourceItem(sale ? account : "", purchase ? account : "");

  OwnedRecord job = NewRecordOnSelection(kJobTable);
  Str255 key;
  CToPStr(jobCode.c_str(), key, 255);
  if (!FindFirst(*job, JobFields::Code, std::intptr_t(key))) {
    if (note) *note = "The job \"" + jobCode + "\" could not be found. No Billed-To-Date updating was performed.";
    return;
  }
  const double net = NetAmount(detail, sale);
  if (sale) {
    job->ReadLocked();
    PutMoney(*job, JobFields::Billed, job->GetNumber(JobFields::Billed) + net);
    job->Unlock();
  }

  // The entry's item: the line's, or the default resource.
  std::string resource = stockCode.empty() ? kJobMiscItem : stockCode;
  if (resource.size() > JobSheetTextMax::Resource) {
    resource.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(resource.data()), JobSheetTextMax::Resource));
  }
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  Str255 itemKey;
  CToPStr(resource.c_str(), itemKey, 255);
  const bool found = FindFirst(*item, ProductFields::Code, std::intptr_t(itemKey));
  double qty = found ? detail.GetNumber(DetailFields::StockQty) : 0;
  double charge = 0;
  // 1 prices by the sell price, 2 by a markup on the net amount, 3 by the line's CostPrice;
  // another value leaves the charge 0. Without an item the quantity is 0, so the markup is what
  // can still yield a charge.
  const std::int16_t mode = found ? RawValue<std::int16_t>(*item, ProductFields::JobPricingMode) : 2;
  if (mode == 1) {
    // The job client's price code ("A" when none) and discount.
    OwnedRecord client = NewRecordOnSelection(kNameTable);
    Str255 clientKey;
    CToPStr(Text(*job, JobFields::Client).c_str(), clientKey, 255);
    char priceCode = 'A';
    double discount = 0;
    if (FindFirst(*client, NameFields::Code, std::intptr_t(clientKey))) {
      const std::string pricing = Text(*client, NameFields::ProductPricing);
      if (!pricing.empty()) priceCode = pricing[0];
      discount = client->GetNumber(NameFields::Discount);
    }
    charge = qty * services.SellPrice(*item, priceCode, qty);
    // Three units at 10 with a 10 percent discount are charged at 27.
    if (purchase && RawValue<std::int16_t>(*item, ProductFields::SellDiscountMode) != 0)
      charge *= (100 - services.SaleDiscount(*item, priceCode, discount)) / 100;
  } else if (mode == 2) {
    // A net of 100 with a markup of 20 is charged at 120.
    const double markup = (RawValue<std::uint16_t>(*job, JobFields::Flags) & kJobDefaultMarkup)
                              ? services.DefaultMarkup()
                              : job->GetNumber(JobFields::Markup);
    charge = (markup / 100 + 1) * net;
  } else if (mode == 3) {
    charge = qty * detail.GetNumber(DetailFields::CostPrice);
  }
  double cost = net;
  if (services.MultiCurrency() && !Text(transaction, TransactionFields::Currency).empty()) {
    const double rate = transaction.GetNumber(TransactionFields::ExchangeRate);
    // A rate of 0 leaves the amounts as they are instead of dividing by it; a rate of 0.5 turns
    // 100 into 200.
    if (rate != 0) {
      charge /= rate;
      cost /= rate;
    }
  }
  // A sale is entered with its sign turned, and the computed charge is not used for it. sell must
  // be taken before cost changes sign: a net of 150 gives -150 for both, while the other order
  // would make sell +150.
  const double sell = sale ? -cost : charge;
  if (sale) cost = -cost;
  // The quantity follows the sign of the sell price: 3 units sold for -150 become -3. When the
  // price is 0 there is no sign to follow, so a sale's quantity is simply negated.
  if (sell != 0 && qty != 0 && (sell < 0) != (qty < 0)) qty = std::copysign(qty, sell);
  else if (sell == 0 && qty != 0 && sale) qty = -qty;

  OwnedRecord entry = NewRecordOnSelection(kJobSheetTable);
  entry->Clear();
  SetCode(*entry, JobSheetFields::Status, "PE");
  const Date1904 today = DateToday();
  entry->SetField(JobSheetFields::DateEntered, &today);
  entry->SetTextFromString(JobSheetFields::Job, jobCode, 9);
  entry->SetTextFromString(JobSheetFields::StockLocation, Text(detail, DetailFields::StockLocation), 15);
  entry->SetTextFromString(JobSheetFields::SerialNumber, Text(detail, DetailFields::SerialNumber), 31);
  entry->SetTextFromString(JobSheetFields::Resource, resource, 31);
  SetCode(*entry, JobSheetFields::Type, sale ? "IN" : "EX");
  PutMoney(*entry, JobSheetFields::CostPrice, cost);
  PutMoney(*entry, JobSheetFields::SellPrice, sell);
  entry->SetTextFromString(JobSheetFields::Units, Text(detail, DetailFields::SaleUnit), 5);
  entry->SetTextFromString(JobSheetFields::CostCentre, Text(detail, DetailFields::Dept), 5);
  entry->SetTextFromString(JobSheetFields::Account, account, 7);
  const Date1904 date = RawValue<Date1904>(transaction, TransactionFields::TransDate);
  entry->SetField(JobSheetFields::Date, &date);
  const std::int16_t period = RawValue<std::int16_t>(transaction, TransactionFields::Period);
  entry->SetField(JobSheetFields::Period, &period);
  // Qty keeps just single precision: 0.1 is stored as about 0.1000000015.
  const double quantity = double(float(qty));
  entry->SetField(JobSheetFields::Qty, &quantity);
  std::string memo = Text(detail, DetailFields::Description);
  if (memo.empty()) memo = services.DetailDescription(transaction, detail);
  entry->SetTextFromString(JobSheetFields::Memo, memo, 1023);
  std::uint16_t entryFlags = 0;
  if (found) {
    const std::string itemType = Text(*item, ProductFields::Type);
    if (itemType.rfind("T", 0) == 0) entryFlags |= 0x1;
    if (itemType.rfind("P", 0) == 0) entryFlags |= 0x2;
  }
  entry->SetField(JobSheetFields::Flags, &entryFlags);
  const std::int32_t none = 0;
  entry->SetField(JobSheetFields::DestTransSeq, &none);
  // A plain purchase sets the source alone, a plain sale sets both, and a transaction with the
  // into-job flag sets the destination alone; the 0 above remains as the destination of a plain
  // purchase.
  if (!intoJob) entry->SetField(JobSheetFields::SourceTransSeq, &sequence);
  if (sale || intoJob) entry->SetField(JobSheetFields::DestTransSeq, &sequence);
  if (sale && (intoJob || !services.SalesEntriesPending())) {
    SetCode(*entry, JobSheetFields::Status, "PR");
    const Date1904 now = DateTimeNow();
    entry->SetField(JobSheetFields::TimeProcessed, &now);
  }
  if (entry->Write() != noErr) BV_FAIL("job sheet entry not written");
  SetJobStatus(jobCode, "OP", intoJob);
}

bool SetJobStatus(const std::string& code, const char status[3], bool keepCompleted) {
  OwnedRecord job = NewRecordOnSelection(kJobTable);
  Str255 key;
  CToPStr(code.c_str(), key, 255);
  if (!FindFirst(*job, JobFields::Code, std::intptr_t(key))) return false;
  const std::uint16_t wanted = TwoCharCode(status[0], status[1]);
  const std::uint16_t current = RawValue<std::uint16_t>(*job, JobFields::Status);
  const std::uint16_t completed = TwoCharCode('C', 'O');
  if (current == completed && wanted == TwoCharCode('O', 'P') && keepCompleted) return true;
  // A job already completed but without an EndDate is still written, to get its date. An EndDate
  // once set is kept, also when the job is reopened and completed again.
  const bool fillEndDate = wanted == completed && RawValue<Date1904>(*job, JobFields::EndDate) == 0;
  if (current == wanted && !fillEndDate) return true;
  job->ReadLocked();
  job->SetField(JobFields::Status, &wanted);
  if (fillEndDate) {
    const Date1904 today = DateToday();
    job->SetField(JobFields::EndDate, &today);
  }
  job->WriteUnlockAndEnd();
  return true;
}

void EnsureResourceItem(const std::string& salesAccount, const std::string& purchaseAccount, const std::string& code) {
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  Str255 key;
  CToPStr((code.empty() ? kJobMiscItem : code.c_str()), key, 31);
  CSelection* found = item->Selection();
  const bool exists = found->Search(kSearchNew, ProductFields::Code, kRelationEqual, std::intptr_t(key)) == noErr &&
                      found->Count() >= 1;
  std::uint32_t flags = 0;
  bool changed = !exists;
  if (exists) {
    found->GoToFirst();
    // From here an existing item is locked, and each way out below ends the lock:
    // WriteUnlockAndEnd when something changed, EndLock when not.
    item->ReadLocked();
    flags = RawValue<std::uint32_t>(*item, ProductFields::Flags);
    if (flags & kItemInventoried) {
      // Flags 0x1040C become 0x10004: bits 0x8 and 0x400 go, the others stay.
      flags &= ~(kItemInventoried | kItemBuilt);
      const double none = 0;
      item->SetField(ProductFields::StockOnHand, &none);
      changed = true;
    }
  } else {
    item->Clear();
    item->SetField(ProductFields::Code, key);
  }
  if (!salesAccount.empty() && !(flags & kItemSold)) {
    flags |= kItemSold;
    SetText(*item, ProductFields::SalesAcct, salesAccount, ProductTextMax::SalesAcct);
    changed = true;
  }
  if (!purchaseAccount.empty() && !(flags & kItemBought)) {
    flags |= kItemBought;
    SetText(*item, ProductFields::COGAcct, purchaseAccount, ProductTextMax::COGAcct);
    changed = true;
  }
  item->SetField(ProductFields::Flags, &flags);
  if (!exists) {
    if (item->Write() != noErr) BV_FAIL("resource item not written");
  } else if (changed) {
    item->WriteUnlockAndEnd();
  } else {
    item->EndLock();
  }
}
