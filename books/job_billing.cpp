/*
 * Prices a job's pending job sheet items into the lines of a sales invoice and keeps enough state
 * to settle or reverse that invoice afterwards. MakeInvoice reads the highlighted slots into
 * JobBillItem values, and WriteInvoice fills the header, groups the items into lines, balances
 * them to the requested amount, adds tax and converts to the client's currency last. The invoice
 * number, the billed sequences, the carried pair and the reference stay in the CJobBilling object
 * between calls. Complete or Undo must follow on that same object, and both do nothing while no
 * invoice is held. The free functions above the class serve it and its window by reading and
 * selecting items.
 */
#include "books/job_billing.h"

#include <algorithm>
#include <cmath>

#include "accounting/account_types.h"
#include "accounting/allocation_records.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/due_dates.h"
#include "accounting/job_effects.h"
#include "accounting/order_transactions.h"
#include "accounting/periods.h"
#include "accounting/reference_numbers.h"
#include "accounting/system_lines.h"
#include "documents/global.h"
#include "foundation/dates.h"
#include "foundation/default_date.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

namespace JS = JobSheetFields;
namespace T = TransactionFields;
namespace D = DetailFields;

constexpr std::uint16_t kPending = TwoCharCode('P', 'E'), kProcessed = TwoCharCode('P', 'R');
constexpr std::uint16_t kExpense = TwoCharCode('E', 'X');
constexpr std::uint16_t kJobQuotedBit = 0x2;
constexpr std::uint32_t kJobInvoiceFlag = 0x2000;
constexpr std::int16_t kDebtorType = 2;
constexpr int kClientMissingAlert = 183, kClientNotDebtorAlert = 184;
constexpr std::size_t kDescriptionMax = 1020;
// Byte limits given to CutUTF8, so text is shortened to the field's width before it is stored.
constexpr std::size_t kAccountMax = 7, kDepartmentMax = 5, kTaxCodeMax = 5, kContraMax = 7;
// The general-data flags of the tax and the document's number preferences.
constexpr int kBooleanTaxSuppressed = 100, kBooleanSyncOrderNumbers = 61;

// Amounts are sums of doubles, so a remainder below the money tolerance counts as nothing and does
// not create a balancing line.
bool IsZero(double amount) { return std::fabs(amount) < kMoneyTolerance; }
// Zero gives 1, so a quantity taken from this is never 0.
double Sign(double amount) { return amount < 0 ? -1 : 1; }

std::string FieldText(CRecord& record, std::int16_t field) { return record.GetFieldString(field); }

Owned<CRecord> FindByCode(std::int16_t table, std::int16_t field, const std::string& code) {
  // An empty code finds nothing without a search, so callers can pass an unset field straight in.
  // The result is null for an unknown code too and must be tested before use.
  if (code.empty()) return nullptr;
  OwnedRecord found = FindRecordByText(table, field, code);
  return found && found->Selection()->Count() > 0 ? std::move(found) : nullptr;
}

// The account a line of the item's resource goes to: the resource's sales account with the
// item's cost centre as department, else the income account.
std::string ResourceAccount(const JobBillItem& item, const std::string& income) {
  OwnedRecord product = FindByCode(kProductTable, ProductFields::Code, item.resource);
  if (!product) return income;
  const std::string sales = AccountPart(FieldText(*product, ProductFields::SalesAcct));
  if (sales.empty()) return income;
  // With sales account 4000 and cost centre 10 the code tried is 4000-10. If that ledger does not
  // exist the line goes to the whole income account, not to plain 4000.
  const std::string code = item.costCentre.empty() ? sales : sales + "-" + item.costCentre;
  return LedgerExists(code) ? code : income;
}

// The item kind bits a line of the product carries.
void SetProductKind(CDetail& line, const std::string& resource) {
  OwnedRecord product = FindByCode(kProductTable, ProductFields::Code, resource);
  if (!product) return;
  const std::string type = FieldText(*product, ProductFields::Type);
  // Both kind bits are cleared first, so a product whose type starts with neither S nor T leaves
  // the line with neither. A resource without a product returns earlier and leaves the flags
  // alone.
  std::uint16_t flags = RawField16(line, D::Flags) & ~(kDetailServiceItem | kDetailTimeItem);
  if (type.rfind("S", 0) == 0) flags |= kDetailServiceItem;
  if (type.rfind("T", 0) == 0) flags |= kDetailTimeItem;
  SetField16(line, D::Flags, flags);
}

// The net is read and written for the same transaction kind, so the added amount keeps one sign
// convention whichever of debit or credit holds it.
void AddNet(CDetail& line, double amount) { line.WNet(line.RNet(kTransDI) + amount, kTransDI); }
void AddDouble(CDetail& line, std::int16_t field, double amount) {
  SetDoubleField(line, field, line.GetNumber(field) + amount);
}

// Billing orders: date then resource, resource, or cost centre; the others as highlighted.
void SortItems(std::vector<JobBillItem>& items, EJobItemise itemise) {
  auto by = [&](auto key) {
    // The sort is stable, so items with equal keys stay in the order they were highlighted, which
    // is also the order their memos are joined in. Grouping searches by key and does not need
    // neighbours, so sorting decides the order of the lines, not which items share one.
    std::stable_sort(items.begin(), items.end(), [&](const JobBillItem& a, const JobBillItem& b) { return key(a) < key(b); });
  };
  switch (itemise) {
    case kItemiseDateAndResource:
      by([](const JobBillItem& i) { return std::make_pair(i.date, i.resource); });
      break;
    case kItemiseResource:
      by([](const JobBillItem& i) { return i.resource; });
      break;
    case kItemiseCostCentre:
      by([](const JobBillItem& i) { return i.costCentre; });
      break;
    default:
      break;
  }
}

// A line being built with the key it groups by and its description.
struct BuiltLine {
  // Points at a line held by the invoice's line list and is used again after more lines are
  // appended, so the list must keep its lines in place.
  CDetail* line;
  std::string key;
  std::string description;
};

// Returns the first entry with the key, or null when a new line is needed. The pointer goes into
// the vector and is valid only until the next push_back, so callers fetch it again for each item.
BuiltLine* FindBuilt(std::vector<BuiltLine>& built, const std::string& key, bool caseless) {
  for (BuiltLine& b : built)
    if (caseless ? (b.key.size() == key.size() && SameCaseless(b.key, key)) : b.key == key) return &b;
  return nullptr;
}

std::string DepartmentDescription(const std::string& code) {
  OwnedRecord department = FindByCode(kDepartmentTable, DepartmentFields::Code, code);
  return department ? FieldText(*department, DepartmentFields::Description) : "";
}

std::string AccountName(const std::string& code) {
  Str255 key = {0}, name = {0};
  CToPStr(code.c_str(), key);
  return PStrToString(LookupAccountDeptName(key, name, true));
}

// The line's tax code: the client's, else the account's ("*" while tax is not accounted for).
std::string LineTaxCode(CRecord& client, CDetail& line) {
  std::string code = FieldText(client, NameFields::TaxCode);
  if (code.empty()) {
    if (gGlobal->Boolean(kBooleanTaxSuppressed)) {
      code = "*";
    } else {
      // The fallback looks up the account without its department, so the line must already have
      // its final account when the tax code is chosen.
      OwnedRecord account = FindByCode(kAccountTable, AccountFields::Code, AccountPart(FieldText(line, D::Account)));
      if (account) code = FieldText(*account, AccountFields::TaxCode);
    }
  }
  return CutUTF8(code, kTaxCodeMax);
}

// Every line's amounts multiplied by the client's currency rate; tax and gross again.
void ConvertInvoiceLinesToCurrency(CSubFile& lines, CTransaction& invoice, double rate) {
  const Date1904 date = RawField32(invoice, T::TransDate);
  double gross = 0, tax = 0;
  // Lines of a sub file are counted from 1, whereas LoadAt on a selection counts from 0.
  for (std::int32_t i = 1; i <= lines.Count(); ++i) {
    CDetail& line = DetailAt(lines, i);
    // Debit and credit are scaled before the net is read below, since tax and gross are worked out
    // from the converted net.
    for (std::int16_t field : {D::Debit, D::Credit, D::Gross}) SetMoneyField(line, field, line.GetNumber(field) * rate);
    SetDoubleField(line, D::UnitPrice, line.GetNumber(D::UnitPrice) * rate);
    const double net = line.RNet(kTransDI);
    // Tax is computed afresh rather than scaled, so net plus tax equals gross on each line. At
    // currency rate 0.5 and tax rate 0.1, a net of 100 becomes 50, its tax 5 and its gross 55.
    const double lineTax = RoundToCents(TaxCodeRate(FieldText(line, D::TaxCode), date) * net);
    SetMoneyField(line, D::Tax, lineTax);
    SetMoneyField(line, D::Gross, net + lineTax);
    gross += net + lineTax;
    tax += lineTax;
  }
  // The invoice totals are the sums of the converted lines and replace the ones set before
  // conversion, so header and lines agree.
  invoice.WGross(gross);
  SetMoneyField(invoice, T::TaxAmount, tax);
}

bool HasOutstandingLines(const std::string& job) {
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  Str255 key = {0};
  CToPStr(job.c_str(), key);
  CSelection& lines = *line->Selection();
  if (lines.Search(kSearchNew, D::JobCode, kRelationEqual, std::intptr_t(key)) != noErr) return false;
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    if (!line->LoadAt(i)) continue;
    // The type and posted state belong to the parent transaction, so each line's parent is
    // fetched. A line whose parent is not found is passed over.
    OwnedRecord parent = FindBySequence(kTransactionTable, std::int32_t(RawField32(*line, D::ParentSeq)));
    if (!parent) continue;
    auto& trans = static_cast<CTransaction&>(*parent);
    const std::string type = FieldText(trans, T::Type);
    // A POI counts whether posted or not, while types beginning with CI count only until they are
    // posted. The first hit ends the search.
    if (type == "POI" || (type.rfind("CI", 0) == 0 && !trans.IsPosted())) return true;
  }
  return false;
}

void RemoveNotPending(CSelection& selection) {
  OwnedRecord item(NewRecordForTable(kJobSheetTable));
  item->AttachSelection(&selection);
  // Walks from the end because removing a record moves the later ones down. Going forwards would
  // skip the record after each removal.
  for (std::int32_t i = selection.Count() - 1; i >= 0; --i) {
    // A record that cannot be loaded fails this test as well and is taken out of the selection.
    if (item->LoadAt(i) && RawField16(*item, JS::Status) == kPending) continue;
    selection.SetCursor(i);
    selection.RemoveCurrentRecordFromSelection();
  }
}

}  // namespace

JobBillFacts ReadJobBillFacts(const std::string& code) {
  JobBillFacts facts;
  OwnedRecord job = FindByCode(kJobTable, JobFields::Code, code);
  if (!job) return facts;
  facts.found = true;
  facts.description = FieldText(*job, JobFields::Description);
  const std::string client = FieldText(*job, JobFields::Client);
  OwnedRecord name = FindByCode(kNameTable, NameFields::Code, client);
  // When the client's record is not found the text is still the code followed by a colon and a
  // space.
  facts.client = CutUTF8(client + ": " + (name ? FieldText(*name, NameFields::Name) : ""), 255);
  // The quote stays 0 unless the job is marked as quoted, even if the field holds a number.
  if (RawField16(*job, JobFields::Flags) & kJobQuotedBit) facts.quote = job->GetNumber(JobFields::Quote);
  facts.billed = job->GetNumber(JobFields::Billed);
  facts.outstanding = HasOutstandingLines(code);
  return facts;
}

void SelectPendingJobItems(CSelection& selection, const std::string& job) {
  Str255 key = {0};
  CToPStr(job.c_str(), key);
  selection.Search(kSearchNew, JS::Job, kRelationEqual, std::intptr_t(key));
  OwnedRecord sub = NewRecordOnSelection(kJobTable);
  CSelection& subJobs = *sub->Selection();
  // Goes one level down: jobs whose Project is this job are included, but not the jobs below
  // those.
  if (subJobs.Search(kSearchNew, JobFields::Project, kRelationEqual, std::intptr_t(key)) == noErr) {
    for (std::int32_t i = 0; i < subJobs.Count(); ++i) {
      if (!sub->LoadAt(i)) continue;
      Str255 subKey = {0};
      CToPStr(FieldText(*sub, JobFields::Code).c_str(), subKey);
      // Adds to the selection begun with the job's own items, where a new search would replace
      // them.
      selection.Search(kSearchAdd, JS::Job, kRelationEqual, std::intptr_t(subKey));
    }
  }
  // The searches pick items by job alone, so the status filter has to run after the last of them.
  RemoveNotPending(selection);
  selection.GoToFirst();
}

std::vector<JobBillItem> ReadJobBillItems(const std::vector<std::int32_t>& slots) {
  std::vector<JobBillItem> items;
  OwnedRecord record = NewRecordOnSelection(kJobSheetTable);
  CSelection& selection = *record->Selection();
  for (std::int32_t slot : slots) {
    // One record and selection serve all slots. Clearing first makes the slot just added the one
    // at position 0. A slot that does not load is skipped, so the result can be shorter than the
    // list given.
    selection.Clear();
    selection.AddRecordBySlot(slot);
    if (!record->LoadAt(0)) continue;
    JobBillItem item;
    item.slot = slot;
    item.sequence = RawField32(*record, JS::SequenceNumber);
    item.date = RawField32(*record, JS::Date);
    item.resource = FieldText(*record, JS::Resource);
    item.costCentre = FieldText(*record, JS::CostCentre);
    item.account = FieldText(*record, JS::Account);
    item.units = FieldText(*record, JS::Units);
    item.memo = FieldText(*record, JS::Memo);
    item.qty = record->GetNumber(JS::Qty);
    item.cost = record->GetNumber(JS::CostPrice);
    item.sell = record->GetNumber(JS::SellPrice);
    items.push_back(item);
  }
  return items;
}

double TotalCharge(const std::vector<JobBillItem>& items) {
  double total = 0;
  for (const JobBillItem& item : items) total += item.sell;
  return total;
}

std::string AppendItemMemo(const std::string& description, const std::string& memo, bool skipRepeat) {
  // The whole description counts: cutting it first would drop its end.
  const std::string& text = description;
  // A memo too long to fit beside the description is left out whole, and a shorter one later can
  // still be added.
  if (memo.empty() || text.size() + memo.size() > kDescriptionMax) return description;
  if (skipRepeat) {
    auto endsWith = [&](const std::string& tail) {
      return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    // Only the end is compared, and a separator must stand before it. "Travel; Hotel" does not
    // take "Hotel" again, but "Grand Hotel" does, and so does "Hotel; Travel".
    if (text == memo || endsWith(";" + memo) || endsWith("; " + memo)) return description;
  }
  return text.empty() ? memo : text + "; " + memo;
}

void BalanceInvoiceLines(CSubFile& lines, CTransaction& invoice, double amount, double selected, EJobBalance balance,
                         EJobItemise itemise, const std::string& incomeAccount) {
  const double diff = amount - selected;
  if (IsZero(diff)) return;
  // Scaling needs lines to scale and a total to divide by, so an invoice without lines or with
  // charges adding up to zero gets a miscellaneous line whatever balance was chosen.
  if (balance == kBalanceMiscLine || lines.Count() == 0 || IsZero(selected)) {
    CDetail& line = AppendDetailLine(lines, invoice, incomeAccount, 0);
    line.WNet(diff, kTransDI);
    if (itemise == kItemiseDateAndResource || itemise == kItemiseResource) {
      SetTextField(line, D::StockCode, kJobMiscItem);
      SetDoubleField(line, D::CostPrice, 0);
      SetDoubleField(line, D::UnitPrice, std::fabs(diff));
      // The sign goes into the quantity and the size into the price: a difference of -25 becomes
      // quantity -1 at 25. With a quantity of 1 or -1, the later division by quantity in
      // WriteInvoice leaves the price unchanged.
      SetDoubleField(line, D::StockQty, Sign(diff));
    }
    return;
  }
  // Pro rata: each line scaled, the cents lost to rounding carried to the next line.
  const double factor = diff / selected + 1;
  double running = 0, stored = 0;
  for (std::int32_t i = 1; i <= lines.Count(); ++i) {
    CDetail& line = DetailAt(lines, i);
    running += line.RNet(kTransDI) * factor;
    line.WNet(RoundToCents(running), kTransDI);
    // The net is read back so that the carry and the total rest on what the line really holds.
    const double net = line.RNet(kTransDI);
    // Lines with an item keep their full unit price and show the scaling as a percentage: factor
    // 0.75 is a discount of 25, and factor 1.25 is -25.
    if (!FieldText(line, D::StockCode).empty()) SetDoubleField(line, D::Discount, (1 - factor) * 100);
    running -= net;
    stored += net;
  }
  // The limit lies just under one cent so that a difference of a whole cent is caught despite
  // floating-point error. The last line takes it.
  if (std::fabs(stored - amount) > 0.00999) {
    CDetail& last = DetailAt(lines, lines.Count());
    last.WNet(last.RNet(kTransDI) + (amount - stored), kTransDI);
  }
}

// ---- CJobBilling ----

JobBillItem CJobBilling::CarryForward(const JobBillRequest& request, CTransaction& invoice, double difference) {
  const SAccountDeptParts income = SplitAccountDeptCode(request.incomeAccount);
  OwnedRecord item = NewRecordOnSelection(kJobSheetTable);
  // Writes one item of the pair and returns its sequence number. The two amounts are opposite, so
  // the job's total does not change: 300 of charges billed as 250 gives -50 now and +50 for the
  // next bill.
  auto write = [&](double amount, const char* memo) {
    // The same record object is written twice, so it is emptied first to keep the earlier item's
    // values out of the second.
    item->Clear();
    item->SetTextFromString(JS::Job, request.job, 9);
    item->SetTextFromString(JS::Resource, kJobMiscItem, 31);
    item->SetTextFromString(JS::Account, CutUTF8(income.account, kAccountMax), 7);
    item->SetTextFromString(JS::CostCentre, CutUTF8(income.department, kDepartmentMax), 5);
    SetField32(*item, JS::Date, RawField32(invoice, T::TransDate));
    SetField32(*item, JS::DateEntered, DateToday());
    SetField16(*item, JS::Period, RawField16(invoice, T::Period));
    SetDoubleField(*item, JS::Qty, Sign(amount));
    item->SetTextFromString(JS::Memo, memo, 1023);
    SetMoneyField(*item, JS::CostPrice, amount);
    SetMoneyField(*item, JS::SellPrice, amount);
    SetField16(*item, JS::Status, kPending);
    SetField16(*item, JS::Type, kExpense);
    if (const auto failed = item->Write(); failed != noErr)
      throw Exception(failed, "a carried-forward job sheet item could not be written");
    return std::uint32_t(item->Selection()->CurrentSequenceNumber());
  };
  // Stored before the second item is written, so that DeleteCarriedItems can still find the first
  // if that write throws.
  carriedFirstSeq = write(difference, "Carried forward");
  JobBillItem carried;
  // The slot must be read before the second write, after which the record's selection stands on
  // the other item.
  carried.slot = std::int32_t(item->Selection()->CurrentSlot());
  carried.sequence = carriedFirstSeq;
  carried.date = RawField32(invoice, T::TransDate);
  carried.resource = kJobMiscItem;
  carried.account = CutUTF8(income.account, kAccountMax);
  carried.costCentre = CutUTF8(income.department, kDepartmentMax);
  carried.memo = "Carried forward";
  carried.qty = Sign(difference);
  carried.cost = carried.sell = difference;
  // Only this half joins the billed items, which is why Complete processes it and leaves the other
  // pending.
  mBilled.push_back(carriedFirstSeq);
  carriedLastSeq = write(-difference, "Brought forward");
  return carried;
}

void CJobBilling::BuildInvoiceLines(const JobBillRequest& request, std::vector<JobBillItem>& items, CSubFile& lines,
                                    CTransaction& invoice) {
  EnsureResourceItem(request.incomeAccount, "");
  SortItems(items, request.itemise);
  std::vector<BuiltLine> built;
  Date1904 previousDate = 0;
  for (const JobBillItem& item : items) {
    const std::string account =
        request.itemise == kItemiseSimple ? request.incomeAccount : ResourceAccount(item, request.incomeAccount);
    BuiltLine* target = nullptr;
    switch (request.itemise) {
      case kItemiseSimple:
        if (built.empty()) built.push_back({&AppendDetailLine(lines, invoice, account, 0), "", ""});
        target = &built.front();
        AddNet(*target->line, item.sell);
        break;
      case kItemiseDateAndResource: {
        CDetail& line = AppendDetailLine(lines, invoice, account, 0);
        built.push_back({&line, item.resource, ""});
        target = &built.back();
        SetTextField(line, D::StockCode, item.resource);
        SetProductKind(line, item.resource);
        line.WNet(item.sell, kTransDI);
        const bool noQty = IsZero(item.qty);
        SetDoubleField(line, D::StockQty, noQty ? Sign(item.sell) : item.qty);
        SetTextField(line, D::SaleUnit, item.units);
        // Prices are per unit: a charge of 100 for quantity 4 gives 25. An item without a quantity
        // divides by 1 instead of by zero.
        const double per = noQty ? 1 : item.qty;
        SetDoubleField(line, D::UnitPrice, item.sell / per);
        SetDoubleField(line, D::CostPrice, item.cost / per);
        Str255 date = {0};
        const std::string dated = PStrToString(FormatShortDate(item.date, date)) + ": ";
        // The date is written for the first item of a run with the same date, which relies on the
        // sort above. It is left out when it would push the memo past the field's limit.
        if (item.date != previousDate && dated.size() + item.memo.size() <= kDescriptionMax) target->description = dated;
        target->description += item.memo;
        previousDate = item.date;
        break;
      }
      case kItemiseResource: {
        // The sort respects letter case but this search does not, so "abc" and "ABC" share a line
        // even when other resources lie between them.
        target = FindBuilt(built, item.resource, true);
        if (!target) {
          CDetail& line = AppendDetailLine(lines, invoice, account, 0);
          built.push_back({&line, item.resource, ""});
          target = &built.back();
          SetTextField(line, D::StockCode, item.resource);
          SetTextField(line, D::SaleUnit, item.units);
          SetProductKind(line, item.resource);
          OwnedRecord product = FindByCode(kProductTable, ProductFields::Code, item.resource);
          // With memos itemised the description starts empty and is filled from the memos further
          // down.
          if (!request.itemiseMemos && product) target->description = FieldText(*product, ProductFields::Description);
        }
        AddNet(*target->line, item.sell);
        // Unit price and cost price hold totals at this stage, and WriteInvoice divides them by
        // the summed quantity later. Quantities 2 and 3 charged at 50 and 100 leave 150 here and
        // end as 30 each.
        AddDouble(*target->line, D::UnitPrice, item.sell);
        AddDouble(*target->line, D::StockQty, item.qty);
        AddDouble(*target->line, D::CostPrice, item.cost);
        break;
      }
      case kItemiseAccount: {
        std::string key = account;
        // An account with an empty department, such as 4000-, is grouped with plain 4000.
        if (!key.empty() && key.back() == '-') key.pop_back();
        target = FindBuilt(built, key, false);
        if (!target) {
          built.push_back({&AppendDetailLine(lines, invoice, key, 0), key, request.itemiseMemos ? "" : AccountName(key)});
          target = &built.back();
        }
        AddNet(*target->line, item.sell);
        break;
      }
      case kItemiseCostCentre:
        target = FindBuilt(built, item.costCentre, false);
        if (!target) {
          // The income account is provisional here. The loop at the end sets the final one.
          built.push_back({&AppendDetailLine(lines, invoice, request.incomeAccount, 0), item.costCentre,
                           request.itemiseMemos ? "" : DepartmentDescription(item.costCentre)});
          target = &built.back();
        }
        AddNet(*target->line, item.sell);
        break;
    }
    // Date-and-resource lines have already taken their memo. Repeats are dropped only for resource
    // lines.
    if (request.itemiseMemos && request.itemise != kItemiseDateAndResource)
      target->description = AppendItemMemo(target->description, item.memo, request.itemise == kItemiseResource);
  }
  // Descriptions grow while items are gathered, so they are stored on the lines once all items are
  // in.
  for (BuiltLine& b : built) {
    b.line->SetTextFromString(D::Description, b.description, std::int16_t(kDescriptionMax));
    if (request.itemise != kItemiseCostCentre) continue;
    const std::string special = request.costCentreAccount + "-" + b.key;
    // With base account 4000 and cost centre 20 the line goes to 4000-20, provided the option is
    // on and that ledger exists. Items without a cost centre stay on the income account.
    const bool useSpecial = request.specialIncome && !b.key.empty() && LedgerExists(special);
    Str255 code = {0};
    CToPStr((useSpecial ? special : request.incomeAccount).c_str(), code);
    b.line->SetAccountCode(code);
  }
}

std::int32_t CJobBilling::MakeInvoice(const JobBillRequest& request) {
  // Starting again forgets the previous billing, so an earlier invoice must be completed or undone
  // first, or this object can no longer reach it.
  mInvoice = 0;
  mBilled.clear();
  mReference.clear();
  carriedFirstSeq = carriedLastSeq = 0;
  mJob = request.job;
  OwnedRecord job = FindByCode(kJobTable, JobFields::Code, request.job);
  std::vector<JobBillItem> items = ReadJobBillItems(request.items);
  if (!job) return 0;
  // An amount without items is accepted and becomes a single miscellaneous line. Items with an
  // amount of zero are accepted too.
  if (items.empty() && IsZero(request.amount)) {
    DoAlert("Nothing to bill", "Highlight the job sheet items to bill, or type the amount to invoice.", 1, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    return 0;
  }
  const std::string clientCode = FieldText(*job, JobFields::Client);
  OwnedRecord client = FindByCode(kNameTable, NameFields::Code, clientCode);
  // The null test comes first, so a missing client is never read. The same pointer then decides
  // which of the two alerts is shown.
  if (!client || RawField16(*client, NameFields::CustomerType) != kDebtorType) {
    Str255 code = {0};
    CToPStr(clientCode.c_str(), code);
    ParamText(code, nullptr, nullptr, nullptr);
    ErrorAlert(2, client ? kClientNotDebtorAlert : kClientMissingAlert);
    return 0;
  }
  for (const JobBillItem& item : items) mBilled.push_back(item.sequence);
  try {
    // Unwinding destroys this object before the handler runs, so the cleanup there happens outside
    // this session transaction.
    StSessionTransaction making(kTransMakeJobInvoice);
    mInvoice = WriteInvoice(request, *job, *client, items);
  } catch (const Exception& refused) {
    // Nothing of a refused invoice stays: the carried-forward pair goes, the number is given back.
    LogMessage("[ERROR] billing job %s: %s", request.job.c_str(), refused.what());
    mInvoice = 0;
    DeleteCarriedItems();
    // Empty when the job's code served as the reference, or when failure came before a number was
    // taken, so there is nothing to give back.
    if (!mReference.empty()) ReleaseReferenceNumber(kTransDI, mReference);
    mReference.clear();
    DoAlert("The invoice could not be made", refused.what(), 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return 0;
  }
  NotifyTablesChanged({kTransactionTable, kJobSheetTable});
  return mInvoice;
}

std::int32_t CJobBilling::WriteInvoice(const JobBillRequest& request, CRecord& job, CRecord& client,
                                       std::vector<JobBillItem>& items) {
  const std::string clientCode = FieldText(job, JobFields::Client);
  StSessionTransaction adding(kTransAddTransaction);
  Owned<CRecord> record = NewTransactionRecord();
  auto& invoice = static_cast<CTransaction&>(*record);
  SetTextField(invoice, T::Type, "DII");
  // When numbers follow the job, the code itself is the reference and mReference stays empty,
  // which tells the failure path and Undo that no number was used up.
  if (gGlobal->Boolean(kBooleanSyncOrderNumbers)) {
    SetTextField(invoice, T::OurRef, CutUTF8(request.job, kReferenceMax));
  } else {
    // A number handed back earlier is used before a new one is allocated.
    if (!TakeReleasedReferenceNumber(kTransDI, mReference)) AllocateReferenceNumber(kTransDI, mReference);
    SetTextField(invoice, T::OurRef, CutUTF8(mReference, kReferenceMax));
  }
  invoice.SetTextFromString(T::TheirRef, FieldText(job, JobFields::OrderNum), 31);
  const Date1904 date = DefaultDate();
  SetField32(invoice, T::TransDate, date);
  SetTextField(invoice, T::NameCode, clientCode);
  SetField32(invoice, T::DueDate, DueDateForTerms(date, std::int16_t(RawField16(client, NameFields::DebtorTerms))));
  SetTextField(invoice, T::Contra, CutUTF8(FieldText(client, NameFields::RecAccount), kContraMax));
  invoice.SetTextFromString(T::ToFrom, FieldText(client, NameFields::Name), 255);
  SetTextField(invoice, T::Salesperson, FieldText(client, NameFields::Salesperson));
  const std::string currency = FieldText(client, NameFields::Currency);
  SetTextField(invoice, T::Currency, currency);
  const std::string pricing = FieldText(client, NameFields::ProductPricing);
  // Only the first letter counts and it must be A to F: "C2" gives C, while "X" or an empty code
  // gives A.
  SetTextField(invoice, T::ProdPriceCode, !pricing.empty() && pricing[0] >= 'A' && pricing[0] <= 'F' ? pricing.substr(0, 1) : "A");
  const CPeriods* periods = CPeriods::Installed();
  const std::int16_t period = periods ? periods->DateToPeriod(date, false) : 0;
  SetField16(invoice, T::Period, std::uint16_t(period));
  std::string description = FieldText(job, JobFields::Comment);
  if (description.empty()) description = FieldText(job, JobFields::Description);
  invoice.SetTextFromString(T::Description, description, std::int16_t(kDescriptionMax));
  SetTextField(invoice, T::Analysis, CutUTF8(request.job, 9));
  const bool foreign = gGlobal->Boolean(kBooleanMultiCurrencyEnabled) && !currency.empty();
  double rate = 1;
  if (foreign) {
    Str255 code = {0};
    CToPStr(currency.c_str(), code);
    rate = GetCurrencyRateForPeriod(code, period);
    // A rate of zero or less would wipe out or reverse the amounts, so the invoice is then kept at
    // 1.
    if (rate <= 0) rate = 1;
    SetDoubleField(invoice, T::ExchangeRate, rate);
  }

  // The lines; a difference carried forward is billed as an item of its own.
  SDetailList details;
  CSubFile& lines = details.list;
  double selected = TotalCharge(items);
  double amount = request.amount;
  const double diff = amount - selected;
  if (!IsZero(diff) && request.balance == kBalanceCarryForward) {
    // The invoice's date and period must be set by now because the carried items copy them. The
    // returned item joins the list before lines are built and is grouped like the others.
    items.push_back(CarryForward(request, invoice, diff));
    // The carried item makes the charges equal to the amount, so BalanceInvoiceLines finds no
    // difference and returns at once.
    selected = amount;
  }
  BuildInvoiceLines(request, items, lines, invoice);
  BalanceInvoiceLines(lines, invoice, amount, selected, request.balance, request.itemise, request.incomeAccount);

  double tax = 0;
  for (std::int32_t i = 1; i <= lines.Count(); ++i) {
    CDetail& line = DetailAt(lines, i);
    // Account and net are final by this point, so the fallback tax code comes from the right
    // account and tax falls on the amounts actually billed.
    SetTextField(line, D::TaxCode, LineTaxCode(client, line));
    line.ComputeTax(kTransDI, date, &invoice, 0);
    tax += line.GetNumber(D::Tax);
    SetTextField(line, D::JobCode, CutUTF8(request.job, 9));
    const double qty = line.GetNumber(D::StockQty);
    // Turns the totals gathered for a resource into prices per unit. A line whose quantities
    // cancel out keeps its totals, since it cannot be divided.
    if (request.itemise == kItemiseResource && !IsZero(qty)) {
      SetDoubleField(line, D::UnitPrice, std::fabs(line.GetNumber(D::UnitPrice) / qty));
      SetDoubleField(line, D::CostPrice, std::fabs(line.GetNumber(D::CostPrice) / qty));
    }
  }
  // The balanced nets add up to the requested amount, so the gross is that amount plus tax. A
  // foreign invoice has both totals replaced by the conversion below.
  invoice.WGross(amount + tax);
  SetMoneyField(invoice, T::TaxAmount, tax);
  if (foreign) ConvertInvoiceLinesToCurrency(lines, invoice, rate);
  // Called after the tax and currency loops so that those run over the billing lines alone.
  TransAddSystemLines(invoice, lines, nullptr, 0);
  SetField32(invoice, T::Flags, RawField32(invoice, T::Flags) | kJobInvoiceFlag);
  return WriteTransactionWithLines(invoice, lines);
}

void CJobBilling::Complete(bool finalInvoice) {
  if (mInvoice == 0) return;
  {
    StSessionTransaction completing(kTransCompleteJobBilling);
    OwnedRecord invoice = FindBySequence(kTransactionTable, mInvoice);
    // The date is taken from the invoice as it is stored now, not from when it was made. Today
    // stands in if the invoice is not found.
    const Date1904 invoiceDate = invoice ? RawField32(*invoice, T::TransDate) : DateToday();
    for (std::uint32_t sequence : mBilled) {
      OwnedRecord item = FindBySequence(kJobSheetTable, std::int32_t(sequence));
      if (!item) continue;
      // Each item is read under lock before its fields change and unlocked only after it is
      // written. Items that no longer exist were skipped just above.
      item->ReadWithLock();
      SetField16(*item, JS::Status, kProcessed);
      SetField32(*item, JS::TimeProcessed, DateTimeNow());
      SetField32(*item, JS::DestTransSeq, std::uint32_t(mInvoice));
      // Ordinary items keep the date the work was entered for. Among the billed ones only the
      // "Carried forward" item falls in this range.
      if (carriedFirstSeq != 0 && sequence >= carriedFirstSeq && sequence <= carriedLastSeq)
        SetField32(*item, JS::Date, invoiceDate);
      item->Write();
      item->Selection()->UnlockCurrentRecord();
    }
    if (carriedLastSeq != 0) {
      // The "Brought forward" item stays pending, dated as the invoice it follows.
      if (OwnedRecord brought = FindBySequence(kJobSheetTable, std::int32_t(carriedLastSeq))) {
        // Its status and invoice link are left untouched, so the next selection of pending items
        // finds it.
        brought->ReadWithLock();
        SetField32(*brought, JS::Date, invoiceDate);
        brought->Write();
        brought->Selection()->UnlockCurrentRecord();
      }
    }
  }
  // Sent once the session transaction's block has closed, so listeners do not reload in the middle
  // of it.
  NotifyTablesChanged({kJobSheetTable, kTransactionTable});
  if (finalInvoice) {
    SetJobStatus(mJob, "CO", false);
    NotifyTablesChanged({kJobTable});
  }
  // Makes a second Complete or a late Undo do nothing. The billed sequences and the carried pair
  // stay readable until the next MakeInvoice.
  mInvoice = 0;
}

void CJobBilling::DeleteCarriedItems() {
  if (carriedFirstSeq == 0) return;
  // The last sequence is still 0 if writing the second item failed, and then the first alone is
  // removed.
  const std::uint32_t last = carriedLastSeq ? carriedLastSeq : carriedFirstSeq;
  for (std::uint32_t sequence = carriedFirstSeq; sequence <= last; ++sequence) {
    OwnedRecord item = FindBySequence(kJobSheetTable, std::int32_t(sequence));
    // An item that is gone, already processed or belongs to another job is left as it is.
    if (item && RawField16(*item, JS::Status) == kPending && FieldText(*item, JS::Job) == mJob)
      item->Selection()->DeleteSelection();
  }
}

void CJobBilling::Undo() {
  if (mInvoice == 0) return;
  {
    StSessionTransaction completing(kTransCompleteJobBilling);
    if (!mReference.empty()) ReleaseReferenceNumber(kTransDI, mReference);
    DeleteTransactionAndLines(mInvoice);
    // Needs the carried sequences, so it runs before they are reset below.
    DeleteCarriedItems();
  }
  NotifyTablesChanged({kTransactionTable, kJobSheetTable});
  mInvoice = 0;
  mBilled.clear();
  carriedFirstSeq = carriedLastSeq = 0;
}
