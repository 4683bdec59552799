#include "records/field_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/pstring.h"
#include "records/record_services.h"
#include "records/schema_tables.h"

namespace {

using Items = std::vector<std::pair<std::string, std::int32_t>>;

// A field list of the current schema, disposed with its items.
class FieldListTest : public testing::Test {
 protected:
  FieldListTest() : schema(&CurrentSchema()) {}
  ~FieldListTest() override {
    list->DisposeAll();
    SetSupportDebugMode(false);
    gUsesTwoTaxAmounts = nullptr;
  }

  Items Contents() const {
    Items items;
    for (std::int32_t i = 1; i <= list->Count(); ++i) {
      const CNameString* item = list->NameAt(i);
      items.emplace_back(item->Text() ? PStrToString(item->Text()) : "", item->value);
    }
    return items;
  }
  void Append(const std::string& text, std::int32_t value) {
    list->AppendNameString(PStrConstant(("p" + text).c_str()), value);
  }

  StCurrentSchema schema;
  CFieldList* list = new CFieldList;
};

TEST_F(FieldListTest, FillsFromATableInEachMode) {
  // Login: Slot (0) and FREE (3) are hidden.
  list->FillFromTable(kLoginTable);
  Items items = Contents();
  ASSERT_EQ(items.size(), 15u);
  EXPECT_EQ(items[0], (std::pair<std::string, std::int32_t>{"SequenceNumber", 1}));
  EXPECT_EQ(items[2], (std::pair<std::string, std::int32_t>{"Initials", 4}));
  EXPECT_EQ(items.back(), (std::pair<std::string, std::int32_t>{"SettingsDonor", 16}));

  list->DisposeItems();
  list->FillFromTable(kLoginTable | kFieldListRecordFields);
  items = Contents();
  ASSERT_EQ(items.size(), 13u);  // the four header fields left out
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].second, -std::int32_t(i + 4));
  EXPECT_EQ(items[0].first, "Initials");

  list->DisposeItems();
  list->FillFromTable(std::int32_t(0x80000000u | kLoginTable));
  items = Contents();
  ASSERT_EQ(items.size(), 15u);
  EXPECT_EQ(items[0].second, 1 + kFieldListAllFields);
  EXPECT_EQ(items[2].second, 4 + kFieldListAllFields);

  // The support debug mode lists hidden fields too.
  list->DisposeItems();
  SetSupportDebugMode(true);
  list->FillFromTable(kLoginTable);
  items = Contents();
  ASSERT_EQ(items.size(), 17u);
  EXPECT_EQ(items[0], (std::pair<std::string, std::int32_t>{"Slot", 0}));
  EXPECT_EQ(items[3], (std::pair<std::string, std::int32_t>{"FREE", 3}));

  list->DisposeItems();
  list->FillFromTable(99);
  EXPECT_EQ(list->Count(), 0);
}

TEST_F(FieldListTest, AddsQualifiedNamesOnce) {
  list->AddTableFields(kLoginTable);
  Items items = Contents();
  ASSERT_EQ(items.size(), 15u);  // Slot and FREE are hidden
  EXPECT_EQ(items[0], (std::pair<std::string, std::int32_t>{"Login.SequenceNumber", 1}));
  EXPECT_EQ(items[2], (std::pair<std::string, std::int32_t>{"Login.Initials", 4}));

  // Adding the same table again stops at its first name and returns that item.
  const CNameString* found = list->AddTableFields(kLoginTable);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(PStrToString(found->Text()), "Login.SequenceNumber");
  EXPECT_EQ(list->Count(), 15);

  // A prefix replaces the table's name; dotted names keep their own without one.
  list->DisposeItems();
  list->AddTableFields(kLoginTable, PStrConstant("pWho"));
  EXPECT_EQ(Contents()[2].first, "Who.Initials");
  list->DisposeItems();
  list->AddTableFields(kDetailTable);
  EXPECT_EQ(Contents()[0].first, "Detail.SequenceNumber");
  list->DisposeItems();
  list->AddTableFields(kDetailTable, PStrConstant("pLine"));
  items = Contents();
  EXPECT_EQ(items[0].first, "Line.SequenceNumber");
  EXPECT_EQ(items[2], (std::pair<std::string, std::int32_t>{"Line.ParentSeq", 4}));

  // A separator of the same text does not count as the name being listed.
  list->DisposeItems();
  Append("Login.SequenceNumber", kFieldListSeparator);
  EXPECT_EQ(list->AddTableFields(kLoginTable), nullptr);
  EXPECT_EQ(list->Count(), 16);
}

TEST_F(FieldListTest, AddsTheComputedDetailAmounts) {
  list->AddTableFields(kDetailAmountsTable);
  EXPECT_EQ(Contents(), (Items{{"Detail.Net", kDetailNetValue}}));
  list->DisposeItems();
  gUsesTwoTaxAmounts = [] { return true; };
  list->AddTableFields(kDetailAmountsTable, PStrConstant("pLine"));
  EXPECT_EQ(Contents(),
            (Items{{"Line.Net", 12}, {"Line.Tax1Amt", 11}, {"Line.Tax2Amt", 11}}));
}

TEST_F(FieldListTest, SortsEachRunBetweenSeparators) {
  for (const auto& [text, value] : Items{{"zeta", 1}, {"Alpha", 2}, {"alp", 3}, {"(-", -1}, {"b", 4}, {"", 5},
                                         {"B2", 6}, {"A", 7}, {"(-", -1}, {"(-", -1}, {"only", 8}}) {
    Append(text, value);
  }
  list->SortByName();
  EXPECT_EQ(Contents(), (Items{{"alp", 3}, {"Alpha", 2}, {"zeta", 1}, {"(-", -1}, {"", 5}, {"A", 7}, {"b", 4},
                               {"B2", 6}, {"(-", -1}, {"(-", -1}, {"only", 8}}));
}

}  // namespace
