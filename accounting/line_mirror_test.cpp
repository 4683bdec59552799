// The line mirror against a real document: lines kept from an earlier load mirror a list as
// new lines do, and rows kept from an earlier list take a list's lines as new rows do,
// whatever the lists' lengths, short rows and the state a posting left on a line or row.
#include "accounting/line_mirror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "accounting/books_test_util.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/sub_file.h"
#include "records/sub_record.h"

using namespace books_test;

namespace {

class LineMirrorTest : public BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    selection.reset(NewSelection(kDetailTable));
  }
  void TearDown() override {
    for (CSubFile* list : lists) list->Dispose();
    selection.reset();
    BooksTest::TearDown();
  }

  // A list of rows, one a line: its account and debit; a row of `shortBy` bytes less than
  // a whole one ends before the line's last fields.
  CSubFile& List(const std::vector<std::pair<std::string, double>>& lines, std::size_t shortBy = 0) {
    CSubFile& records = Lines(lines);
    CSubFile* list = new CSubFile;
    list->Init(selection.get(), kDetailTable);
    for (std::int32_t i = 1; i <= records.Count(); ++i) {
      CSubRecord* row = list->MakeSubRecord();
      std::memcpy(row->Data().data(), static_cast<CRecord*>(records.ItemAt(i))->RecordData(), row->Data().size());
      row->Data().resize(row->Data().size() - shortBy);
      list->Append(row);
    }
    lists.push_back(list);
    return *list;
  }
  // A list of detail records, one a line: its account and debit.
  CSubFile& Lines(const std::vector<std::pair<std::string, double>>& lines) {
    CSubFile* list = new CSubFile;
    list->Init(selection.get(), kDetailTable);
    for (const auto& [account, debit] : lines) {
      CRecord* line = NewSubRecordForTable(kDetailTable);
      line->AttachSelection(selection.get());
      SetText(*line, DetailFields::Account, account);
      SetMoney(*line, DetailFields::Debit, debit);
      SetText(*line, DetailFields::Description, "line of " + account);
      list->Append(line);
    }
    lists.push_back(list);
    return *list;
  }
  // What a list's rows hold: each row's bytes, table, selection and new flag.
  static std::vector<std::string> Rows(CSubFile& list) {
    std::vector<std::string> rows;
    for (std::int32_t i = 1; i <= list.Count(); ++i) {
      const CSubRecord& row = *list.SubRecord(i);
      rows.push_back(std::string(row.Data().begin(), row.Data().end()) + " table " + std::to_string(row.Table()) +
                     (row.Selection() == list.selection ? " bound" : " other") + (row.isNew ? " new" : " old"));
    }
    return rows;
  }

  // What a line holds: its fields' bytes and the state beyond them.
  static std::string Image(CDetail& line) {
    const std::size_t length = std::size_t(line.Selection()->RecordLength() - 16);
    std::string image(reinterpret_cast<const char*>(line.RecordData()), length);
    image += " new " + std::to_string(line.isNew) + " lock " + std::to_string(line.lockToken) + " adjust " +
             std::to_string(line.receivedQtyAdjust) + " description " + (line.fullDescription ? "kept" : "none");
    return image;
  }
  static std::vector<std::string> Images(CLineMirror& mirror) {
    std::vector<std::string> images;
    for (std::int32_t i = 0; i < mirror.Count(); ++i) images.push_back(Image(mirror.Line(i)));
    return images;
  }

  Owned<CSelection> selection;
  std::vector<CSubFile*> lists;
};

// Successive lists of lines (account and debit), longer, shorter and empty in turn; rows
// made of the fifth are shorter than a line by the bytes given.
struct SLoad {
  std::vector<std::pair<std::string, double>> lines;
  std::size_t shortBy = 0;
};
const SLoad kLoads[] = {
    {{{"4000-", 10}, {"1100-", 0}, {"5000-A", 2.5}}},
    {{{"4100-", 7}}},
    {{}},
    {{{"2000-", 1}, {"2100-", 2}, {"4000-", 3}, {"5100-", 4}}},
    {{{"3000-", 9}, {"3100-", 8}}, 40},
    {{{"6000-", 5}, {"6100-", 6}, {"6200-", 7}}},
};

TEST_F(LineMirrorTest, KeptLinesMirrorEachListAsNewLinesDo) {
  CLineMirror kept(selection.get());
  kept.KeepLines(true);
  int load = 0;
  for (const SLoad& each : kLoads) {
    SCOPED_TRACE(load);
    CSubFile* list = &List(each.lines, each.shortBy);
    CLineMirror fresh(selection.get());
    fresh.Load(*list);
    kept.Load(*list);
    ASSERT_EQ(kept.Count(), list->Count());
    EXPECT_EQ(Images(kept), Images(fresh));
    // What a posting may leave on a line beyond its fields: the next load makes it anew.
    if (kept.Count() > 1) {
      kept.Line(0).receivedQtyAdjust = 2;
      kept.Line(1).fullDescription = std::make_unique<std::string>("a whole description");
    }
    if (kept.Count() > 0) SetMoney(kept.Line(kept.Count() - 1), DetailFields::Credit, 1);
    ++load;
  }
}

// Lines lent their rows' buffers mirror each list as loaded lines do; the rows get their
// bytes back whole (given back, or before a load), or with a line's change (a store, which
// leaves the lines as they were).
TEST_F(LineMirrorTest, LentLinesMirrorAsLoadedOnesAndTheRowsTakeTheirBytesBack) {
  CLineMirror lent(selection.get());
  lent.KeepLines(true);
  int load = 0;
  for (const SLoad& each : kLoads) {
    SCOPED_TRACE(load++);
    CSubFile& list = List(each.lines, each.shortBy);
    CSubFile& copy = List(each.lines, each.shortBy);
    const std::vector<std::string> given = Rows(list);
    CLineMirror fresh(selection.get());
    fresh.Load(copy);
    for (int round = 0; round < 2; ++round) {
      lent.Lend(list);
      EXPECT_EQ(Images(lent), Images(fresh));
      lent.GiveBack(list);
      EXPECT_EQ(Rows(list), given);
    }
    lent.Lend(list);
    lent.Load(list);
    EXPECT_EQ(Rows(list), given) << "a load gives back first";
    lent.Lend(list);
    if (lent.Count() > 0) {
      SetMoney(lent.Line(0), DetailFields::Credit, 3);
      SetMoney(fresh.Line(0), DetailFields::Credit, 3);
    }
    lent.Store(list);
    fresh.Store(copy);
    EXPECT_EQ(Rows(list), Rows(copy));
    EXPECT_EQ(Images(lent), Images(fresh));
  }
}

// A view answers with the records themselves, after giving back what was lent, and ends at
// the next give-back or load; records of another count, or items that are no detail
// records, are not viewed.
TEST_F(LineMirrorTest, ViewedLinesAreTheRecordsThemselvesUntilTheNextGiveBack) {
  CLineMirror mirror(selection.get());
  mirror.KeepLines(true);
  int load = 0;
  for (const SLoad& each : kLoads) {
    SCOPED_TRACE(load++);
    CSubFile& list = List(each.lines);
    CSubFile& records = Lines(each.lines);
    const std::vector<std::string> given = Rows(list);
    mirror.Lend(list);
    ASSERT_TRUE(mirror.View(list, records));
    EXPECT_EQ(Rows(list), given) << "a view gives back first";
    ASSERT_EQ(mirror.Count(), records.Count());
    for (std::int32_t i = 0; i < mirror.Count(); ++i) EXPECT_EQ(&mirror.Line(i), records.ItemAt(i + 1));
    mirror.GiveBack(list);
    CLineMirror fresh(selection.get());
    fresh.Load(list);
    mirror.Load(list);
    EXPECT_EQ(Images(mirror), Images(fresh)) << "the view ended";
    std::vector<std::pair<std::string, double>> more = each.lines;
    more.push_back({"9000-", 1});
    EXPECT_FALSE(mirror.View(list, Lines(more))) << "records of another count";
    if (records.Count() > 0) EXPECT_FALSE(mirror.View(list, list)) << "rows are no detail records";
    EXPECT_EQ(Images(mirror), Images(fresh)) << "nothing viewed";
  }
}

TEST_F(LineMirrorTest, RefilledRowsHoldWhatNewRowsHold) {
  std::vector<CSubFile*> lines;
  for (const SLoad& each : kLoads) lines.push_back(&Lines(each.lines));
  CLineMirror mirror(selection.get());
  CSubFile& kept = List({});
  for (std::size_t load = 0; load < lines.size(); ++load) {
    SCOPED_TRACE(load);
    CSubFile& fresh = List({});
    mirror.MakeRows(fresh, *lines[load]);
    std::vector<const CSubRecord*> before;
    for (std::int32_t i = 1; i <= kept.Count(); ++i) before.push_back(kept.SubRecord(i));
    mirror.RefillRows(kept, *lines[load]);
    EXPECT_EQ(Rows(kept), Rows(fresh));
    // The rows it held are the rows it holds (none made for those).
    for (std::int32_t i = 1; i <= kept.Count() && std::size_t(i) <= before.size(); ++i)
      EXPECT_EQ(kept.SubRecord(i), before[std::size_t(i - 1)]);
    // What a write leaves on its rows: link, order number, the new flag cleared.
    for (std::int32_t i = 1; i <= kept.Count(); ++i) {
      kept.SubRecord(i)->SetNumber(DetailFields::ParentSeq, 900 + i);
      kept.SubRecord(i)->SetNumber(kSubRecordOrderField, i);
      kept.SubRecord(i)->isNew = false;
    }
  }
  // A list holding a row MakeRows would not make (shorter than a line) is made anew.
  CSubFile& shortRows = List({{"6000-", 5}, {"6100-", 6}}, 40);
  CSubFile& fresh = List({});
  mirror.MakeRows(fresh, *lines[0]);
  mirror.RefillRows(shortRows, *lines[0]);
  EXPECT_EQ(Rows(shortRows), Rows(fresh));
}

}  // namespace
