// The tax table over real TaxRate records: loading in code order, saving as a whole,
// lookups without regard to case, composite rates and their loops, control accounts of
// composite codes, the typing of tables written by older versions and the standard codes
// of a new document.
#include "accounting/tax_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "accounting/posting_services.h"
#include "foundation/dates.h"
#include "records/field_numbers.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

namespace {

using namespace record_test;

// Stored as both rates of a code on which the whole amount is tax.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Country, locale and region are set independently here; an empty locale falls back to the country
// letter. The PST setter writes to the field, so a test can see whether loading the table cleared
// the account.
class SettingsDouble : public MTaxDocumentSettings {
 public:
  char CountryLetter() override { return country; }
  std::string LocaleCode() override { return locale.empty() ? std::string(1, country) : locale; }
  std::string Sublocale() override { return region; }
  std::string TaxName() override { return "GST"; }
  std::string PstSuspenseAccount() override { return pst; }
  void SetPstSuspenseAccount(const std::string& code) override { pst = code; }
  char country = 'N';
  std::string locale, region, pst;
};

// One stored code: its text fields, rates in percent, a changeover date, type.
struct SRate {
  const char* code;
  double rate1, rate2;
  std::int16_t type;
  const char* combination = "";
  // The older second-tax rates. Loading moves them into the ordinary rates of a secondary code, or
  // splits an untyped code that has both kinds into two components.
  double combine1 = 0, combine2 = 0;
  // Flags consulted when an untyped combined code is split: with 0x2 the components are joined as
  // "E*S", with 0 as "G1+P".
  std::int16_t combine = 0;
  const char* paid = "";
  const char* received = "";
  // With 0 there is no changeover and rate2 applies on every date.
  Date1904 date = 0;
};

// P returns this same buffer each time, so its text lasts only until the next call.
Str255 gCode;
ConstStr255Param P(const std::string& text) {
  CToPStr(text.c_str(), gCode);
  return gCode;
}

std::string Text(CRecord& record, std::int16_t field) {
  Str255 text;
  record.GetFieldText(field, text);
  return PStrToString(text);
}

std::int16_t Type(CRecord& record) { return RawValue<std::int16_t>(record, TaxRateFields::Type); }

// Runs the table against real records: Store and StoreAccount fill the database, Loaded reads it
// into a fresh table, and StoredCount tells what a Save left behind.
class TaxTableTest : public RecordDatabaseTest {
 protected:
  TaxTableTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    SetTaxDocumentSettings(&settings);
    // A global that loading sets; it is reset so that an earlier test's value cannot satisfy an
    // expectation.
    CombinedTaxInUse = false;
  }
  void TearDown() override {
    // The table goes first, while the settings and the database it was built on are still there.
    table.reset();
    SetTaxDocumentSettings(nullptr);
    RecordDatabaseTest::TearDown();
  }

  Owned<CRecord> NewRecord(std::int16_t tableNumber) { return Attached(NewRecordForTable, tableNumber); }

  // Writes straight to the database, so a table that is already loaded does not see the new code
  // until the next Loaded.
  void Store(const SRate& rate) {
    Owned<CRecord> record = NewRecord(kTaxRateTable);
    SetText(*record, TaxRateFields::TaxCode, rate.code);
    SetText(*record, TaxRateFields::Combination, rate.combination);
    SetText(*record, TaxRateFields::PaidAccount, rate.paid);
    SetText(*record, TaxRateFields::RecAccount, rate.received);
    record->SetField(TaxRateFields::Rate1, &rate.rate1);
    record->SetField(TaxRateFields::Rate2, &rate.rate2);
    record->SetField(TaxRateFields::CombineRate1, &rate.combine1);
    record->SetField(TaxRateFields::CombineRate2, &rate.combine2);
    record->SetField(TaxRateFields::Combine, &rate.combine);
    record->SetField(TaxRateFields::Type, &rate.type);
    record->SetField(TaxRateFields::Date, &rate.date);
    ASSERT_EQ(record->Write(), noErr);
  }
  // An empty system leaves the System field unset, which makes an ordinary account that is no
  // control account.
  void StoreAccount(const std::string& code, const char system[3], const std::string& group = "") {
    Owned<CRecord> account = NewRecord(kAccountTable);
    SetText(*account, AccountFields::Code, code);
    if (system[0]) SetCode(*account, AccountFields::System, system);
    SetText(*account, AccountFields::Group, group);
    ASSERT_EQ(account->Write(), noErr);
  }
  // Destroys the previous table, so references to it or to its entries from an earlier call must
  // not be used afterwards.
  CTaxTab& Loaded() {
    table.reset(new CTaxTab);
    EXPECT_TRUE(table->Load());
    return *table;
  }
  // Code, type and combination of every entry in list order.
  static std::vector<std::string> Listing(CTaxTab& tab) {
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= tab.EntryCount(); ++i) {
      CTaxRate& entry = *tab.EntryAt(i);
      // The combination is added only when there is one: "P:2", but "T:3:G+P".
      out.push_back(Text(entry, TaxRateFields::TaxCode) + ":" + std::to_string(Type(entry)) +
                    (Text(entry, TaxRateFields::Combination).empty() ? "" : ":" + Text(entry, TaxRateFields::Combination)));
    }
    return out;
  }
  std::int32_t StoredCount() {
    Owned<CRecord> record = NewRecord(kTaxRateTable);
    record->Selection()->SelectAll();
    return record->Selection()->Count();
  }

  SettingsDouble settings;
  Owned<CTaxTab> table;
};

TEST_F(TaxTableTest, LoadsInCodeOrderAndSavesEveryFieldBack) {
  Store({"P", 0, 0, kTaxSecondary, "", 7, 8});  // legacy combine rates become its rates
  Store({"G", 5, 6, kTaxGST, "", 0, 0, 0, "2200", "2100", MakeDate(1, 1, 2008)});
  Store({"T", 0, 0, kTaxComposite, "G+P"});
  CTaxTab& tab = Loaded();
  EXPECT_EQ(Listing(tab), (std::vector<std::string>{"G:1", "P:2", "T:3:G+P"}));
  EXPECT_TRUE(CombinedTaxInUse);
  CTaxRate* p = tab.FindRate(P("p"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetNumber(TaxRateFields::Rate1), 7);
  EXPECT_EQ(p->GetNumber(TaxRateFields::Rate2), 8);
  EXPECT_EQ(p->GetNumber(TaxRateFields::CombineRate1), 0);
  // Moving the legacy combine rates while loading does not count as a change, so opening a
  // document alone causes no rewrite.
  EXPECT_FALSE(tab.Changed());

  // Unchanged: nothing is rewritten (a record added behind the table's back stays).
  Store({"Z", 0, 0, kTaxGST});
  tab.Save();
  EXPECT_EQ(StoredCount(), 4);

  // The arguments are the tax, the net amount and the PST. Codes match without regard to case, so
  // "G" and "g" below update the same entry.
  tab.SetReceivedTotals(P("G"), 15.5, 155, 0);
  tab.SetPaidTotals(P("g"), 1.25, 12.5, 0.5);
  tab.SetReportCycle(P("G"), 3, 4, MakeDate(31, 3, 2024));
  tab.SetReceivedTotals(P("NOPE"), 1, 1, 1);  // ignored
  EXPECT_TRUE(tab.Changed());
  tab.Save();
  // A changed table replaces all stored codes with its own, so the "Z" written past it disappears:
  // four records become three.
  EXPECT_EQ(StoredCount(), 3);  // the table's own three

  CTaxTab& again = Loaded();
  EXPECT_EQ(Listing(again), (std::vector<std::string>{"G:1", "P:2", "T:3:G+P"}));
  CTaxRate& stored = *again.FindRate(P("G"));
  EXPECT_EQ(stored.GetNumber(TaxRateFields::GSTReceived), 15.5);
  EXPECT_EQ(stored.GetNumber(TaxRateFields::NetReceived), 155);
  EXPECT_EQ(stored.GetNumber(TaxRateFields::GSTPaid), 1.25);
  EXPECT_EQ(stored.GetNumber(TaxRateFields::PSTPaid), 0.5);
  EXPECT_EQ(RawValue<std::int16_t>(stored, TaxRateFields::ReportCycleEnd), 4);
  EXPECT_EQ(RawValue<Date1904>(stored, TaxRateFields::ReportDate), MakeDate(31, 3, 2024));
  EXPECT_EQ(RawValue<Date1904>(stored, TaxRateFields::Date), MakeDate(1, 1, 2008));
  EXPECT_EQ(Text(stored, TaxRateFields::PaidAccount), "2200");
  EXPECT_EQ(stored.GetNumber(TaxRateFields::Rate1), 5);

  again.ClearTotals();
  EXPECT_EQ(again.FindRate(P("G"))->GetNumber(TaxRateFields::GSTReceived), 0);
  // Clearing the totals does not mark the table changed, so a Save after it alone would write
  // nothing.
  EXPECT_FALSE(again.Changed());
}

TEST_F(TaxTableTest, LookupsOfUnknownDuplicateAndEmptyCodes) {
  Owned<CTaxTab> empty(new CTaxTab);
  // A table without entries accepts any code, although FindRate still finds nothing; once there
  // are entries, unknown and empty codes are refused.
  EXPECT_TRUE(empty->HasCode(P("ANY")));
  EXPECT_EQ(empty->FindRate(P("ANY")), nullptr);

  // "G" and "g" are one code to the lookups, so these two records are duplicates.
  Store({"G", 10, 10, kTaxGST, "", 0, 0, 0, "first"});
  Store({"g", 12, 12, kTaxGST, "", 0, 0, 0, "second"});
  Store({"*", 0, 0, kTaxGST});
  CTaxTab& tab = Loaded();
  EXPECT_TRUE(tab.HasCode(P("G")));
  EXPECT_FALSE(tab.HasCode(P("")));
  EXPECT_FALSE(tab.HasCode(P("GG")));
  EXPECT_EQ(tab.FindRate(P("")), nullptr);
  Str255 account;
  EXPECT_EQ(PStrToString(tab.GetPaidAccount(P("G"), account)), "second");  // the later entry wins
  EXPECT_EQ(PStrToString(tab.GetPaidAccount(P("X"), account)), "");
  EXPECT_EQ(tab.RateForCode(P("X"), DateToday()), 0);
  EXPECT_FALSE(tab.AddToCodeTotal(P("X"), 5));
  EXPECT_TRUE(tab.AddToCodeTotal(P("G"), 5));
  // Both spellings add to the same running total: 5 + 2.5 = 7.5.
  EXPECT_TRUE(tab.AddToCodeTotal(P("g"), 2.5));
  EXPECT_EQ(tab.CodeTotal(P("G")), 7.5);
  // The account of the earlier duplicate still counts, although a lookup by code no longer reaches
  // that entry.
  EXPECT_TRUE(tab.IsTaxAccount(P("first")));
  EXPECT_FALSE(tab.IsTaxAccount(P("third")));
}

TEST_F(TaxTableTest, RatesOfSimpleAndCompositeCodes) {
  const Date1904 changeover = MakeDate(1, 10, 2010);
  Store({"N", 12.5, 15, kTaxGST, "", 0, 0, 0, "", "", changeover});
  Store({"G", 5, 5, kTaxGST});
  Store({"P", 7, 7, kTaxSecondary});
  Store({"Q", 9.975, 9.975, kTaxGST});
  Store({"T", 0, 0, kTaxComposite, "G+P"});
  // "+" adds a component's rate and "*" charges it on the amount with the tax so far: 1.05 *
  // 1.09975 - 1 = 0.1547375.
  Store({"TQ", 0, 0, kTaxComposite, "G*Q"});
  // Components are applied from left to right: 5% and 7% add up to 1.12, and Q is then charged on
  // that, giving 0.23172.
  Store({"ABC", 0, 0, kTaxComposite, "G+P*Q"});
  Store({"SELF", 0, 0, kTaxComposite, "SELF+G"});
  Store({"LA", 0, 0, kTaxComposite, "LB+G"});
  // LA and LB name each other. Starting from LA, LB gives 0 for the circular LA plus 7% for P, and
  // G adds 5%, hence 0.12.
  Store({"LB", 0, 0, kTaxComposite, "LA+P"});
  // An unknown component adds nothing, so only the 5% of G remains.
  Store({"MISS", 0, 0, kTaxComposite, "G+NONE"});
  Store({"ALL", kInfinity, kInfinity, kTaxGST});
  CTaxTab& tab = Loaded();
  const Date1904 day = MakeDate(15, 6, 2024);
  struct {
    const char* code;
    Date1904 date;
    double rate;
  } cases[] = {
      {"N", changeover - 86400, 0.125}, {"N", changeover, 0.15}, {"T", day, 0.12},
      {"TQ", day, 1.05 * 1.09975 - 1},  {"ABC", day, (1 + 0.05 + 0.07) * 1.09975 - 1},
      {"SELF", day, 0.05},               // the circular component counts nothing
      {"LA", day, 0.12},                 // a longer loop ends too
      {"MISS", day, 0.05},
  };
  for (const auto& c : cases) EXPECT_NEAR(tab.RateForCode(P(c.code), c.date), c.rate, 1e-12) << c.code;
  // Compared exactly, because the difference of two infinities is not a number and a tolerance
  // check would fail on it.
  EXPECT_EQ(tab.RateForCode(P("ALL"), day), kInfinity);
}

TEST_F(TaxTableTest, CompositeComponentsAndControlAccounts) {
  Store({"G", 10, 10, kTaxGST, "", 0, 0, 0, "GP1", "GR1"});
  Store({"P", 7, 7, kTaxSecondary, "", 0, 0, 0, "", "PST"});
  Store({"WET", 29, 29, kTaxGST, "", 0, 0, 0, "WP", "WR"});
  Store({"T", 0, 0, kTaxComposite, "G+P"});
  Store({"W", 0, 0, kTaxComposite, "WET*G"});
  Store({"TT", 0, 0, kTaxComposite, "T+P"});
  Store({"LOOP", 0, 0, kTaxComposite, "LOOP+G"});
  Store({"REV", 0, 0, kTaxReversed});
  Store({"X", 0, 0, kTaxGST, "P"});  // a Combination on a simple code
  Store({"ALL", kInfinity, kInfinity, kTaxGST});
  Store({"*", 0, 0, kTaxGST});
  CTaxTab& tab = Loaded();
  Str255 account;
  // TT leads to T, T to G, and G holds "GR1".
  EXPECT_EQ(PStrToString(tab.GetRecAccount(P("TT"), account)), "GR1");  // first component, recursively
  // The first component of LOOP is LOOP itself; the search stops there and does not go on to G,
  // which has an account.
  EXPECT_EQ(PStrToString(tab.GetPaidAccount(P("LOOP"), account)), "");  // a loop ends
  EXPECT_EQ(PStrToString(tab.GetPaidAccount(P("W"), account)), "WP");
  EXPECT_EQ(tab.WETComponentOf(P("W")), nullptr);
  // The country is read at each call, so the loaded table changes its answers at once: W now takes
  // the paid account of G instead of that of its first component WET.
  settings.country = 'A';
  EXPECT_EQ(PStrToString(tab.GetPaidAccount(P("W"), account)), "GP1");
  EXPECT_EQ(tab.WETComponentOf(P("W")), tab.FindRate(P("WET")));

  EXPECT_EQ(tab.GSTComponentOf(P("W")), tab.FindRate(P("G")));
  EXPECT_EQ(tab.GSTComponentOf(P("T")), nullptr);  // its second component is type 2
  EXPECT_TRUE(tab.IsSecondComponent(P("G")));
  // P stands second in both T and TT and still answers false, so the position alone does not
  // decide.
  EXPECT_FALSE(tab.IsSecondComponent(P("P")));
  EXPECT_FALSE(tab.IsSecondComponent(P("WET")));
  EXPECT_TRUE(tab.IsComponent(P("wet")));
  // X has a Combination of its own, but no code names X as a component.
  EXPECT_FALSE(tab.IsComponent(P("X")));
  EXPECT_TRUE(tab.IsUsedInCombination(P("P")));
  EXPECT_FALSE(tab.IsUsedInCombination(P("REV")));
  EXPECT_TRUE(tab.IsStarOrKind4Code(P("REV")));
  // No such code is stored; the leading star is enough.
  EXPECT_TRUE(tab.IsStarOrKind4Code(P("*ANY")));
  EXPECT_FALSE(tab.IsStarOrKind4Code(P("G")));
  EXPECT_FALSE(tab.IsStarOrKind4Code(P("")));

  // The short form gives bare codes in table order, without "*" and the all-tax "ALL".
  EXPECT_EQ(tab.FillTaxPopup("", true),
            (std::vector<std::string>{"G", "LOOP", "P", "REV", "T", "TT", "W", "WET", "X"}));
  const std::vector<std::string> all = tab.FillTaxPopup(" \u2014 ", false);
  // The long form lists all eleven stored codes, each followed by the separator and the rate name,
  // which is empty here.
  EXPECT_EQ(all.size(), 11u);
  EXPECT_EQ(all.front(), "* \u2014 ");
}

TEST_F(TaxTableTest, MakesUniqueCodesAndFindsCodesByRate) {
  Store({"G", 10, 10, kTaxGST});
  Store({"G1", 5, 5, kTaxGST});
  Store({"*", 10, 10, kTaxGST});
  Store({"T", 10, 10, kTaxComposite, "G1"});
  CTaxTab& tab = Loaded();
  Str255 out;
  // G and G1 are both taken, so the first free number is 2; a code that is free, like P below,
  // comes back unchanged.
  EXPECT_EQ(PStrToString(tab.MakeUniqueTaxCode(P("G"), out)), "G2");
  EXPECT_EQ(PStrToString(tab.MakeUniqueTaxCode(P("P"), out)), "P");
  // "*" has the same rate and sorts before G, yet it is passed over. T also has 10 stored, but as
  // a composite it is worth the 5% of G1.
  EXPECT_EQ(PStrToString(tab.FindCodeWithRate(0.1, DateToday(), out)), "G");
  EXPECT_EQ(PStrToString(tab.FindCodeWithRate(0.07, DateToday(), out)), "");
  // G1 to G98 all taken: a broken invariant.
  for (int n = 2; n <= 98; ++n) Store({("G" + std::to_string(n)).c_str(), 0, 0, kTaxGST});
  // Loads again because the codes just stored are unknown to the earlier table.
  EXPECT_THROW(Loaded().MakeUniqueTaxCode(P("G"), out), FatalExit);
}

TEST_F(TaxTableTest, CloneIsAChangedIndependentCopy) {
  Store({"G", 10, 10, kTaxGST});
  CTaxTab& tab = Loaded();
  // Clone hands over a new object under its base type; Owned takes it, so the copy is freed
  // independently of the original.
  Owned<CTaxTab> copy(static_cast<CTaxTab*>(tab.Clone()));
  // Cloning marks the original as changed too, not just the copy.
  EXPECT_TRUE(tab.Changed());
  EXPECT_TRUE(copy->Changed());
  table.reset();  // the copy outlives the original
  copy->SetReceivedTotals(P("G"), 1, 10, 0);
  copy->Save();
  EXPECT_EQ(Loaded().FindRate(P("G"))->GetNumber(TaxRateFields::NetReceived), 10);
}

// ---- Tables written by older versions ----

TEST_F(TaxTableTest, UntypedCodesAreTypedByTheirRatesToday) {
  // A rate alone gives the country's main type, secondary for 'U' and GST otherwise. A combine
  // rate alone gives a secondary code, except in Quebec, where it is GST. With neither the main
  // type is used, and with both the code becomes a composite.
  struct {
    char country;
    const char* region;
    double rate, combine;
    std::int16_t type;
  } cases[] = {
      {'N', "", 10, 0, kTaxGST},       {'U', "", 10, 0, kTaxSecondary}, {'C', "", 0, 7, kTaxSecondary},
      {'C', "QC", 0, 7, kTaxGST},      {'N', "", 0, 0, kTaxGST},        {'U', "", 0, 0, kTaxSecondary},
      {'N', "", 10, 5, kTaxComposite},
  };
  for (const auto& c : cases) {
    // Each case starts on a new database; otherwise the X of the case before would still be
    // stored. The framework's own SetUp and TearDown pair up with these two calls.
    TearDown();
    SetUp();
    settings.country = c.country;
    settings.region = c.region;
    Store({"X", c.rate, c.rate, kTaxUntyped, "", c.combine, c.combine});
    CTaxTab& tab = Loaded();
    EXPECT_EQ(Type(*tab.FindRate(P("X"))), c.type) << c.country << c.region << " " << c.rate << "/" << c.combine;
  }
}

// A document opened read-only types its untyped codes in memory and writes nothing (the
// write would fail the open).
TEST_F(TaxTableTest, UntypedCodesOfAReadOnlyDocumentAreTypedInMemoryOnly) {
  struct CReadOnly : MPostingServices {
    bool IsReadOnly() override { return true; }
  } readOnly;
  SetPostingServices(&readOnly);
  Store({"X", 10, 10, kTaxUntyped, "", 0, 0});
  CTaxTab& tab = Loaded();
  // The services object is local to this test, so the global pointer is withdrawn once loading,
  // which needs it, is done.
  SetPostingServices(nullptr);
  EXPECT_EQ(Type(*tab.FindRate(P("X"))), kTaxGST);
  Owned<CRecord> stored = NewRecord(kTaxRateTable);
  stored->Selection()->SelectAll();
  ASSERT_EQ(stored->Selection()->Count(), 1);
  ASSERT_TRUE(stored->LoadAt(0));
  // Read from the database and not from the table: the stored record is still untyped.
  EXPECT_EQ(Type(*stored), kTaxUntyped);
}

TEST_F(TaxTableTest, AnUntypedCombinedCodeBecomesACompositeOfFoundOrNewCodes) {
  settings.country = 'C';
  settings.pst = "2300";
  StoreAccount("2100", "GR");
  StoreAccount("2200", "GP");
  // The PST account starts without a System, so the loading must turn it into a control account
  // before the new P code can use it.
  StoreAccount("2300", "");
  Owned<CRecord> ledger = NewRecord(kLedgerTable);
  SetText(*ledger, LedgerFields::AccountCode, "2300");
  SetText(*ledger, LedgerFields::Concat, "2300-");
  ASSERT_EQ(ledger->Write(), noErr);

  Store({"E", 5, 5, kTaxGST});
  Store({"G", 0, 0, kTaxGST});  // taken, so the new GST code is G1
  Store({"S", 0, 0, kTaxUntyped, "", 7, 7});  // becomes type 2 with rate 7 and is found
  // Its 5% is found in E and its 7% in S, which sorts before T and is already typed by then; the
  // flag 0x2 joins them with "*".
  Store({"T", 5, 5, kTaxUntyped, "", 7, 7, 0x2});
  // No code has 6% or 8%, so both components are created: G1 for the first, P for the second.
  Store({"U", 6, 6, kTaxUntyped, "", 8, 8});
  CTaxTab& tab = Loaded();
  // Created codes stand at the end of the list, in order of creation, until the next load sorts
  // them by code.
  EXPECT_EQ(Listing(tab), (std::vector<std::string>{"E:1", "G:1", "S:2", "T:3:E*S", "U:3:G1+P", "G1:1", "P:2"}));
  EXPECT_TRUE(CombinedTaxInUse);  // set from the typed table
  CTaxRate& g1 = *tab.FindRate(P("G1"));
  EXPECT_EQ(Text(g1, TaxRateFields::PaidAccount), "2200");
  EXPECT_EQ(Text(g1, TaxRateFields::RecAccount), "2100");
  EXPECT_EQ(g1.GetNumber(TaxRateFields::Rate2), 6);
  EXPECT_EQ(Text(g1, TaxRateFields::RateName), "GST base rate");
  CTaxRate& p = *tab.FindRate(P("P"));
  EXPECT_EQ(Text(p, TaxRateFields::RecAccount), "2300");
  EXPECT_EQ(Text(p, TaxRateFields::PaidAccount), "");
  EXPECT_EQ(Text(p, TaxRateFields::RateName), "PST base rate");
  EXPECT_EQ(p.GetNumber(TaxRateFields::Rate2), 8);

  // The PST account became a tax-received liability, its ledger too.
  for (std::int16_t tableNumber : {kAccountTable, kLedgerTable}) {
    // Accounts and ledgers number the same fields differently, so the field numbers are chosen by
    // table.
    Owned<CRecord> record = NewRecord(tableNumber);
    const bool chart = tableNumber == kAccountTable;
    const std::int16_t type = chart ? std::int16_t(AccountFields::Type) : std::int16_t(LedgerFields::Type);
    const std::int16_t system = chart ? std::int16_t(AccountFields::System) : std::int16_t(LedgerFields::System);
    const std::int16_t code = chart ? std::int16_t(AccountFields::Code) : std::int16_t(LedgerFields::AccountCode);
    // The search value is passed as an address into the buffer of P, which must keep its text
    // until the search is done.
    ASSERT_EQ(record->Selection()->Search(kSearchNew, code, kRelationEqual, std::intptr_t(P("2300"))), noErr);
    record->Selection()->GoToFirst();
    ASSERT_EQ(record->ReadCurrent(), noErr);
    // Type "CL" followed by System "GR".
    EXPECT_EQ(Text(*record, type) + Text(*record, system), "CLGR") << tableNumber;
  }
  // The typed table was saved.
  EXPECT_EQ(StoredCount(), 7);
  EXPECT_EQ(Listing(Loaded()), (std::vector<std::string>{"E:1", "G:1", "G1:1", "P:2", "S:2", "T:3:E*S", "U:3:G1+P"}));
}

TEST_F(TaxTableTest, APstAccountThatCannotServeIsForgotten) {
  StoreAccount("2100", "GR");
  StoreAccount("2300", "", "CURRENT");  // in a group: left alone
  settings.country = 'C';
  settings.pst = "2300";
  Store({"U", 6, 6, kTaxUntyped, "", 8, 8});
  CTaxTab& tab = Loaded();
  // The group keeps the account from becoming a control account, so the setting is emptied and P
  // falls back to the GST received account 2100.
  EXPECT_EQ(settings.pst, "");
  EXPECT_EQ(Text(*tab.FindRate(P("P")), TaxRateFields::RecAccount), "2100");

  settings.region = "QC";  // Quebec: the second tax is a GST-type "Q" code on the GST accounts
  settings.pst = "2300";
  // The typed codes saved by the first load are still stored, so the 6% part of V finds the
  // existing G and only a code for 9% has to be created.
  Store({"V", 6, 6, kTaxUntyped, "", 9, 9});
  CTaxTab& quebec = Loaded();
  // Quebec does not use the PST account for its second tax, so the setting is left as it was.
  EXPECT_EQ(settings.pst, "2300");
  EXPECT_EQ(Listing(quebec), (std::vector<std::string>{"G:1", "P:2", "U:3:G+P", "V:3:G+Q", "Q:1"}));
  EXPECT_EQ(Text(*quebec.FindRate(P("Q")), TaxRateFields::RecAccount), "2100");
  EXPECT_EQ(Text(*quebec.FindRate(P("Q")), TaxRateFields::RateName), "QST base rate");
}

}  // namespace
