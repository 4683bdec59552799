// The Fields tab's lists: every field label row names a real field and a general-data slot
// of the right room, the captions and limits follow the rows, stored labels are cut to
// their limits without splitting UTF-8, and the contact roles split and join as the
// document keeps them (a ";" inside a name becomes a space, the list at most 255 bytes).
#include "lists/labels_list.h"

#include <gtest/gtest.h>

#include "documents/global.h"
#include "records/schema_tables.h"

namespace {

std::string Name(ConstStr255Param name) { return std::string(reinterpret_cast<const char*>(name + 1), name[0]); }

TEST(FieldLabelRows, EachRowNamesASchemaFieldAndASlotWithRoomForItsLimit) {
  const auto& rows = FieldLabelRows();
  ASSERT_EQ(rows.size(), 58u);
  for (const FieldLabelRow& row : rows) {
    const TableDescriptor& table = CurrentSchema().tables[row.table];
    bool found = false;
    for (std::int16_t f = 0; f < table.fieldCount; ++f) found |= Name(table.fields[f].name) == row.field;
    EXPECT_TRUE(found) << row.table << "." << row.field;
    const GlobalTextSlot* slot = FindGlobalTextSlot(row.slot);
    ASSERT_NE(slot, nullptr) << row.slot;
    EXPECT_EQ(std::int32_t(slot->capacity), row.limit + 1) << row.slot;
  }
}

TEST(ContactRoles, SplitAndJoinAsTheDocumentKeepsThem) {
  auto names = SplitContactRoles("Payables;Receivables;CEO");
  ASSERT_EQ(names.size(), 16u);
  EXPECT_EQ(names[2], "CEO");
  EXPECT_EQ(names[3], "") << "missing roles are empty";
  EXPECT_EQ(SplitContactRoles(kDefaultContactRoles)[15], "Role 16");
  names[0] = "Pay;ables";
  EXPECT_EQ(JoinContactRoles(names), "Pay ables;Receivables;CEO;;;;;;;;;;;;;");
  // Each name is cut to 15 bytes, never inside a UTF-8 sequence.
  names[1] = "Überwachungsamt-Süd";
  EXPECT_EQ(SplitContactRoles(JoinContactRoles(names))[1], "Überwachungsam");
  // The whole list stays within the 255 bytes of its slot.
  std::vector<std::string> full(16, std::string(15, 'x'));
  EXPECT_EQ(JoinContactRoles(full).size(), 255u);
}

class LabelsListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    global = new CGlobal;
    list = new CLabelsList;
  }
  void TearDown() override {
    list->Dispose();
    global->Dispose();
  }
  CGlobal* global = nullptr;
  CLabelsList* list = nullptr;
};

TEST_F(LabelsListTest, FieldLabelsShowTheirCaptionsAndStoreWithinTheirLimits) {
  global->SetText("productDeptName", "Rep");
  global->SetText("priceBName", "Trade");
  list->Fill(LabelsKind::kFieldLabels, *global);
  ASSERT_EQ(list->lines.size(), 58u);
  EXPECT_EQ(list->GetText(0, 0), "Transaction.Salesperson");
  EXPECT_EQ(list->GetText(0, 1), "Rep");
  EXPECT_EQ(list->GetText(24, 0), "Product.SellPriceB");
  EXPECT_EQ(list->GetText(24, 1), "Trade");
  EXPECT_EQ(list->GetText(57, 0), "Department.Custom2");
  EXPECT_EQ(list->GetText(58, 1), "") << "past the last row";
  EXPECT_EQ(list->Length_({1, 0}), 19);
  EXPECT_EQ(list->Length_({1, 24}), 9);
  EXPECT_FALSE(list->IsCellEditable({0, 3}));
  list->SetText(24, 1, "Wholesaler");  // 10 bytes, the limit is 9
  list->SetText(24, 0, "ignored");
  list->SetText(1, 1, "Region");
  list->Store(*global);
  EXPECT_EQ(global->Text("priceBName"), "Wholesale");
  EXPECT_EQ(global->Text("user1Name"), "Region");
  EXPECT_EQ(global->Text("productDeptName"), "Rep");
}

TEST_F(LabelsListTest, ContactRolesAreNumberedAndStoredAsTheRoleList) {
  global->SetText("contactRoles", kDefaultContactRoles);
  list->Fill(LabelsKind::kContactRoles, *global);
  ASSERT_EQ(list->lines.size(), 16u);
  EXPECT_EQ(list->GetText(15, 0), "16");
  EXPECT_EQ(list->GetText(6, 1), "Accountant");
  list->SetText(7, 1, "Site;Manager");
  list->Store(*global);
  EXPECT_EQ(SplitContactRoles(global->Text("contactRoles"))[7], "Site Manager");
  EXPECT_EQ(SplitContactRoles(global->Text("contactRoles"))[0], "Payables");
}

}  // namespace
