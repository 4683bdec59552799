// Stashed bytes: a field whose stash depends on the text alone takes the worked-out bytes,
// and they read back as the stash does over whatever the field held; other fields are left
// to their stash.
#include "import/stashed_bytes.h"

#include <gtest/gtest.h>

#include "import/transaction_import_test_util.h"

namespace {

using namespace trn_import_test;

using StashedBytesTest = TransactionImportTest;

TEST_F(StashedBytesTest, TheBytesReadBackAsTheStashOverAnyEarlierValue) {
  struct Case {
    std::int16_t table, field;
    const char* text;
    bool resolved;
    bool keepsCleared;  // the stash leaves a cleared record as it is
  };
  const Case cases[] = {
      {kTransactionTable, TransactionFields::Gross, "12.50", true, false},
      {kTransactionTable, TransactionFields::ProdPriceCode, "", true, true},  // an empty code stashes "A", as cleared
      {kTransactionTable, TransactionFields::TransDate, "", true, false},  // a cleared date is not an empty one
      {kNameTable, NameFields::CreditLimit, "250", true, false},
      {kNameTable, NameFields::Phone, "", true, true},
      {kTransactionTable, TransactionFields::TheirRef, "", true, true},  // a text: the same text over a longer one
      {kDetailTable, DetailFields::JobCode, "", true, true},
      {kTransactionTable, TransactionFields::Description, "a long text", false, false},
      // Texts whose stash is refused with a word: read as usual each time, so said each time.
      {kTransactionTable, TransactionFields::Gross, "400888888888880", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.table) + "/" + std::to_string(c.field) + " \"" + c.text + "\"");
    Str255 text;
    StringToPStr(c.text, text);
    CStashedBytes bytes;
    EXPECT_EQ(bytes.Resolve(c.table, c.field, text), c.resolved);
    EXPECT_EQ(bytes.KeepsCleared(), c.keepsCleared);
    if (!c.resolved) continue;
    OwnedRecord stashed = NewRecordOnSelection(c.table);
    OwnedRecord copied = NewRecordOnSelection(c.table);
    for (CRecord* record : {stashed.get(), copied.get()}) {
      record->Clear();
      Str255 earlier;
      StringToPStr(c.field == TransactionFields::TheirRef || c.table == kDetailTable ? "A LONGER TEXT" : "7", earlier);
      record->Stash(c.field, earlier);
    }
    stashed->Stash(c.field, text);
    bytes.Apply(*copied);
    EXPECT_EQ(TextOf(*copied, c.field), TextOf(*stashed, c.field));
    EXPECT_NE(TextOf(*copied, c.field), "7");
    EXPECT_NE(TextOf(*copied, c.field), "A LONGER TEXT");
    // Nothing else of the record moved.
    for (std::int16_t other = kRecordHeaderFields; other < copied->Table()->fieldCount; ++other) {
      if (other != c.field && !CRecord::IsLongTextField(copied->Field(other))) {
        EXPECT_EQ(TextOf(*copied, other), TextOf(*stashed, other)) << "field " << other;
      }
    }
  }
}

// The empty texts of every line field that takes them, merged: over a record of other bytes,
// the same data as applying each in turn, in fewer copies where fields lie side by side; a
// field added again takes its later bytes.
TEST_F(StashedBytesTest, MergedBytesApplyAsEachInTurn) {
  const Str255 empty = {0};
  Str255 later;
  StringToPStr("LATER", later);
  std::vector<CStashedBytes> each;
  OwnedRecord probe = NewRecordOnSelection(kDetailTable);
  for (std::int16_t field = kRecordHeaderFields; field < probe->Table()->fieldCount; ++field) {
    CStashedBytes bytes;
    if (bytes.Resolve(kDetailTable, field, empty)) each.push_back(bytes);
  }
  ASSERT_GE(each.size(), 4u);
  CStashedBytes again;
  ASSERT_TRUE(again.Resolve(kDetailTable, DetailFields::JobCode, later));
  each.push_back(again);
  CMergedBytes merged;
  for (const CStashedBytes& bytes : each) merged.Add(bytes);
  EXPECT_LT(merged.Copies(), each.size());
  OwnedRecord inTurn = NewRecordOnSelection(kDetailTable);
  OwnedRecord atOnce = NewRecordOnSelection(kDetailTable);
  const std::size_t size = std::size_t(probe->Table()->RecordLength() - kRecordHeaderBytes);
  for (CRecord* record : {inTurn.get(), atOnce.get()}) {
    record->Clear();
    for (std::size_t at = 0; at < size; ++at) record->RecordData()[at] = static_cast<unsigned char>(at * 7 + 3);
  }
  for (const CStashedBytes& bytes : each) bytes.Apply(*inTurn);
  merged.Apply(*atOnce);
  EXPECT_EQ(std::vector<unsigned char>(inTurn->RecordData(), inTurn->RecordData() + size),
            std::vector<unsigned char>(atOnce->RecordData(), atOnce->RecordData() + size));
  EXPECT_EQ(TextOf(*atOnce, DetailFields::JobCode), TextOf(*inTurn, DetailFields::JobCode));
}

}  // namespace
