// The logged-in user's privileges on a real document: the steps of CheckPrivilege, the
// refusal alert, the stored text forms, and the filters of transaction selections by type
// and security level.
#include "documents/privileges.h"

#include <gtest/gtest.h>

#include <string>

#include "documents/document_test_util.h"
#include "documents/global.h"
#include "foundation/int_set.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/privileges.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file_system.h"

namespace {

using document_test::DocumentTest;

// A stored text is 64 hexadecimal digits in groups of eight, and the bytes of each group stand in
// reverse order. Privilege 32 is member 0, bit 0x80 of bitmap byte 0, which is therefore written
// as the fourth byte: "00000080". Privilege 54 is member 22, bit 0x02 of bitmap byte 2, and shows
// as the second byte of the group: "00020000".
const std::string kWriteAccessOnly = "00000080" + std::string(56, '0');
const std::string kNothing(64, '0');

// Each test starts on a new document protected by named users but with no privilege set loaded, so
// a test must load a set before anything can be refused.
class PrivilegesTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    // The flag belongs to the open document, so it can be set only after New().
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  }
  void TearDown() override {
    // The set, the level and the country are process-wide and would outlive the document. A set
    // left loaded would break a later test that expects none.
    ResetPrivilegeState();
    CountryType = 0;
    DocumentTest::TearDown();
  }
  // Gives the newest alert as "message / detail", or an empty text when none was shown, so a
  // missing alert fails the comparison instead of reading past the list.
  static std::string LastAlertDetail() {
    const auto& alerts = TheHeadlessUIPort().Alerts();
    return alerts.empty() ? "" : alerts.back().message + " / " + alerts.back().detail;
  }
};

// One condition is lifted at a time and then restored, so each grant has a single possible cause.
// The checks expected to succeed are not quiet, which lets the last line prove that none of them
// raised an alert.
TEST_F(PrivilegesTest, NotInForceWithoutASetOrProtectionOrDocument) {
  EXPECT_TRUE(CheckPrivilege(45, false)) << "no set loaded";
  SetCurrentPrivileges(kNothing);
  EXPECT_FALSE(CheckPrivilege(45, true));
  EXPECT_FALSE(RecordPrivilegeCheck(45, true)) << "installed by the open";
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
  EXPECT_TRUE(CheckPrivilege(45, false)) << "document not protected";
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  // The set still holds nothing and the protection flag is on again, so only the closed document
  // can explain the grant that follows.
  ASSERT_TRUE(CloseDocument(true));
  EXPECT_TRUE(CheckPrivilege(45, false)) << "no document";
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
}

// Each case names a privilege the text must grant and one it must refuse; 0 skips that half. For
// the counted forms the number is a member, not a privilege: "one 13" and the sparse 0x0d both
// mean privilege 13 + 32 = 45.
TEST_F(PrivilegesTest, StoredTextForms) {
  const struct {
    std::string text;
    int held;     // a privilege the set holds, or 0
    int refused;  // one it does not
  } cases[] = {
      {kWriteAccessOnly, 32, 33},
      {"000000c0" + std::string(56, '0'), 33, 34},
      {std::string(64, 'f'), 146, 0},
      {"one 13", 45, 32},
      {"sparse 000000000000000d", 45, 33},
      {"all 256", 146, 0},
      {"empty", 0, 32},
      {"not a set", 0, 32},  // damaged: grants nothing
      {"sparse", 0, 32},
      {kNothing, 0, 146},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Loading a different set first shows that a damaged or empty text replaces the old one: if
    // the old set survived, privilege 32 would still be granted in the cases that refuse it.
    SetCurrentPrivileges(kWriteAccessOnly);
    SetCurrentPrivileges(c.text);
    if (c.held) {
      EXPECT_TRUE(CheckPrivilege(std::int16_t(c.held), true));
    }
    if (c.refused) {
      EXPECT_FALSE(CheckPrivilege(std::int16_t(c.refused), true));
    }
  }
  // Privilege 300 would be member 268, while a set of 64 digits ends at member 255.
  EXPECT_FALSE(CheckPrivilege(300, true)) << "outside the capacity";
}

TEST_F(PrivilegesTest, RefusalAlertNamesThePrivilege) {
  SetCurrentPrivileges(kNothing);
  // Clears alerts recorded so far, so that the count of three below covers this test's refusals
  // alone.
  TheHeadlessUIPort().Reset();
  EXPECT_FALSE(CheckPrivilege(45, false));
  EXPECT_EQ(LastAlertDetail(), "Privileged operation / You do not have privileges for \"Exporting\"");
  // 147 has no name in the table, so the alert falls back to its general wording but is still
  // shown.
  EXPECT_FALSE(CheckPrivilege(147, false));
  EXPECT_EQ(LastAlertDetail(), "Privileged operation / You do not have privileges for \"unnamed privilege\"");
  CountryType = 3;  // the United States spell it their way
  EXPECT_FALSE(CheckPrivilege(48, false));
  EXPECT_EQ(LastAlertDetail(), "Privileged operation / You do not have privileges for \"Customize List Views\"");
  EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), 3u);
  EXPECT_FALSE(CheckPrivilege(45, true));
  EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), 3u) << "a quiet refusal shows nothing";
}

TEST_F(PrivilegesTest, ReadOnlyAndElevated) {
  GrantAllPrivileges();
  EXPECT_EQ(CurrentSecurityLevel, kMasterSecurityLevel);
  gFileSys->readOnly = true;
  TheHeadlessUIPort().Reset();
  // The user holds every privilege here, so the refusal can come only from the read-only test,
  // which runs before the set is looked at. The call is not quiet, so the empty alert list shows
  // that this refusal is silent by itself.
  EXPECT_FALSE(CheckPrivilege(kWriteAccessPrivilege, false));
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty()) << "refused without an alert";
  EXPECT_TRUE(CheckPrivilege(45, true));
  gFileSys->readOnly = false;

  SetCurrentPrivileges(kNothing);
  // With an empty set the grant can come only from this flag, and the refusal after it is cleared
  // confirms that. The fixture's TearDown does not clear the flag, so the test must.
  gElevatedHandlerRunning = true;
  EXPECT_TRUE(CheckPrivilege(45, false));
  gElevatedHandlerRunning = false;
  EXPECT_FALSE(CheckPrivilege(45, true));
}

// Adds ten transactions of different types at level 0, each with one detail line, so that both
// filters can be compared by the same list of type texts.
class TransactionFilterTest : public PrivilegesTest {
 protected:
  // A transaction of type and level with one detail line of the same type and level
  // (its Description).
  static void AddTransaction(const char* type, std::int16_t level) {
    CRecord* transaction = TableRecord(kTransactionTable);
    transaction->Clear();
    Str255 text = {0};
    StringToPStr(type, text);
    transaction->SetField(TransactionFields::Type, text);
    transaction->SetField(TransactionFields::SecurityLevel, &level);
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // fails later on its expected list.
    ASSERT_EQ(transaction->Write(), noErr);
    // The detail line refers to its transaction through this number, so the transaction must be
    // written before the line is filled in.
    const auto parent = RawValue<std::int32_t>(*transaction, 1);
    CRecord* line = TableRecord(kDetailTable);
    line->Clear();
    line->SetField(DetailFields::ParentSeq, &parent);
    line->SetField(DetailFields::SecurityLevel, &level);
    line->SetField(DetailFields::Description, text);
    ASSERT_EQ(line->Write(), noErr);
  }
  // The type text (field) of each record of the table left after filter, in record
  // order, joined by blanks; the filter's count of records left out goes to removed.
  static std::string Left(std::int16_t table, std::int16_t field, std::int32_t (*filter)(CSelection&),
                          std::int32_t* removed) {
    CSelection* selection = TableSelection(table);
    // The filters narrow the table's own selection in place. Selecting everything again keeps one
    // call's result from carrying over into the next.
    selection->SelectAll();
    const std::int32_t count = filter(*selection);
    if (removed) *removed = count;
    std::string types;
    CRecord* record = TableRecord(table);
    for (std::int32_t i = 0; i < selection->Count(); ++i) {
      Str255 text = {0};
      // A record that cannot be loaded adds no text, so the result comes out shorter than expected
      // and the comparison fails.
      if (!record->LoadAt(i)) continue;
      record->ShortFieldText(field, text);
      if (!types.empty()) types += ' ';
      types += PStrToString(text);
    }
    return types;
  }
  // The transactions and the detail lines left after their filters.
  static std::string Filtered(std::int32_t* removed = nullptr) {
    return Left(kTransactionTable, TransactionFields::Type, &RemoveInaccessibleTransactions, removed);
  }
  static std::string FilteredLines(std::int32_t* removed = nullptr) {
    return Left(kDetailTable, DetailFields::Description, &RemoveInaccessibleDetailLines, removed);
  }
  void SetUp() override {
    PrivilegesTest::SetUp();
    for (const char* type : {"CP", "CPC", "CPD", "CR", "CRD", "DII", "SOI", "QU", "JN", "JNS"}) AddTransaction(type, 0);
  }
};

TEST_F(TransactionFilterTest, TypesOfMissingPrivilegesAreLeftOut) {
  const struct {
    const char* what;
    std::string privileges;
    const char* left;
  } cases[] = {
      {"everything", std::string(64, 'f'), "CP CPC CPD CR CRD DII SOI QU JN JNS"},
      {"nothing", kNothing, ""},
      // Write Access and Pay Invoices (54), Receipt Invoices (61): "CP" is exact, so
      // CPC stays without Enter Payments.
      {"invoices paid and received", "04020080" + std::string(56, '0'), "CPC CPD CRD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetCurrentPrivileges(c.privileges);
    // At level 5 nothing is filtered by level, so only the missing privileges decide what is left.
    CurrentSecurityLevel = kMasterSecurityLevel;
    EXPECT_EQ(Filtered(), c.left);
    EXPECT_EQ(FilteredLines(), c.left) << "the lines of the transactions left";
  }
}

TEST_F(TransactionFilterTest, LevelsAboveTheUsersAreLeftOut) {
  // Together with the level 0 JN from SetUp there are now six JN transactions, levels 0 to 5, and
  // 15 records in each table.
  for (std::int16_t level = 1; level <= 5; ++level) AddTransaction("JN", level);
  GrantAllPrivileges();
  // Must follow GrantAllPrivileges, which sets the level to 5. At level 2 the JN records of levels
  // 0, 1 and 2 stay and those of levels 3, 4 and 5 go, hence 3 removed.
  CurrentSecurityLevel = 2;
  std::int32_t removed = 0;
  EXPECT_EQ(Filtered(&removed), "CP CPC CPD CR CRD DII SOI QU JN JNS JN JN");
  EXPECT_EQ(removed, 3);
  EXPECT_EQ(FilteredLines(&removed), "CP CPC CPD CR CRD DII SOI QU JN JNS JN JN");
  EXPECT_EQ(removed, 3);
  CurrentSecurityLevel = 5;
  EXPECT_EQ(Filtered(&removed), "CP CPC CPD CR CRD DII SOI QU JN JNS JN JN JN JN JN");
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(FilteredLines(&removed), "CP CPC CPD CR CRD DII SOI QU JN JNS JN JN JN JN JN");
  EXPECT_EQ(removed, 0);
  ResetPrivilegeState();
  EXPECT_EQ(Filtered(&removed), "CP CPC CPD CR CRD DII SOI QU JN JNS JN JN JN JN JN") << "no log-in";
}

TEST_F(TransactionFilterTest, DetailLinesKeepOnlyWhatTheCallerSelected) {
  // Without Enter Journal Adjustments (79, member 47: bit 0x01 of bitmap byte 5, digit 13) the JN lines
  // go; the lines the caller did not select stay out.
  std::string privileges(64, 'f');
  // Turning 'f' (1111) into 'e' (1110) clears just the lowest bit of the digit, so every other
  // privilege stays held.
  privileges[13] = 'e';
  SetCurrentPrivileges(privileges);
  CurrentSecurityLevel = kMasterSecurityLevel;
  CSelection* lines = TableSelection(kDetailTable);
  Str255 cp = {0};
  StringToPStr("C@", cp);
  // "C@" matches CP, CPC, CPD, CR and CRD, which makes 5; adding "J@" brings JN and JNS, which
  // makes 7.
  lines->Search(kSearchNew | kSearchPatternFlag, DetailFields::Description, kRelationEqual, std::intptr_t(cp));
  ASSERT_EQ(lines->Count(), 5);
  Str255 jn = {0};
  StringToPStr("J@", jn);
  lines->Search(kSearchAdd | kSearchPatternFlag, DetailFields::Description, kRelationEqual, std::intptr_t(jn));
  ASSERT_EQ(lines->Count(), 7);
  // Only the JN line goes. A filter that rebuilt the selection from all visible transactions,
  // instead of narrowing the caller's, would leave 9 lines here, with DII, SOI and QU among them.
  EXPECT_EQ(RemoveInaccessibleDetailLines(*lines), 1);
  EXPECT_EQ(lines->Count(), 6) << "JNS stays: Stock Journals is held";
}

}  // namespace
