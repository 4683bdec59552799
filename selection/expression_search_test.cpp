// Full-text searches (record texts with sticky notes and a line's transaction, and the texts
// of sub-records) and expression searches that select parents through their sub-records, over
// the generated book with memos, sticky notes, products and build rows added; results
// checked against SQLite or against the records the fixture wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/object.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_book_test_util.h"
#include "storage/field_codec.h"

namespace {

using namespace search_book;

// Writes one record of a table with the given fields; answers its slot and sequence number.
struct Written {
  std::uint32_t slot = 0;
  std::uint32_t sequence = 0;
};
Written WriteRecord(CLFile* file, std::int16_t table, const std::vector<std::pair<std::int16_t, std::string>>& texts,
                    const std::vector<std::pair<std::int16_t, std::uint32_t>>& longs,
                    const std::vector<std::pair<std::int16_t, std::uint16_t>>& shorts = {}) {
  std::vector<unsigned char> data(std::size_t(CurrentSchema().tables[table].RecordLength() - kRecordHeaderBytes), 0);
  for (const auto& [field, text] : texts) PutText(At(data, table, field), text);
  for (const auto& [field, value] : longs) WriteLittle32(At(data, table, field), value);
  for (const auto& [field, value] : shorts) WriteLittle16(At(data, table, field), value);
  file->SetCurrentSlot(0);
  if (file->Write(data.data(), kWriteAllocate, false, 0, 0) != noErr) BV_FAIL("fixture: write");
  Written written{file->CurrentSlot(), file->CurrentSequenceNumber()};
  file->SetCurrentSlot(0);
  return written;
}

constexpr std::int16_t kMemoNameSeq = 4;
constexpr std::int16_t kMemoText = 9;
constexpr std::int16_t kStickyTable = 4;
constexpr std::int16_t kStickyOwner = 7;
constexpr std::int16_t kStickyMessage = 8;
constexpr std::int16_t kProductCode = 4;
constexpr std::int16_t kBuildProductSeq = 4;
constexpr std::int16_t kBuildPartCode = 7;

// The book with memos on every third name ("overdue account" or "likes rebates"), sticky
// notes on two transactions and one name, and three products of which two have build rows.
class ExpressionSearchTest : public SearchBookTest {
 protected:
  static void SetUpTestSuite() {
    SearchBookTest::SetUpTestSuite();
    CLFile* memos = sBook->db.Table(kMemoTable);
    Owned<CSelection> names(NewSelection(kNameTable));
    names->SelectAll();
    int k = 0;
    for (names->GoToFirst(); !names->EndSelection(); names->NextRecord(), ++k) {
      if (k % 3) continue;
      const bool overdue = k % 2 == 0;
      (overdue ? sOverdueNames : sRebateNames).push_back(names->CurrentSlot());
      WriteRecord(memos, kMemoTable, {{kMemoText, overdue ? "Memo overdue account" : "Memo likes rebates"}},
                  {{kMemoNameSeq, names->CurrentSequenceNumber()}});
    }
    names->GoToFirst();
    sNotedName = names->CurrentSlot();
    CLFile* notes = sBook->db.Table(kStickiesTable);
    WriteRecord(notes, kStickiesTable, {{kStickyMessage, "watch this one"}},
                {{kStickyOwner, names->CurrentSequenceNumber()}}, {{kStickyTable, kNameTable}});
    for (std::size_t i : {std::size_t(3), std::size_t(10)}) {
      WriteRecord(notes, kStickiesTable, {{kStickyMessage, "watch this one"}},
                  {{kStickyOwner, sBook->book[i].sequenceNumber}}, {{kStickyTable, kTransactionTable}});
    }
    CLFile* products = sBook->db.Table(kProductTable);
    CLFile* builds = sBook->db.Table(kBuildTable);
    for (const char* code : {"P1", "P2", "P3"}) {
      const Written product = WriteRecord(products, kProductTable, {{kProductCode, code}}, {});
      sProducts.push_back(product.slot);
      if (code[1] == '3') continue;
      WriteRecord(builds, kBuildTable, {{kBuildPartCode, code[1] == '1' ? "BOLT7" : "NUT"}},
                  {{kBuildProductSeq, product.sequence}});
      WriteRecord(builds, kBuildTable, {{kBuildPartCode, "WASHER"}}, {{kBuildProductSeq, product.sequence}});
    }
  }
  static void TearDownTestSuite() {
    SearchBookTest::TearDownTestSuite();
    sOverdueNames.clear();
    sRebateNames.clear();
    sProducts.clear();
  }

  // The destination's records after one unsliced walk over every record of the source table.
  std::vector<std::uint32_t> Found(std::int16_t destination, std::int16_t source, const char* text,
                                   std::int32_t* answer = nullptr) {
    Owned<CSelection> from(NewSelection(source));
    from->SelectAll();
    Owned<CSelection> to(NewSelection(destination));
    to->Clear();
    const std::int32_t result = to->SearchWithExpression(from.get(), text, 0, 0);
    if (answer) *answer = result;
    return Sorted(SelectedSlots(*to));
  }

  // An expected set that must not be empty, so that an equality with it means something.
  std::vector<std::uint32_t> Some(std::vector<std::uint32_t> slots) {
    EXPECT_FALSE(slots.empty());
    return slots;
  }

  static inline std::vector<std::uint32_t> sOverdueNames, sRebateNames, sProducts;
  static inline std::uint32_t sNotedName = 0;
};

TEST_F(ExpressionSearchTest, FullTextSearchesRecordTextsWithTheirNotes) {
  const std::vector<std::uint32_t> noted = Sorted({sBook->book[3].slot, sBook->book[10].slot});
  EXPECT_EQ(Found(kTransactionTable, kTransactionTable, "#fulltext1 sticky"), noted);
  EXPECT_EQ(Found(kTransactionTable, kTransactionTable, "#fulltext1 WATCH this"), noted);
  EXPECT_EQ(Found(kNameTable, kNameTable, "#fulltext1 #sticky"), std::vector<std::uint32_t>{sNotedName});
  // Letter case of the pattern and of the text does not matter.
  EXPECT_EQ(Found(kTransactionTable, kTransactionTable, "#fulltext1 aBaCuS"),
            Some(Sql("SELECT slot FROM trans WHERE instr(lower(theirref), 'abacus') > 0")));
  // A line's text carries its transaction's.
  EXPECT_EQ(Found(kDetailTable, kDetailTable, "#fulltext1 rEBATE"),
            Some(Sql("SELECT d.slot FROM detail d JOIN trans t ON d.parentseq = t.seq"
                " WHERE instr(lower(t.theirref), 'rebate') > 0")));
  // Lines found select their transactions through the indexed SequenceNumber.
  EXPECT_EQ(Found(kTransactionTable, kDetailTable, "#fulltext1 gst1"),
            Some(Sql("SELECT DISTINCT t.slot FROM trans t JOIN detail d ON d.parentseq = t.seq"
                " WHERE instr(lower(d.account), 'gst1') > 0")));
  // A Name's SequenceNumber has no index: nothing is selected through memos.
  EXPECT_TRUE(Found(kNameTable, kMemoTable, "#fulltext1 overdue").empty());
}

TEST_F(ExpressionSearchTest, SubRecordTextSearchSelectsParentsOfMatchingSubRecords) {
  EXPECT_EQ(Found(kTransactionTable, kTransactionTable, "#fulltext2:Gst1"),
            Some(Sql("SELECT DISTINCT t.slot FROM trans t JOIN detail d ON d.parentseq = t.seq"
                " WHERE instr(lower(d.account), 'gst1') > 0")));
  EXPECT_EQ(Found(kNameTable, kNameTable, "#fulltext2:OVERDUE"), Sorted(sOverdueNames));
  EXPECT_EQ(Found(kProductTable, kProductTable, "#fulltext2:bolt"), std::vector<std::uint32_t>{sProducts[0]});
  EXPECT_EQ(Found(kProductTable, kProductTable, "#fulltext2:washer"), Sorted({sProducts[0], sProducts[1]}));
  // A table without a searched sub-table, and a source of another table: nothing, at once.
  std::int32_t answer = 0;
  EXPECT_TRUE(Found(kAccountTable, kAccountTable, "#fulltext2:1", &answer).empty());
  EXPECT_EQ(answer, -1);
  EXPECT_TRUE(Found(kNameTable, kTransactionTable, "#fulltext2:a", &answer).empty());
  EXPECT_EQ(answer, -1);
}

// Code and character fields read as their text, as a record field in any expression does:
// an account's two-character Type compares with "SF", not with the number its bytes make.
TEST_F(ExpressionSearchTest, CodeFieldsCompareAsTheirText) {
  constexpr std::int16_t kAccountCode = 4;
  constexpr std::int16_t kAccountType = 5;
  CLFile* accounts = sBook->db.Table(kAccountTable);
  const Written surplus = WriteRecord(accounts, kAccountTable, {{kAccountCode, "3700"}}, {},
                                      {{kAccountType, TwoCharCode('S', 'F')}});
  const Written income = WriteRecord(accounts, kAccountTable, {{kAccountCode, "4000"}}, {},
                                     {{kAccountType, TwoCharCode('I', 'N')}});
  EXPECT_EQ(Found(kAccountTable, kAccountTable, "Type = \"SF\""), std::vector<std::uint32_t>{surplus.slot});
  EXPECT_EQ(Found(kAccountTable, kAccountTable, "Type = \"IN\" or Type > \"S\""),
            Sorted({surplus.slot, income.slot}));
  EXPECT_TRUE(Found(kAccountTable, kAccountTable, "Type = 21318").empty());
}

TEST_F(ExpressionSearchTest, SubRecordExpressionsSelectTheirParents) {
  EXPECT_EQ(Found(kNameTable, kMemoTable, "Memo.Text = \"Memo overdue account\""), Some(Sorted(sOverdueNames)));
  // The parent's own fields are seen beside the sub-record's.
  EXPECT_EQ(Found(kNameTable, kMemoTable, "Memo.Text = \"Memo likes rebates\" and Code >= \"D\""),
            Some(Sql("SELECT slot FROM name WHERE code >= 'D' AND slot IN (" + [] {
                  std::string list;
                  for (std::uint32_t slot : sRebateNames) list += (list.empty() ? "" : ",") + std::to_string(slot);
                  return list;
                }() + ")")));
  EXPECT_EQ(Found(kProductTable, kBuildTable, "Build.PartCode = \"NUT\" or Code = \"P1\""),
            Sorted({sProducts[0], sProducts[1]}));
  EXPECT_EQ(Found(kTransactionTable, kDetailTable, "Detail.Account = \"AR1148\" and Period > 10"),
            Some(Sql("SELECT DISTINCT t.slot FROM trans t JOIN detail d ON d.parentseq = t.seq"
                " WHERE d.account = 'ar1148' AND t.period > 10")));
  // Parents appended to a sorted selection go to the end of its order table, each under
  // its own address.
  Owned<CSelection> sorted(NewSelection(kTransactionTable));
  sorted->Search(kSearchNew, TransactionFields::Period, kRelationEqual, std::intptr_t(7));
  sorted->SortByField(1, int(TransactionFields::Gross), kDirectionDescending);
  Owned<CSelection> lines(NewSelection(kDetailTable));
  lines->SelectAll();
  ASSERT_EQ(sorted->SearchWithExpression(lines.get(), "Detail.Account = \"AR1148\"", 0, 0), -1);
  EXPECT_EQ(Sorted(SelectedSlots(*sorted)),
            Some(Sql("SELECT slot FROM trans WHERE period = 7 OR seq IN"
                     " (SELECT parentseq FROM detail WHERE account = 'ar1148')")));
  // Pairs that are not a parent over its sub-table answer -1 without searching.
  std::int32_t answer = 0;
  EXPECT_TRUE(Found(kProductTable, kMemoTable, "1", &answer).empty());
  EXPECT_EQ(answer, -1);
}

}  // namespace
