/*
 * Checks aging, contacts, field rules, address blocks, deletion and card privacy of name records
 * in a test database, with one fake standing for document, user and server. The fixture installs
 * that fake and starts at aging cycle 7, the number from which expected buckets and invoice agings
 * are counted. The AgeDebtors tests write names and invoices, run the roll, then read the results
 * back through fresh record objects, so they compare what is stored and not what is left in
 * memory. The roll asks the fake for its invoice selection, which lets a test slip in one that
 * refuses locks or writes.
 */
#include "records/name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "records/field_numbers.h"
#include "records/log_record.h"
#include "records/person.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"

namespace {

using namespace record_test;

// 31 March 2024 as Date1904 seconds.
constexpr Date1904 kEndDate = 3794688000u;
// One day in seconds. AgeDebtors skips invoices dated at or before the end date, so kEndDate
// itself is not carried, while kEndDate + kDay is.
constexpr Date1904 kDay = 86400;

// The document, user and server as a test sets them.
class FakeNameServices : public MNameServices {
 public:
  std::int16_t DefaultCustomerType() override { return customerType; }
  std::int16_t DefaultSupplierType() override { return supplierType; }
  std::int16_t DefaultDebtorTerms() override { return 30; }
  std::string RoleList() override { return "Accounts;Sales;Delivery"; }
  bool MayDeleteNames() override { return mayDelete; }
  std::string SuggestCodeForName(const std::string& text) override { return text + "1"; }
  void NotifyTablesChanged(std::int32_t a, std::int32_t table, std::int32_t c) override {
    notified.push_back({a, table, c});
  }
  bool IsServerDocument() override { return server; }
  std::string ServerVersion() override { return serverVersion; }
  // Returning false means there are no statistics; AgeDebtors then rolls locally, whatever number
  // was put in roundTrip.
  bool AverageRoundTrip(double& roundTrip) override {
    roundTrip = averageRoundTrip;
    return hasTraffic;
  }
  // The request is recorded and the reply filled in even when the call is set to fail, so a test
  // can pair a failure with a reply that says ok.
  bool DoServerRequest(std::int32_t operation, const std::map<std::string, std::string>& parameters,
                       std::map<std::string, std::string>& reply) override {
    requests.push_back({operation, parameters});
    reply = serverReply;
    return requestSucceeds;
  }
  CLog* DocumentLog() override { return log.get(); }
  // Swaps the invoice selection alone; names and other tables come from the base class. AgeDebtors
  // hands the result to a disposer, so the hook must make a new object on each call.
  CSelection* MakeSelection(std::int16_t table) override {
    if (table == kTransactionTable && makeInvoiceSelection) return makeInvoiceSelection();
    return MNameServices::MakeSelection(table);
  }

  std::int16_t customerType = 0, supplierType = 0;
  bool mayDelete = true;
  std::vector<std::vector<std::int32_t>> notified;
  bool server = false, hasTraffic = true, requestSucceeds = true;
  // The lowest version AgeDebtors accepts for a server roll. With the round trip of 6 below, just
  // over the limit of 5, setting server to true is enough to send the request.
  std::string serverVersion = "8.1.4b35";
  double averageRoundTrip = 6;
  std::map<std::string, std::string> serverReply;
  std::vector<std::pair<std::int32_t, std::map<std::string, std::string>>> requests;
  std::function<CSelection*()> makeInvoiceSelection;
  std::unique_ptr<CLog> log;  // made once the document's record files are installed
};

// Refuses the lock of the k-th record loaded for editing (from 1), or the whole selection.
class LockRefusingSelection : public CFilesystemSelection {
 public:
  // The lock counter is raised before it is compared, so refuseAt 0 refuses no record.
  LockRefusingSelection(CLFile* file, int refuseAt, bool refuseSelection)
      : CFilesystemSelection(file), mRefuseAt(refuseAt), mRefuseSelection(refuseSelection) {}
  bool LoadRecordWithLock(void* data) override {
    if (++mLocks == mRefuseAt) return false;
    return CFilesystemSelection::LoadRecordWithLock(data);
  }
  // Answers without asking the base class, so even a granted lock is only a yes to the caller.
  bool LockSelection() override { return !mRefuseSelection; }
  OSErr WriteRecord(const void* data) override {
    return failWrites ? OSErr(-34) : CFilesystemSelection::WriteRecord(data);
  }
  // Set after construction by the one test that needs the locks to succeed and the later write to
  // fail.
  bool failWrites = false;

 private:
  int mRefuseAt;
  bool mRefuseSelection;
  // Counts over the life of the selection and is not reset, so a test that wants to count from 1
  // again needs a new selection.
  int mLocks = 0;
};

// Oldest first, as the initializers rely on it: {10, 20, 50, 100} is 10 at 90 and over and 100
// current.
struct Buckets {
  double d90, d60, d30, current;
};

class NameTest : public RecordDatabaseTest {
 protected:
  NameTest() : RecordDatabaseTest(&CurrentSchema()) {}

  // The base class must run first, since the log writer needs the record files it installs. The
  // cycle is set after SetNameServices and makes an invoice with aging 7 a current one.
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    services.log = std::make_unique<CLog>();
    SetNameServices(&services);
    services.SetAgingCycle(7);
  }
  // The log writer goes before the base class takes the record files down. The shared record,
  // headless flag and message callback are globals, so they are reset here to keep one test from
  // affecting the next.
  void TearDown() override {
    SetNameServices(nullptr);
    services.log.reset();
    SetSharedNameRecord(nullptr);
    HeadlessFlag = false;
    MessageCallback = nullptr;
    RecordDatabaseTest::TearDown();
  }

  // Goes in as text through Stash, unlike SetShort, which stores the two little-endian bytes of a
  // number directly.
  static void Set(CRecord& record, std::int16_t field, const std::string& text) {
    Str255 value = {0};
    CToPStr(text.c_str(), value);
    record.Stash(field, value);
  }
  static std::string Text(CRecord& record, std::int16_t field) {
    Str255 text = {0};
    record.GetFieldText(field, text);
    return PStrToString(text);
  }
  static void SetShort(CRecord& record, std::int16_t field, std::int16_t value) {
    unsigned char bytes[2];
    WriteLittle16(bytes, std::uint16_t(value));
    record.SetField(field, bytes);
  }
  // GetRawField is given no buffer size, so the buffer is far larger than the two bytes read from
  // it.
  static std::int16_t Short(CRecord& record, std::int16_t field) {
    unsigned char bytes[256] = {0};
    record.GetRawField(field, bytes);
    return std::int16_t(ReadLittle16(bytes));
  }

  // Customer type 2 is the value AgeDebtors searches for, so names made with the default are
  // rolled. The record gets a selection of its own and is marked as its owner. Nothing is stored
  // until Write.
  Owned<CName> NewName(const std::string& code, std::int16_t customerType = 2) {
    Owned<CName> name(static_cast<CName*>(NewRecordForTable(kNameTable)));
    name->AttachSelection(NewSelection(kNameTable));
    name->ownsSelection = 1;
    Set(*name, NameFields::Code, code);
    SetShort(*name, NameFields::CustomerType, customerType);
    return name;
  }

  // The assertion ends only this helper when the write fails; the calling test runs on.
  void AddName(const std::string& code, Buckets buckets, std::int16_t customerType = 2) {
    Owned<CName> name = NewName(code, customerType);
    name->SetD90Plus(buckets.d90);
    name->SetD60Plus(buckets.d60);
    name->SetD30Plus(buckets.d30);
    name->SetDCurrent(buckets.current);
    ASSERT_EQ(name->Write(), noErr);
  }

  // The stored name of that code, loaded.
  Owned<CName> StoredName(const std::string& code) {
    Owned<CName> name(static_cast<CName*>(NewRecordForTable(kNameTable)));
    name->AttachSelection(NewSelection(kNameTable));
    name->ownsSelection = 1;
    // The search compares with the stored form of the code, so the text is first converted by the
    // field's own rules into a zeroed 12-byte buffer.
    std::vector<unsigned char> stored(12, 0);
    Str255 text = {0};
    CToPStr(code.c_str(), text);
    CopyFieldValue(name->Field(NameFields::Code), text, stored.data(), 12);
    EXPECT_EQ(name->Selection()->Search(kSearchNew, NameFields::Code, kRelationEqual, std::intptr_t(stored.data())),
              noErr);
    EXPECT_TRUE(name->LoadAt(0)) << code;
    return name;
  }

  // Also checks on each read that the stored balance equals the sum of the four buckets, so tests
  // that compare buckets cover the total too.
  Buckets StoredBuckets(const std::string& code) {
    Owned<CName> name = StoredName(code);
    EXPECT_DOUBLE_EQ(name->GetNumber(NameFields::DBalance),
                     name->GetNumber(NameFields::D90Plus) + name->GetNumber(NameFields::D60Plus) +
                         name->GetNumber(NameFields::D30Plus) + name->GetNumber(NameFields::DCurrent));
    return {name->GetNumber(NameFields::D90Plus), name->GetNumber(NameFields::D60Plus),
            name->GetNumber(NameFields::D30Plus), name->GetNumber(NameFields::DCurrent)};
  }

  // A transaction; its Slot.
  std::uint32_t AddInvoice(const std::string& nameCode, Date1904 date, std::int16_t aging, double gross,
                           double paid = 0, const std::string& status = "P", const std::string& type = "DII") {
    Owned<CRecord> invoice = Attached(NewRecordForTable, kTransactionTable);
    Set(*invoice, TransactionFields::Type, type);
    Set(*invoice, TransactionFields::Status, status);
    Set(*invoice, TransactionFields::NameCode, nameCode);
    // One buffer serves three fields in turn: the date takes its first four bytes, then each money
    // value overwrites it before being stored.
    unsigned char bytes[8] = {0};
    WriteLittle32(bytes, date);
    invoice->SetField(TransactionFields::TransDate, bytes);
    SetShort(*invoice, TransactionFields::Aging, aging);
    Money48 money;
    EXPECT_TRUE(DoubleToMoney(gross, money));
    StoreMoneyValue(bytes, money);
    invoice->SetField(TransactionFields::Gross, bytes);
    EXPECT_TRUE(DoubleToMoney(paid, money));
    StoreMoneyValue(bytes, money);
    invoice->SetField(TransactionFields::AmtPaid, bytes);
    EXPECT_EQ(invoice->Write(), noErr);
    // The slot lets StoredAging find this very invoice later, even when several share a name code
    // and date.
    return invoice->Selection()->CurrentSlot();
  }

  // Loads the invoice by slot through a new record, so the result does not depend on the selection
  // that AgeDebtors worked with.
  std::int16_t StoredAging(std::uint32_t slot) {
    Owned<CRecord> invoice = Attached(NewRecordForTable, kTransactionTable);
    EXPECT_TRUE(SelectSlot(*invoice, slot));
    EXPECT_TRUE(invoice->LoadAt(0));
    return Short(*invoice, TransactionFields::Aging);
  }

  // The entry the document's log writer wrote last, as "kind|Info1|Info2|Info3"; "" when
  // it wrote none.
  std::string LastLogRow() {
    // The writer's selection only tells which slot was written; the row is then read through a
    // separate record. The first part of the text is 1 for an aged entry and 0 for any other kind.
    CSelection* written = services.log->Record()->Selection();
    if (written->Count() == 0) return "";
    const std::uint32_t slot = written->CurrentSlot();
    Owned<CRecord> row = Attached(NewRecordForTable, kLogTable);
    EXPECT_TRUE(SelectSlot(*row, slot));
    EXPECT_TRUE(row->LoadAt(0));
    unsigned char kind[256] = {0};
    row->GetRawField(LogFields::Description, kind);
    return std::to_string(ReadLittle32(kind) == CLog::kAged) + "|" + Text(*row, LogFields::Info1) + "|" +
           Text(*row, LogFields::Info2) + "|" + Text(*row, LogFields::Info3);
  }

  FakeNameServices services;
};

void ExpectBuckets(const Buckets& actual, const Buckets& expected) {
  EXPECT_DOUBLE_EQ(actual.d90, expected.d90);
  EXPECT_DOUBLE_EQ(actual.d60, expected.d60);
  EXPECT_DOUBLE_EQ(actual.d30, expected.d30);
  EXPECT_DOUBLE_EQ(actual.current, expected.current);
}

// ---- Aging arithmetic ----

TEST_F(NameTest, AgingBalancesGoToTheBucketOfTheirAgeAndKeepTheBalanceTheirSum) {
  struct Case {
    // The amount's cycle is 7 minus the offset: offset 1 gives cycle 6, one behind, which belongs
    // in the 30 bucket.
    int cycleOffset;  // cycle = AgingCycle - offset
    double amount;
    Buckets expected;
    std::int16_t customerType;
  };
  // Offset 3 or more ends in 90 and over, and so does -1, a cycle ahead of the document's. An
  // amount of 0.00001 leaves the buckets at zero and the customer type at 0, while a real amount
  // turns the type to 2.
  const Case cases[] = {
      {0, 10.00, {0, 0, 0, 10}, 2},      {1, 10.00, {0, 0, 10, 0}, 2},  {2, 10.00, {0, 10, 0, 0}, 2},
      {3, 10.00, {10, 0, 0, 0}, 2},      {-1, 10.00, {10, 0, 0, 0}, 2}, {40, -2.5, {-2.5, 0, 0, 0}, 2},
      {0, 0.00001, {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cycleOffset);
    Owned<CName> name = NewName("ANN", 0);
    name->AddToAgingBalance(c.amount, std::int16_t(7 - c.cycleOffset));
    ExpectBuckets({name->GetNumber(NameFields::D90Plus), name->GetNumber(NameFields::D60Plus),
                   name->GetNumber(NameFields::D30Plus), name->GetNumber(NameFields::DCurrent)},
                  c.expected);
    EXPECT_DOUBLE_EQ(name->GetNumber(NameFields::DBalance),
                     c.expected.d90 + c.expected.d60 + c.expected.d30 + c.expected.current);
    EXPECT_EQ(Short(*name, NameFields::CustomerType), c.customerType);
  }

  // The same rule on the creditor side: the tiny amount does not make the name a supplier, while
  // 12.34 and 0.66 add up to 13.00 and set the type to 2.
  Owned<CName> supplier = NewName("SUP", 0);
  supplier->AddToCreditorBalance(0.00001);
  EXPECT_EQ(Short(*supplier, NameFields::SupplierType), 0);
  supplier->AddToCreditorBalance(12.34);
  supplier->AddToCreditorBalance(0.66);
  EXPECT_DOUBLE_EQ(supplier->GetNumber(NameFields::CCurrent), 13.00);
  EXPECT_EQ(Short(*supplier, NameFields::SupplierType), 2);

  // An amount beyond money's range leaves the bucket as it was.
  supplier->SetDCurrent(5);
  supplier->SetDCurrent(1e300);
  EXPECT_DOUBLE_EQ(supplier->GetNumber(NameFields::DCurrent), 5);
}

// ---- AgeDebtors ----

TEST_F(NameTest, AgeDebtorsRollsEveryCustomerOneCycleAndLogsIt) {
  AddName("ANN", {10, 20, 50, 100});
  AddName("BOB", {0, 0, 0, 42.5});
  AddName("SUP", {1, 2, 3, 4}, 1);  // not a customer with balances: left alone

  ASSERT_TRUE(AgeDebtors(0));

  const Buckets ann = StoredBuckets("ANN");
  // 90 and over becomes 10 + 20 = 30, 60 takes the old 50, 30 takes the old 100 and current is
  // emptied. The total stays 180, since a roll only moves money between buckets.
  ExpectBuckets(ann, {30, 50, 100, 0});
  EXPECT_DOUBLE_EQ(StoredName("ANN")->GetNumber(NameFields::DBalance), 180);
  ExpectBuckets(StoredBuckets("BOB"), {0, 0, 42.5, 0});
  ExpectBuckets(StoredBuckets("SUP"), {1, 2, 3, 4});
  EXPECT_EQ(services.AgingCycle(), 8);
  // An aged entry holding 7, the cycle before the roll, and no date because the end date was 0.
  EXPECT_EQ(LastLogRow(), "1|7||");
  EXPECT_EQ(services.notified, (std::vector<std::vector<std::int32_t>>{{1001, kNameTable, -1}}));
  // Depth 0 and no progress window show that the transaction and the progress display were both
  // closed when the roll returned.
  EXPECT_EQ(gSession->depth, 0);
  EXPECT_EQ(gProgress, nullptr);
}

TEST_F(NameTest, AgeDebtorsWithAnEndDateKeepsLaterPostedInvoicesCurrent) {
  AddName("ANN", {0, 0, 0, 400});
  AddName("BOB", {0, 0, 0, 0.004});
  // Dated before the end, so it is left out of the list to carry: it keeps aging 7 and its money
  // stays in the 30 bucket with the rest of the name's.
  const std::uint32_t early = AddInvoice("ANN", kEndDate - kDay, 7, 100);
  const std::uint32_t late = AddInvoice("ann", kEndDate + kDay, 7, 200, 50);   // carried: 150
  const std::uint32_t older = AddInvoice("ANN", kEndDate + kDay, 6, 80);       // an older cycle
  const std::uint32_t unposted = AddInvoice("ANN", kEndDate + kDay, 7, 70, 0, "U");
  const std::uint32_t credit = AddInvoice("ANN", kEndDate + kDay, 7, 30, 0, "P", "CIN");
  const std::uint32_t tiny = AddInvoice("BOB", kEndDate + kDay, 7, 0.004);  // below a half cent

  ASSERT_TRUE(AgeDebtors(kEndDate));

  // The roll moves 400 from current to 30, then the late invoice's 200 - 50 = 150 is moved back,
  // leaving 250 and 150. Its code is stored as "ann", so this also needs the lookup of the name to
  // ignore case.
  ExpectBuckets(StoredBuckets("ANN"), {0, 0, 250, 150});
  ExpectBuckets(StoredBuckets("BOB"), {0, 0, 0, 0});
  EXPECT_EQ(StoredAging(early), 7);
  EXPECT_EQ(StoredAging(late), 8);
  EXPECT_EQ(StoredAging(older), 6);
  EXPECT_EQ(StoredAging(unposted), 7);
  EXPECT_EQ(StoredAging(credit), 7);
  // The invoice is moved to cycle 8 before its name is settled, so its aging changes even though
  // the sum is too small to move any money.
  EXPECT_EQ(StoredAging(tiny), 8);
  // The end date is logged as plain digits in the third info field.
  EXPECT_EQ(LastLogRow(), "1|7||20240331");
  EXPECT_EQ(services.AgingCycle(), 8);
}

TEST_F(NameTest, ARefusedInvoiceLockLeavesEveryNameInvoiceAndTheCycleAsTheyWere) {
  AddName("ANN", {10, 20, 50, 100});
  AddName("BOB", {0, 0, 0, 300});
  const std::uint32_t first = AddInvoice("ANN", kEndDate + kDay, 7, 100);
  const std::uint32_t second = AddInvoice("BOB", kEndDate + kDay, 7, 300);

  // With 1 the first invoice is refused; with 2 the first is locked and the second refused. The
  // second round catches a roll that would change a name before all its locks are held. Both
  // rounds can share the same records because neither may change anything.
  for (int refuseAt : {1, 2}) {
    SCOPED_TRACE(refuseAt);
    // Makes a new selection for each call, so the lock count starts at zero in both rounds.
    services.makeInvoiceSelection = [&] {
      return new LockRefusingSelection(db.Table(kTransactionTable), refuseAt, false);
    };
    EXPECT_THROW(AgeDebtors(kEndDate), DieException);

    ExpectBuckets(StoredBuckets("ANN"), {10, 20, 50, 100});
    ExpectBuckets(StoredBuckets("BOB"), {0, 0, 0, 300});
    EXPECT_EQ(StoredAging(first), 7);
    EXPECT_EQ(StoredAging(second), 7);
    EXPECT_EQ(services.AgingCycle(), 7);
    EXPECT_EQ(LastLogRow(), "");
    EXPECT_EQ(gSession->depth, 0);
    EXPECT_EQ(gProgress, nullptr);
  }

  // A refused lock of the whole invoice selection answers false before anything starts.
  services.makeInvoiceSelection = [&] { return new LockRefusingSelection(db.Table(kTransactionTable), 0, true); };
  EXPECT_FALSE(AgeDebtors(kEndDate));
  ExpectBuckets(StoredBuckets("ANN"), {10, 20, 50, 100});
  EXPECT_EQ(services.AgingCycle(), 7);

  // Without an end date no invoice is locked, so the same selection does not matter.
  EXPECT_TRUE(AgeDebtors(0));
  // The first roll in this test that goes through, so the cycle is now 8 and the invoice added
  // below needs aging 8 to count as current.
  ExpectBuckets(StoredBuckets("ANN"), {30, 50, 100, 0});

  // A carried invoice that cannot be written is fatal (the journal drops the unfinished
  // roll); the cycle in memory is not left counted up.
  AddInvoice("ANN", kEndDate + kDay, 8, 10);
  // Refuses no lock, so the roll gets past the locking step and the names and fails only when it
  // writes the carried invoice.
  services.makeInvoiceSelection = [&] {
    auto* selection = new LockRefusingSelection(db.Table(kTransactionTable), 0, false);
    selection->failWrites = true;
    return selection;
  };
  EXPECT_THROW(AgeDebtors(kEndDate), FatalExit);
  // The cycle had been counted up to 9 when the write failed; the guard in the roll puts 8 back as
  // the exception passes.
  EXPECT_EQ(services.AgingCycle(), 8);
  EXPECT_EQ(gSession->depth, 0);
  EXPECT_EQ(gProgress, nullptr);
}

TEST_F(NameTest, ASlowServerAgesDebtorsItselfWithOperation112) {
  AddName("ANN", {0, 0, 0, 100});
  // The field sent says whether a request must go to the server, and result is what AgeDebtors
  // must return.
  struct Case {
    const char* name;
    std::string version;
    double roundTrip;
    bool traffic, succeeds;
    std::string ok;
    bool sent, result;
  };
  // A round trip of exactly 5 is not slow enough, and b34 is one step below the needed version, so
  // both roll locally. Once a request is sent its outcome is final: a refusal or a failed call
  // gives false, with no local roll afterwards.
  const Case cases[] = {
      {"ok", "8.1.4b35", 6, true, true, "1", true, true},
      {"refused", "9.0.0", 6, true, true, "0", true, false},
      {"request failed", "9.0.0", 6, true, false, "1", true, false},
      {"old server", "8.1.4b34", 6, true, true, "1", false, true},
      {"fast link", "9.0.0", 5, true, true, "1", false, true},
      {"no statistics", "9.0.0", 9, false, true, "1", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services.server = true;
    services.serverVersion = c.version;
    services.averageRoundTrip = c.roundTrip;
    services.hasTraffic = c.traffic;
    services.requestSucceeds = c.succeeds;
    services.serverReply = {{"ok", c.ok}};
    services.requests.clear();
    // Read anew for each case, because every local roll raises the cycle by one and the later
    // cases start from there.
    const std::int16_t cycle = services.AgingCycle();

    EXPECT_EQ(AgeDebtors(kEndDate), c.result);
    ASSERT_EQ(services.requests.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      EXPECT_EQ(services.requests[0].first, 112);
      // The end date travels as decimal seconds, not as a formatted date.
      EXPECT_EQ(services.requests[0].second, (std::map<std::string, std::string>{{"enddate", "3794688000"}}));
      EXPECT_EQ(services.AgingCycle(), cycle);  // nothing done locally
    } else {
      EXPECT_EQ(services.AgingCycle(), cycle + 1);
    }
  }
}

// ---- Contacts ----

class NameContactsTest : public NameTest {
 protected:
  // ANN: first contact Ann (Accounts), second contact Bo (Sales, no e-mail), and contact
  // persons Cy (Sales, order 2) and Di (Sales + Delivery, order 1).
  void SetUp() override {
    NameTest::SetUp();
    name = NewName("ANN");
    Set(*name, NameFields::Contact, "Ann");
    Set(*name, NameFields::eMail, "ann@example.com");
    Set(*name, NameFields::Position, "Owner");
    Set(*name, NameFields::Memo, "Mornings");
    // Roles are bits in the order of the fake's role list: Accounts 1, Sales 2, Delivery 4. Di's 6
    // below is therefore Sales and Delivery.
    SetShort(*name, NameFields::Role, 1);
    Set(*name, NameFields::Contact2, "Bo");
    SetShort(*name, NameFields::Role2, 2);
    // The name must be written before its sequence number is read, because the persons are linked
    // to it by that number.
    ASSERT_EQ(name->Write(), noErr);
    const std::uint32_t owner = name->Selection()->CurrentSequenceNumber();
    // Stored before Di although his order is higher, so a result in storage order would differ
    // from one sorted by Order.
    AddPerson(owner, 2, 2, "Cy", "cy@example.com");
    AddPerson(owner, 1, 6, "Di", "di@example.com");
    AddPerson(owner + 1, 0, 2, "Other", "other@example.com");  // another name's
  }

  void AddPerson(std::uint32_t owner, std::int16_t order, std::int16_t role, const std::string& contact,
                 const std::string& email) {
    Owned<CRecord> person = Attached(NewSubRecordForTable, kContactsTable);
    unsigned char link[4];
    WriteLittle32(link, owner);
    person->SetField(ContactsFields::ParentSeq, link);
    SetShort(*person, ContactsFields::Order, order);
    SetShort(*person, ContactsFields::Role, role);
    Set(*person, ContactsFields::Contact, contact);
    Set(*person, ContactsFields::Email, email);
    ASSERT_EQ(person->Write(), noErr);
  }

  // Returns the contact's name from the image even on a miss, where a zeroed image gives an empty
  // text; pass found to tell a miss from a contact without a name.
  std::string Picked(std::uint32_t mask, bool* found = nullptr) {
    ContactImage image;
    const bool any = name->GetContactForMask(mask, image);
    if (found) *found = any;
    return ContactImageText(image, ContactsFields::Contact);
  }

  Owned<CName> name;
};

TEST_F(NameContactsTest, RolesAreNamedByTheDocumentsRoleList) {
  // The two fixed contacts have bits of their own above the role bits. Names match in any letter
  // case, and an unknown or empty name gives 0.
  const std::map<std::string, std::uint32_t> cases = {
      {"Contact1", 0x10000}, {"contact2", 0x20000}, {"Delivery", 4},
      {"SALES", 2},          {"Nobody", 0},         {"", 0},
  };
  for (const auto& [role, mask] : cases) EXPECT_EQ(RoleMaskForName(role), mask) << role;

  Owned<CRecord> person = Attached(NewSubRecordForTable, kContactsTable);
  SetShort(*person, ContactsFields::Role, 6);
  EXPECT_EQ(Text(*person, ContactsFields::Role), "Sales, Delivery");
  Set(*person, ContactsFields::Contact, "Cy");
  EXPECT_EQ(Text(*person, ContactsFields::Contact), "Cy");
}

TEST_F(NameContactsTest, AContactIsPickedByMaskFromTheNameThenItsPersonsByOrder) {
  bool found = false;
  // Mask 0 asks for no particular role and gives the first contact.
  EXPECT_EQ(Picked(0), "Ann");
  EXPECT_EQ(Picked(kFirstContactMask), "Ann");
  EXPECT_EQ(Picked(kSecondContactMask), "Bo");
  EXPECT_EQ(Picked(2), "Bo");   // the second contact comes before the persons
  EXPECT_EQ(Picked(4), "Di");
  // Bit 8 would be a fourth role, but the list has three and no contact carries it.
  EXPECT_EQ(Picked(8, &found), "");
  EXPECT_FALSE(found);

  ContactImage image;
  ASSERT_TRUE(name->GetContactForMask(0, image));
  EXPECT_EQ(ContactImageRole(image), 1);
  EXPECT_EQ(ContactImageText(image, ContactsFields::Position), "Owner");
  image.assign(image.size(), 0xAB);  // a caller's buffer with old content is zeroed on a miss
  EXPECT_FALSE(name->GetContactForMask(8, image));
  for (unsigned char byte : image) ASSERT_EQ(byte, 0);
}

TEST_F(NameContactsTest, ContactTextsListEveryMatchingContactInOrder) {
  // Each contact is one line of eight tab-separated columns; empty columns keep their tabs, so
  // Bo's line has as many as Ann's.
  EXPECT_EQ(name->ContactLines(1), "Ann\tOwner\t\tann@example.com\t\t\t\tMornings\n");
  EXPECT_EQ(name->ContactLines(kSecondContactMask), "Bo\t\t\t\t\t\t\t\n");

  // Bo has no address; persons by Order.
  EXPECT_EQ(name->ContactEmails(kFirstContactMask | 2),
            "Ann <ann@example.com>, Di <di@example.com>, Cy <cy@example.com>");
  EXPECT_EQ(name->ContactEmails(8), "");

  // Addresses in the list are separated by commas, so a contact name that contains one is dropped
  // and the bare address is given.
  Set(*name, NameFields::Contact, "Smith, Ann");
  EXPECT_EQ(name->ContactEmails(1), "ann@example.com");
  Set(*name, NameFields::Contact, "");
  EXPECT_EQ(name->ContactEmails(1), "ann@example.com");
  Set(*name, NameFields::Contact, "Ann");
  // A field that already holds two addresses is passed on as it is, since one name in front could
  // not belong to both.
  Set(*name, NameFields::eMail, "a@example.com,b@example.com");
  EXPECT_EQ(name->ContactEmails(1), "a@example.com,b@example.com");
  // In headless mode the address comes without the contact's name. TearDown switches the flag off
  // again.
  HeadlessFlag = true;
  EXPECT_EQ(name->ContactEmails(4), "di@example.com");
}

// ---- Fields, defaults and deletion ----

TEST_F(NameTest, FieldTextsAreCheckedAndNewNamesTakeTheDocumentsDefaults) {
  Owned<CName> name = NewName("ANN");
  // Payment methods run from 0 to 9, and 9.4 passes where 9.6 does not. Pricing takes one capital
  // letter, with F accepted and G refused. Colour takes numbers up to 7, an empty text or None.
  const struct {
    std::int16_t field;
    const char* text;
    bool accepted;
  } cases[] = {
      {NameFields::PaymentMethod, "9", true},   {NameFields::PaymentMethod, "0", true},
      {NameFields::PaymentMethod, "10", false}, {NameFields::PaymentMethod, "-1", false},
      {NameFields::PaymentMethod, "x", true},   {NameFields::ReceiptMethod, "9.4", true},
      {NameFields::ReceiptMethod, "9.6", false}, {NameFields::ProductPricing, "F", true},
      {NameFields::ProductPricing, "f", false}, {NameFields::ProductPricing, "G", false},
      {NameFields::ProductPricing, "AB", false}, {NameFields::Colour, "", true},
      {NameFields::Colour, "None", true},       {NameFields::Colour, "7", true},
      {NameFields::Colour, "8", false},         {NameFields::Name, "Anything", false},
  };
  for (const auto& c : cases) {
    Str255 text = {0};
    CToPStr(c.text, text);
    EXPECT_EQ(name->AcceptsFieldText(c.field, text), c.accepted) << c.field << " " << c.text;
  }
  // The Name field, refused in the table above, is accepted once this mode is on.
  SetSupportDebugMode(true);
  EXPECT_TRUE(name->AcceptsFieldText(NameFields::Name, PStrConstant("pAnything")));

  services.customerType = 2;
  services.supplierType = 5;  // out of range: 0
  // Clear is what fills in the defaults, so the fake's types have to be set before it.
  name->Clear();
  EXPECT_EQ(Short(*name, NameFields::CustomerType), 2);
  EXPECT_EQ(Short(*name, NameFields::SupplierType), 0);
  EXPECT_EQ(Short(*name, NameFields::DebtorTerms), 30);
  EXPECT_EQ(Short(*name, NameFields::CreditorTerms), -20);
  EXPECT_EQ(Short(*name, NameFields::Kind), 1);
  EXPECT_EQ(Text(*name, NameFields::ProductPricing), "A");

  Set(*name, NameFields::ProductPricing, "C");
  // Emptying the pricing field does not leave it blank: it falls back to A.
  Set(*name, NameFields::ProductPricing, "");
  EXPECT_EQ(Text(*name, NameFields::ProductPricing), "A");
  // A stored colour beyond the range is brought back into it when read: 13 becomes 13 - 8 = 5.
  SetShort(*name, NameFields::Colour, 13);
  EXPECT_EQ(name->GetColour(), 5);

  // The setters below take no record and work on the shared one, so it must be set first.
  SetSharedNameRecord(name.get());
  Str255 text = {0};
  CToPStr(std::string(200, 'e').c_str(), text);
  SetNameEmail(text);
  SetNameEmail2(text);
  SetNameContact2(text);
  // The 200 characters are cut to what each field holds, 139 for the addresses and 39 for the
  // contact.
  EXPECT_EQ(Text(*name, NameFields::eMail), std::string(139, 'e'));
  EXPECT_EQ(Text(*name, NameFields::eMail2), std::string(139, 'e'));
  EXPECT_EQ(Text(*name, NameFields::Contact2), std::string(39, 'e'));

  Set(*name, NameFields::Code, "ANN");
  // The new code comes from the document's services; the fake simply adds a 1.
  name->MakeNextCode();
  EXPECT_EQ(Text(*name, NameFields::Code), "ANN1");

  Str255 category = {3, 'o', 'l', 'd'};
  name->SetCategory(PStrConstant("pThis category is too long"), 2);
  // Category 5 does not exist, so the caller's buffer must keep its old text. Category 2 below
  // returns the long text cut to 15 characters.
  name->GetCategory(category, 5);
  EXPECT_EQ(PStrToString(category), "old");
  name->GetCategory(category, 2);
  EXPECT_EQ(PStrToString(category), "This category i");
}

TEST_F(NameTest, AddressBlocksJoinTheirLinesAndStopAt255Bytes) {
  Owned<CName> name = NewName("ANN");
  Set(*name, NameFields::Name, "Ann Ltd");
  Set(*name, NameFields::Address1, "1 High St");
  Set(*name, NameFields::Address3, "Duvi");
  Set(*name, NameFields::State, "WA");
  Set(*name, NameFields::PostCode, "6000");
  Set(*name, NameFields::AddressCountry, "Australia");
  Set(*name, NameFields::Delivery1, "Dock 4");
  Set(*name, NameFields::DeliveryPostcode, "6001");  // no state: no postcode either
  Str255 out = {0};
  name->GetMailingAddress(out);
  // The empty second address line leaves no blank line, and state and postcode join the last
  // address line instead of starting their own.
  EXPECT_EQ(PStrToString(out), "Ann Ltd\r1 High St\rDuvi WA 6000\rAustralia");
  name->GetDeliveryAddress(out);
  EXPECT_EQ(PStrToString(out), "Ann Ltd\rDock 4");

  // The name and four lines need 50 + 4 * 60 = 290 bytes with their separators, more than the 255
  // that a Pascal string's length byte can count.
  const std::string line(59, 'x');
  for (std::int16_t field : {NameFields::Address1, NameFields::Address2, NameFields::Address3, NameFields::Address4}) {
    Set(*name, field, line);
  }
  Set(*name, NameFields::Name, std::string(50, 'n'));
  name->GetMailingAddress(out);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(PStrToString(out).substr(0, 51), std::string(50, 'n') + "\r");
}

TEST_F(NameTest, ANameIsDeletableOnlyWithoutBalancesTransactionsOrAMissingPrivilege) {
  AddName("OPEN", {0, 0, 0, 0});
  Owned<CName> name = StoredName("OPEN");
  EXPECT_TRUE(name->CanDelete());

  // A single cent on either side of the ledger is enough to block deletion, and reversing it must
  // make the name deletable again.
  name->AddToCreditorBalance(0.01);
  EXPECT_FALSE(name->CanDelete());
  name->AddToCreditorBalance(-0.01);
  EXPECT_TRUE(name->CanDelete());

  services.mayDelete = false;
  EXPECT_FALSE(name->CanDelete());
  services.mayDelete = true;

  // AddInvoice writes only the transaction and leaves the name's balances at zero, so the refusal
  // can come only from the invoice.
  AddInvoice("OPEN", kEndDate, 7, 10);
  EXPECT_FALSE(name->CanDelete());
}

// ---- Card data ----

std::vector<std::string> sLoggedLines;

TEST_F(NameTest, CardDataIsNeverLoggedNorWrittenToTheDocumentLog) {
  sLoggedLines.clear();
  // The callback is a lambda without captures, so it collects into a vector at namespace scope.
  // Each text is copied, as the pointer need not outlive the call.
  MessageCallback = [](bool, const char* text) { sLoggedLines.push_back(text); };

  Owned<CName> card = NewName("CARD");
  Set(*card, NameFields::CreditCardNum, "4111111111111111");
  Set(*card, NameFields::CreditCardExpiry, "12/29");
  Set(*card, NameFields::CreditCardName, "Ann Cardholder");
  Set(*card, NameFields::Bank, "0612");
  card->SetDCurrent(20);
  ASSERT_EQ(card->Write(), noErr);
  SetSharedNameRecord(card.get());

  // For the card method the three texts are expiry, holder and number, in that order; method 1
  // gives the bank instead.
  Str255 first = {0}, second = {0}, third = {0};
  GetNamePaymentDetails(kCreditCardPaymentMethod, first, second, third);
  EXPECT_EQ(PStrToString(first) + "|" + PStrToString(second) + "|" + PStrToString(third),
            "12/29|Ann Cardholder|4111111111111111");
  GetNamePaymentDetails(1, first, second, third);
  EXPECT_EQ(PStrToString(first), "0612");

  // An invoice of a name that is gone makes AgeDebtors log.
  AddInvoice("GONE", kEndDate + kDay, 7, 50);
  ASSERT_TRUE(AgeDebtors(kEndDate));
  // The name still has a balance, so this takes the refusing path while the callback is listening.
  EXPECT_FALSE(card->CanDelete());

  // Without at least one logged line the search below would have nothing but the log row to look
  // at and could pass without proving much.
  ASSERT_FALSE(sLoggedLines.empty());
  std::vector<std::string> written = sLoggedLines;
  written.push_back(LastLogRow());
  for (const std::string& text : written) {
    // Only the last word of the holder's name is searched for, so a partly written name is caught
    // as well.
    for (const char* secret : {"4111111111111111", "12/29", "Cardholder"}) {
      EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
  }
}

}  // namespace
