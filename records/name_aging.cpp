// AgeDebtors: the roll of every customer's debtor aging one cycle on (current -> 30 ->
// 60 -> 90 and over), with posted sales invoices dated after an end date carried into the
// new cycle as current. Every invoice that will be carried is loaded with its lock before
// any name is rolled, so a refused lock ends the roll with nothing changed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "foundation/version.h"
#include "platform/progress.h"
#include "records/field_numbers.h"
#include "records/log_record.h"
#include "records/name.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::int16_t kAgingProgressMessage = 25;  // "Aging Debtors…"
constexpr std::int32_t kAgeDebtorsOperation = 112;
constexpr const char* kServerAgingVersion = "8.1.4b35";
constexpr double kServerAgingRoundTrip = 5;
// A name's carried amount below this stays in its buckets.
constexpr double kSettleThreshold = 0.005;

// Holds the write lock of the invoice selection until released or the scope ends.
class StSelectionWriteLock {
 public:
  explicit StSelectionWriteLock(CSelection* selection) : mSelection(selection) {}
  ~StSelectionWriteLock() { Release(); }
  StSelectionWriteLock(const StSelectionWriteLock&) = delete;
  StSelectionWriteLock& operator=(const StSelectionWriteLock&) = delete;
  void Release() {
    if (mSelection) mSelection->UnlockSelection();
    mSelection = nullptr;
  }

 private:
  CSelection* mSelection;
};

// Keeps the progress window open for the scope.
struct StProgress {
  StProgress(std::int16_t message, std::int32_t maximum) { StartProgress(message, maximum, 0); }
  ~StProgress() { EndProgress(); }
  StProgress(const StProgress&) = delete;
  StProgress& operator=(const StProgress&) = delete;
};

// Puts AgingCycle back unless the roll completed: an exception after the cycle was counted
// up must not leave memory ahead of the records.
class StAgingCycle {
 public:
  explicit StAgingCycle(std::int16_t old) : mOld(old) {}
  ~StAgingCycle() {
    if (!mCommitted) NameServices().SetAgingCycle(mOld);
  }
  StAgingCycle(const StAgingCycle&) = delete;
  StAgingCycle& operator=(const StAgingCycle&) = delete;
  void Commit() { mCommitted = true; }

 private:
  std::int16_t mOld;
  bool mCommitted = false;
};

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  Str255 left = {0}, right = {0};
  CToPStr(a.c_str(), left);
  CToPStr(b.c_str(), right);
  return PStrCompare(left, right) == 0;
}

// Posted sales invoices ("DII", status "P"). Those dated after the end date are picked
// out when the records are read (see OpenInvoices).
bool SelectPostedInvoices(CSelection& invoices) {
  const auto type = StoredTextValue(kTransactionTable, TransactionFields::Type, "DII");
  const auto status = StoredTextValue(kTransactionTable, TransactionFields::Status, "P");
  return invoices.Search(kSearchNew, TransactionFields::Type, kRelationEqual, std::intptr_t(type.data())) == noErr &&
         invoices.Search(kSearchNarrow, TransactionFields::Status, kRelationEqual, std::intptr_t(status.data())) ==
             noErr;
}

std::uint32_t RawLong(CRecord& record, std::int16_t field) {
  unsigned char bytes[256] = {0};
  record.GetRawField(field, bytes);
  return ReadLittle32(bytes);
}

std::int16_t RawShort(CRecord& record, std::int16_t field) {
  unsigned char bytes[256] = {0};
  record.GetRawField(field, bytes);
  return std::int16_t(ReadLittle16(bytes));
}

// One invoice of the end-date walk.
struct OpenInvoice {
  std::int32_t position;  // in the invoice selection
  std::string nameCode;
  std::int16_t aging;
};

// The selected invoices dated after endDate, sorted on NameCode (ASCII case ignored) and
// then selection order.
std::vector<OpenInvoice> OpenInvoices(CSelection& invoices, CRecord& transaction, Date1904 endDate) {
  std::vector<OpenInvoice> open;
  for (std::int32_t i = 0; i < invoices.Count(); ++i) {
    if (!transaction.LoadAt(i)) continue;
    if (RawLong(transaction, TransactionFields::TransDate) <= endDate) continue;
    Str255 code = {0};
    transaction.GetFieldText(TransactionFields::NameCode, code);
    open.push_back({i, PStrToString(code), RawShort(transaction, TransactionFields::Aging)});
  }
  std::stable_sort(open.begin(), open.end(), [](const OpenInvoice& a, const OpenInvoice& b) {
    Str255 left = {0}, right = {0};
    CToPStr(a.nameCode.c_str(), left);
    CToPStr(b.nameCode.c_str(), right);
    return PStrCompare(left, right) < 0;
  });
  return open;
}

// The server does the whole roll when the document is on a server that can and the
// connection is slow. Whether it answered with the roll done is in *ok.
bool AgedOnServer(Date1904 endDate, bool& ok) {
  MNameServices& services = NameServices();
  double roundTrip = 0;
  if (!services.IsServerDocument() || CompareVersions(services.ServerVersion(), kServerAgingVersion) < 0 ||
      !services.AverageRoundTrip(roundTrip) || roundTrip <= kServerAgingRoundTrip) {
    return false;
  }
  char date[32];
  std::snprintf(date, sizeof date, "%lld", static_cast<long long>(endDate));
  std::map<std::string, std::string> reply;
  ok = services.DoServerRequest(kAgeDebtorsOperation, {{"enddate", date}}, reply) &&
       std::strtol(reply["ok"].c_str(), nullptr, 10) != 0;
  return true;
}

// Rolls the loaded, locked name one cycle on and writes its maintained fields.
void RollName(CName& name) {
  name.SetD90Plus(name.GetNumber(NameFields::D90Plus) + name.GetNumber(NameFields::D60Plus));
  name.SetD60Plus(name.GetNumber(NameFields::D30Plus));
  name.SetD30Plus(name.GetNumber(NameFields::DCurrent));
  name.SetDCurrent(0);
  name.Unlock();
}

// Moves amount of a name's 30+ bucket back to current (its invoices were carried).
void SettleName(CName& name, const std::string& code, double amount) {
  if (std::fabs(amount) <= kSettleThreshold) return;
  const auto stored = StoredTextValue(kNameTable, NameFields::Code, code);
  CSelection* names = name.Selection();
  if (names->Search(kSearchNew, NameFields::Code, kRelationEqual, std::intptr_t(stored.data())) != noErr ||
      names->Count() == 0) {
    LogMessage("[ERROR] AgeDebtors: no name %s for its carried invoices", code.c_str());
    return;
  }
  StLockedRecord lock(name);
  name.SetD30Plus(name.GetNumber(NameFields::D30Plus) - amount);
  name.SetDCurrent(amount);
  name.Unlock();
}

// The "aged" log entry: the cycle before the roll and the end date, if any.
void WriteAgedEntry(std::int16_t old, ConstStr255Param date) {
  Str255 cycle = {0};
  CToPStr(std::to_string(old).c_str(), cycle);
  CLog* log = NameServices().DocumentLog();
  std::unique_ptr<CLog> own;
  if (!log) log = (own = std::make_unique<CLog>()).get();
  if (log->AddEntry(CLog::kAged, cycle, nullptr, date) != noErr) {
    LogMessage("[ERROR] AgeDebtors: the log entry could not be written");
  }
}

// Steps of the local roll, inside the aging transaction: lock the invoices to carry, roll
// the names, log, count the cycle up, carry the invoices and settle their names.
void RollLocally(CSelection& names, CRecord& transaction, const std::vector<OpenInvoice>& open, Date1904 endDate,
                 StSelectionWriteLock& writeLock) {
  MNameServices& services = NameServices();
  StSessionTransaction dbTransaction(kTransAgeDebtors);
  services.RefreshSharedVariables("aging");
  StProgress progress(kAgingProgressMessage, names.Count() + std::int32_t(open.size()));
  const std::int16_t old = services.AgingCycle();

  // Every invoice to carry is locked before anything changes: a refusal throws here.
  for (const OpenInvoice& invoice : open) {
    if (invoice.aging != old) continue;
    if (!transaction.LoadAt(invoice.position)) BV_FAIL("AgeDebtors: invoice vanished");
    transaction.ReadWithLock();
  }

  CName* owned = new CName;
  StObjectDisposer disposer(&owned);
  CName& name = *owned;
  name.AttachSelection(&names);
  for (std::int32_t i = 0; i < names.Count(); ++i) {
    if (!names.LoadRecordAt(i, name.RecordData())) continue;
    StLockedRecord lock(name);
    RollName(name);
    StepProgress();
  }

  Str255 date = {0};
  if (endDate != 0) StartNumFormatter().FormatDate(kDateStyleDigits, endDate, date);
  WriteAgedEntry(old, endDate != 0 ? date : nullptr);
  StAgingCycle cycleGuard(old);
  const std::int16_t cycle = std::int16_t(old + 1);
  services.SetAgingCycle(cycle);

  std::string current;
  double sum = 0;
  bool first = true;
  for (const OpenInvoice& invoice : open) {
    if (first || !EqualsIgnoringCase(invoice.nameCode, current)) {
      if (!first) SettleName(name, current, sum);
      first = false;
      current = invoice.nameCode;
      sum = 0;
    }
    if (invoice.aging == old) {
      if (!transaction.LoadAt(invoice.position)) BV_FAIL("AgeDebtors: invoice vanished");
      sum += transaction.GetNumber(TransactionFields::Gross) - transaction.GetNumber(TransactionFields::AmtPaid);
      unsigned char aging[2];
      WriteLittle16(aging, std::uint16_t(cycle));
      transaction.SetField(TransactionFields::Aging, aging);
      if (transaction.Write() != noErr) BV_FAIL("AgeDebtors: invoice could not be written");
    }
    StepProgress();
  }
  if (!first) SettleName(name, current, sum);

  writeLock.Release();
  services.StoreSharedVariables("aging");
  cycleGuard.Commit();
}

}  // namespace

bool AgeDebtors(Date1904 endDate) {
  MNameServices& services = NameServices();
  CSelection* invoices = services.MakeSelection(kTransactionTable);
  StObjectDisposer invoicesDisposer(&invoices);
  if (endDate != 0 && (!SelectPostedInvoices(*invoices) || !invoices->LockSelection())) return false;
  StSelectionWriteLock writeLock(endDate != 0 ? invoices : nullptr);

  bool serverOk = false;
  if (AgedOnServer(endDate, serverOk)) return serverOk;

  CSelection* names = services.MakeSelection(kNameTable);
  StObjectDisposer namesDisposer(&names);
  names->Search(kSearchNew, NameFields::CustomerType, kRelationEqual, 2);
  CRecord* transaction = NewRecordForTable(kTransactionTable);
  StObjectDisposer transactionDisposer(&transaction);
  transaction->AttachSelection(invoices);
  std::vector<OpenInvoice> open;
  if (endDate != 0) open = OpenInvoices(*invoices, *transaction, endDate);

  RollLocally(*names, *transaction, open, endDate, writeLock);
  services.NotifyTablesChanged(1001, kNameTable, -1);
  return true;
}
