// The record and selection built-ins on a real document: ReplaceField over searches and
// selections with its errors, records another holder has locked left alone, selections
// built, combined, sorted and counted, budgets set (a ledger code that already ends in its
// dash included), name codes suggested and reference numbers drawn and given back; and
// the "no document" answers without one.
#include "script/builtins/record_builtins.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "documents/transaction_attachments.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "script/builtins/book_builtin_args.h"
#include "script/builtins/book_document_test_util.h"
#include "script/builtins/replace_field.h"
#include "script/global_value_source.h"
#include "script/record_evaluation.h"
#include "selection/local_selection.h"
#include "storage/file_system.h"
#include "storage/shared_lock_file.h"

namespace {

// The sequence number of the record of the table whose field has the text.
std::uint32_t SequenceOf(std::int16_t table, std::int16_t field, const char* text) {
  OwnedRecord record = NewRecordOnSelection(table);
  Str255 key;
  StringToPStr(text, key);
  record->Selection()->Search(kSearchNew, field, kRelationEqual, reinterpret_cast<std::intptr_t>(key));
  return record->Selection()->Count() == 1 ? record->Selection()->CurrentSequenceNumber() : 0;
}

// A holder of the document's shared locks other than the program's own.
class OtherUser {
 public:
  OtherUser() { EXPECT_EQ(mLocks.Open(GlobalValueSource().DocumentPath()), noErr); }
  bool Lock(std::int16_t table, std::uint32_t sequence) { return mLocks.TryLock(RecordLockKey(table, sequence)); }

 private:
  CSharedLockFile mLocks;
};

class RecordBuiltinsTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    book_test::AddName("ABC", "Acme Ltd", 30, true, 12.5, MakeDate(3, 2, 2024));
    book_test::AddName("CDE", "Cable Works", 45, false, 0, 0);
    book_test::AddName("FGH", "Fig Holdings", 7, false, 0, 0);
  }
  // The code of the record at a position of the selection value of the expression.
  std::string CodeAt(const std::string& expression, std::int32_t position) {
    ScriptValue value = Evaluate(expression);
    std::string code = "#no selection";
    if (value.kind == kValueSelection) {
      OwnedRecord record(NewRecordForTable(kNameTable));
      record->AttachSelection(value.payload.selection);
      Str255 text;
      code = record->LoadAt(position) ? (record->GetFieldText(NameFields::Code, text), PStrToString(text)) : "#none";
    }
    value.Clear();
    return code;
  }
};

TEST_F(RecordBuiltinsTest, ReplaceFieldChangesTheRecordsFound) {
  ExpectCases({
      {"ReplaceField(\"Name.Comment\", \"Hold\", \"\\\"held \\\" + Code\")", "1"},
      {"Lookup(\"ABC\", \"Name.Comment\")", "held ABC"},
      {"Lookup(\"CDE\", \"Name.Comment\")", "Comment on CDE"},
      {"ReplaceField(\"name.creditlimit\", \"1\", \"DebtorTerms * 2\")", "3"},  // letter case aside
      {"SumSelection(\"Name.CreditLimit\", \"1\")", "164"},
      {"ReplaceField(\"Name.CreditLimit\", \"Code = \\\"XYZ\\\"\", \"1\")", "0"},
  });
  Keep("held", "CreateSelection(\"Name\", \"Hold\")");
  EXPECT_EQ(Shown("ReplaceField(\"Name.CreditLimit\", held, \"5\")"), "1");
  EXPECT_EQ(Shown("Lookup(\"ABC\", \"Name.CreditLimit\")"), "5");
}

// Only what the schema lets Replace change is changed, and only with values the field
// takes: a script answers the count written, 0 when refused, and the records stay as they
// were. The support debug mode opens every field after the header.
TEST_F(RecordBuiltinsTest, ReplaceFieldChangesOnlyWhatTheFieldAllows) {
  ExpectCases({
      {"ReplaceField(\"Name.DebtorTerms\", \"1\", \"99\")", "0"},  // not replaceable
      {"ReplaceField(\"Name.Code\", \"1\", \"\\\"ZZZ\\\"\")", "0"},
      {"ReplaceField(\"Name.SequenceNumber\", \"1\", \"7\")", "0"},  // a header field
      {"ReplaceField(\"Name.D90Plus\", \"1\", \"7\")", "0"},         // kept by posting
      {"ReplaceField(\"Name.Name\", \"1\", \"\\\"a\\\" + Char(9)\")", "0"},  // a control character
      {"Lookup(\"ABC\", \"Name.DebtorTerms\") + Lookup(\"ABC\", \"Name.Name\")", "30Acme Ltd"},
      {"SumSelection(\"Name.D90Plus\", \"1\")", "0"},
      // A multi-line text keeps its line ends as the stored separator.
      {"ReplaceField(\"Name.Comment\", \"1\", \"\\\"a\\\" + Char(13) + \\\"b\\\"\")", "3"},
      {"Lookup(\"ABC\", \"Name.Comment\") = \"a\" + Char(11) + \"b\"", "1"},
      {"ReplaceField(\"Name.UserText\", \"1\", \"\\\"s\\\"\")", "3"},  // for scripts only
  });
  SetSupportDebugMode(true);
  EXPECT_EQ(Shown("ReplaceField(\"Name.DebtorTerms\", \"1\", \"99\")"), "3");
  EXPECT_EQ(Shown("ReplaceField(\"Name.SequenceNumber\", \"1\", \"7\")"), "0");
  SetSupportDebugMode(false);
  EXPECT_EQ(Shown("Lookup(\"CDE\", \"Name.DebtorTerms\")"), "99");
}

// A whole number is stored as given anywhere in its field's range, signed or unsigned by the
// schema, at both edges; one past an edge is "Number out of range" and the field keeps what
// it held, where only the number's low bits were stored (32768 in a signed short read back
// as -32768, and a heading account's flags came out wrong). The support debug mode opens the
// fields the schema keeps from scripts, among them Account.Flags. No table has an unsigned
// byte or short; the codec's own tests read those kinds' edges.
TEST_F(RecordBuiltinsTest, ReplaceFieldKeepsWholeNumbersInTheFieldsRange) {
  book_test::AddTransaction("T1", 201, {});
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  account->Clear();
  book_test::SetText(*account, AccountFields::Code, "1100");
  ASSERT_EQ(account->Write(), noErr);
  struct Case {
    const char* field;
    const char* search;
    const char* value;
    bool fits;
  };
  // Each refused number's low bits differ from what the field holds before it.
  const Case cases[] = {
      {"Account.ManualChequeNumDigits", "Code = `1100`", "-128", true},  // signed byte
      {"Account.ManualChequeNumDigits", "Code = `1100`", "127", true},
      {"Account.ManualChequeNumDigits", "Code = `1100`", "128", false},
      {"Account.ManualChequeNumDigits", "Code = `1100`", "0", true},
      {"Account.ManualChequeNumDigits", "Code = `1100`", "-129", false},
      {"Account.Flags", "Code = `1100`", "-32768", true},  // signed short
      {"Account.Flags", "Code = `1100`", "32767", true},
      {"Account.Flags", "Code = `1100`", "32768", false},
      {"Account.Flags", "Code = `1100`", "0", true},
      {"Account.Flags", "Code = `1100`", "-32769", false},
      {"Name.CreditLimit", "Code = `ABC`", "-2147483648", true},  // signed long
      {"Name.CreditLimit", "Code = `ABC`", "2147483647", true},
      {"Name.CreditLimit", "Code = `ABC`", "2147483648", false},
      {"Transaction.BankJNSeq", "OurRef = `T1`", "4294967295", true},  // unsigned long
      {"Transaction.BankJNSeq", "OurRef = `T1`", "4294967296", false},
      {"Transaction.BankJNSeq", "OurRef = `T1`", "0", true},
      {"Transaction.BankJNSeq", "OurRef = `T1`", "-1", false},
  };
  SetSupportDebugMode(true);
  std::map<std::string, std::string> held;
  for (const Case& c : cases) {
    const std::string replace = std::string("ReplaceField(\"") + c.field + "\", \"" + c.search + "\", \"" + c.value + "\")";
    const std::string read = std::string("Find(\"") + c.field + "\", \"" + c.search + "\", 1, \",\")";
    if (c.fits) {
      EXPECT_EQ(Shown(replace), "1") << replace;
      held[c.field] = c.value;
    } else {
      EXPECT_EQ(Error(replace), kErrNumberRange) << replace;
    }
    EXPECT_EQ(Shown(read), held[c.field]) << replace;
  }
  SetSupportDebugMode(false);
}

TEST_F(RecordBuiltinsTest, ReplaceFieldErrors) {
  Keep("ledgers", "CreateSelection(\"Ledger\", \"1\")");
  ExpectErrors({
      {"ReplaceField(\"Nam.Comment\", \"1\", \"1\")", kErrUnknownFile},
      {"ReplaceField(\"Name\", \"1\", \"1\")", kErrUnknownFile},  // no dot
      {"ReplaceField(\"Name.Nope\", \"1\", \"1\")", kErrUnknownIdentifier},
      {"ReplaceField(\"Name.Comment\", ledgers, \"1\")", kErrUnknownFile},
      {"ReplaceField(\"Name.Comment\", \"Code =\", \"1\")", kErrBadSearch},
      {"ReplaceField(\"Name.Comment\", \"1\", \"Code +\")", kErrBadEmbeddedExpression},
      {"ReplaceField(\"Name.Comment\", \"1\")", kErrWrongArgumentCount},
  });
  EXPECT_EQ(Shown("Lookup(\"ABC\", \"Name.Comment\")"), "Comment on ABC");  // nothing changed
  {
    SavedFlagRestorer perRecord;  // as inside a search or a sum
    ExpectErrors({{"ReplaceField(\"Name.Comment\", \"1\", \"1\")", kErrNotNow},
                  {"CreateSelection(\"Name\", \"1\")", kErrNotNow},
                  {"SetBudget(\"A\", \"1000\", Date(1, 2, 2024), 1)", kErrNotNow}});
  }
  gFileSys->readOnly = true;
  EXPECT_EQ(Error("ReplaceField(\"Name.Comment\", \"1\", \"1\")"), kErrPrivilege);
  EXPECT_EQ(Error("SetBudget(\"A\", \"1000\", Date(1, 2, 2024), 1)"), kErrPrivilege);
  gFileSys->readOnly = false;
}

TEST_F(RecordBuiltinsTest, RecordsAnotherUserHoldsAreLeftAlone) {
  book_test::AddLedger("1000", "", "BK", {});
  OtherUser other;
  ASSERT_TRUE(other.Lock(kNameTable, SequenceOf(kNameTable, NameFields::Code, "CDE")));
  ASSERT_TRUE(other.Lock(kLedgerTable, SequenceOf(kLedgerTable, LedgerFields::Concat, "1000-")));
  EXPECT_EQ(Shown("ReplaceField(\"Name.Comment\", \"1\", \"\\\"x\\\"\")"), "2");
  EXPECT_EQ(Shown("Lookup(\"CDE\", \"Name.Comment\")"), "Comment on CDE");
  EXPECT_EQ(Shown("Lookup(\"FGH\", \"Name.Comment\")"), "x");
  EXPECT_EQ(Error("SetBudget(\"A\", \"1000\", Date(1, 2, 2024), 1)"), kErrPrivilege);
}

// A copy of a local selection whose writes the engine refuses, as it does a record
// deleted through another selection; its clones refuse too.
class RefusingSelection : public CFilesystemSelection {
 public:
  explicit RefusingSelection(const CFilesystemSelection& other) : CFilesystemSelection(other) {}
  CObject* Clone() override { return new RefusingSelection(*this); }
  OSErr WriteRecord(const void*) override { return kRecordMissingErr; }
  OSErr WriteRecordWithMask(const void*, std::int16_t) override { return kRecordMissingErr; }
};

// A write the engine refuses stops Replace with -3 and nothing counted, for an ordinary and
// a maintained field alike; a maintained field is left alone while another user holds the
// record, as any other field is.
TEST_F(RecordBuiltinsTest, ReplaceReportsWritesThatFailAndLocksItDidNotGet) {
  Owned<CSelection> names(NewSelection(kNameTable));
  names->SelectAll();
  ASSERT_EQ(names->Count(), 3);
  RefusingSelection refusing(dynamic_cast<CFilesystemSelection&>(*names));
  SetSupportDebugMode(true);  // D90Plus, a maintained field, is open to Replace only then
  for (const std::int16_t field : {NameFields::Comment, NameFields::D90Plus}) {
    std::int32_t changed = -1;
    EXPECT_EQ(ReplaceFieldInSelection(field, "7", refusing, false, true, &changed), kReplaceValueRefused) << field;
    EXPECT_EQ(changed, 0) << field;
  }
  EXPECT_EQ(Shown("Lookup(\"ABC\", \"Name.Comment\") + \"/\" + SumSelection(\"Name.D90Plus\", \"1\")"),
            "Comment on ABC/0");

  OtherUser other;
  ASSERT_TRUE(other.Lock(kNameTable, SequenceOf(kNameTable, NameFields::Code, "CDE")));
  std::int32_t changed = -1;
  EXPECT_EQ(ReplaceFieldInSelection(NameFields::D90Plus, "7", *names, false, true, &changed), kReplaceSomeLocked);
  SetSupportDebugMode(false);
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(Shown("Lookup(\"CDE\", \"Name.D90Plus\") + \"/\" + Lookup(\"FGH\", \"Name.D90Plus\")"), "0/7");
}

TEST_F(RecordBuiltinsTest, SelectionsAreBuiltCombinedSortedAndCounted) {
  ExpectCases({
      {"RecordsSelected(CreateSelection(\"Name\", \"1\"))", "3"},
      {"RecordsSelected(CreateSelection(\"name\", \"Hold\"))", "1"},
      {"RecordsSelected(IntersectSelection(CreateSelection(\"Name\", \"1\"), \"DebtorTerms > 20\"))", "2"},
      {"RecordsSelected(IntersectSelection(CreateSelection(\"Name\", \"DebtorTerms > 20\"), "
       "CreateSelection(\"Name\", \"DebtorTerms < 40\")))", "1"},
      {"RecordsSelected(UnionSelection(CreateSelection(\"Name\", \"Hold\"), \"DebtorTerms < 10\"))", "2"},
      {"RecordsSelected(UnionSelection(CreateSelection(\"Name\", \"Hold\"), CreateSelection(\"Name\", \"Hold\")))",
       "1"},
      {"RecordsSelected(\"Name\", \"*\")", "3"},
      {"RecordsSelected(\"Name\", \"**\")", "0"},  // no list window: nothing highlighted
      {"RecordsSelected(\"Nope\", \"*\")", "-1"},
      {"RecordsSelected(\"Log\", \"*\")", "-1"},  // no main list
  });
  EXPECT_EQ(CodeAt("CreateSelection(\"Name\", \"1\", \"DebtorTerms\")", 0), "FGH");
  EXPECT_EQ(CodeAt("CreateSelection(\"Name\", \"1\", \"DebtorTerms\", 1)", 0), "CDE");
  EXPECT_EQ(CodeAt("CreateSelection(\"Name\", \"1\", \"0 - DebtorTerms\")", 0), "CDE");  // an expression
  EXPECT_EQ(CodeAt("UnionSelection(CreateSelection(\"Name\", \"Hold\"), \"1\", \"Code\", 1)", 2), "ABC");
  Keep("ledgers", "CreateSelection(\"Ledger\", \"1\")");
  ExpectErrors({
      {"CreateSelection(\"Nope\", \"1\")", kErrUnknownFile},
      {"CreateSelection(\"Name\", \"Code =\")", kErrBadSearch},
      {"CreateSelection(\"Name\")", kErrWrongArgumentCount},
      {"IntersectSelection(CreateSelection(\"Name\", \"1\"), ledgers)", kErrCannotAdd},
      {"UnionSelection(CreateSelection(\"Name\", \"1\"), ledgers)", kErrCannotAdd},
      {"IntersectSelection(\"Name\", \"1\")", kErrTypeConversion},
      {"UnionSelection(CreateSelection(\"Name\", \"1\"), \"Code =\")", kErrBadSearch},
      {"RecordsSelected(3)", kErrWrongArgumentCount},
  });
}

TEST_F(RecordBuiltinsTest, SetBudgetWritesTheLedgersBudget) {
  book_test::AddLedger("1000", "", "BK", {});
  book_test::AddLedger("4000", "", "IN", {});
  ExpectCases({
      {"SetBudget(\"A\", \"1000\", Date(15, 2, 2024), 1234.4)", "0"},
      {"SetBudget(\"B\", \"1000-\", Date(15, 2, 2024), 99.5)", "0"},  // already ends in its dash
      {"SetBudget(\"Bravo\", \"4000\", Date(1, 1, 2024), -7)", "0"},
  });
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  const std::int16_t february = periods->DateToPeriodExtended(MakeDate(15, 2, 2024));
  const std::int16_t january = periods->DateToPeriodExtended(MakeDate(1, 1, 2024));
  auto budget = [&](const char* code, std::int16_t period, bool b) {
    Str255 key;
    StringToPStr(code, key);
    ledger->Selection()->Search(kSearchNew, LedgerFields::Concat, kRelationEqual,
                                reinterpret_cast<std::intptr_t>(key));
    return ledger->ReadCurrent() == noErr ? static_cast<CLedger&>(*ledger).RBudget(period, b) : -999;
  };
  EXPECT_EQ(budget("1000-", february, false), 1234);
  EXPECT_EQ(budget("1000-", february, true), 100);
  EXPECT_EQ(budget("4000-", january, true), -7);
  ExpectErrors({
      {"SetBudget(\"C\", \"1000\", Date(15, 2, 2024), 1)", 31},
      {"SetBudget(\"A\", \"1000\", 15, 1)", kErrDateRequired},
      {"SetBudget(\"A\", \"1000\", Date(15, 2, 2024), 2000000000)", kErrNumberRange},
      {"SetBudget(\"A\", \"9999\", Date(15, 2, 2024), 1)", kErrBadSearch},
      {"SetBudget(\"A\", \"1000\", Date(15, 2, 2024))", kErrWrongArgumentCount},
  });
}

TEST_F(RecordBuiltinsTest, NameCodesAndReferenceNumbers) {
  const std::string code = Text("SuggestNameCode(\"Mc Donald\")");
  EXPECT_EQ(code.substr(0, 3), "MC_") << code;
  EXPECT_EQ(Text("SuggestNameCode(\"@bc\")").substr(0, 3), "_BC");
  SetText("first", Text("GetNextReference(\"DI\")"));
  const std::string second = Text("GetNextReference(\"DI\")");
  EXPECT_NE(second, Text("first"));
  EXPECT_EQ(Shown("TryPutBackReference(\"DI\", first)"), "0");  // not the last one issued
  SetText("second", second);
  EXPECT_EQ(Shown("TryPutBackReference(\"DI\", second)"), "1");
  EXPECT_EQ(Text("GetNextReference(\"DI\")"), second);  // handed out again
  EXPECT_EQ(Error("GetNextReference()"), kErrWrongArgumentCount);
}

TEST_F(RecordBuiltinsTest, TheHasScanFlagOfATransaction) {
  book_test::AddTransaction("T1", 202, {{"1000-", 10}});
  const std::uint32_t sequence = SequenceOf(kTransactionTable, TransactionFields::OurRef, "T1");
  ASSERT_NE(sequence, 0u);
  auto flags = [&] {
    OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
    transaction->Selection()->Search(kSearchNew, 1, kRelationEqual, std::intptr_t(sequence));
    return transaction->ReadCurrent() == noErr ? RawValue<std::uint32_t>(*transaction, TransactionFields::Flags) : 0;
  };
  EXPECT_TRUE(SetTransactionHasScan(sequence, true));
  EXPECT_EQ(flags() & 0x100000u, 0x100000u);
  EXPECT_TRUE(SetTransactionHasScan(sequence, false));
  EXPECT_EQ(flags() & 0x100000u, 0u);
  EXPECT_FALSE(SetTransactionHasScan(sequence + 1000, true));
  OtherUser other;
  ASSERT_TRUE(other.Lock(kTransactionTable, sequence));
  EXPECT_FALSE(SetTransactionHasScan(sequence, true));
  EXPECT_EQ(flags() & 0x100000u, 0u);
}

// Without a document every one of them answers error 20.
class RecordBuiltinsWithoutDocumentTest : public builtin_test::BuiltinTest {};

TEST_F(RecordBuiltinsWithoutDocumentTest, NeedADocument) {
  ExpectErrors({
      {"ReplaceField(\"Name.Comment\", \"1\", \"1\")", 20},
      {"SetBudget(\"A\", \"1000\", Date(1, 2, 2024), 1)", 20},
      {"CreateSelection(\"Name\", \"1\")", 20},
      {"RecordsSelected(\"Name\", \"*\")", 20},
      {"SuggestNameCode(\"Acme\")", 20},
      {"GetNextReference(\"DI\")", 20},
      {"TryPutBackReference(\"DI\", \"1\")", 20},
  });
}

}  // namespace
