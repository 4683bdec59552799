// Popup entries from the document: the company's contact line, stock locations, a field's
// values over a selection and the ticks of the role popup.
#include "dialogs/popup_builders.h"

#include <gtest/gtest.h>

#include "documents/document_test_util.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/selection.h"

namespace {

// Each test starts on a new document, so the Lists table holds just the records the test adds and
// the exact texts below can be compared.
class PopupBuildersTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    New();
  }
  static void AddListItem(const std::string& list, const std::string& item) {
    OwnedRecord record = NewRecordOnSelection(kListsTable);
    record->Clear();
    record->SetTextFromString(ListsFields::ListID, list, 16);
    record->SetTextFromString(ListsFields::Item, item, 16);
    // A failed write leaves only this helper: the calling test runs on with the failure recorded.
    ASSERT_EQ(record->Write(), 0);
  }
};

TEST_F(PopupBuildersTest, TheCompanyContactLineLeavesOutWhatIsMissing) {
  struct Case {
    const char *name, *addr1, *addr2, *phone, *line;
  };
  // The separator belongs to the address lines, so a company without them goes from its name
  // straight to ". Ph. ".
  for (const Case& c : {Case{"Duvi Ltd", "1 Main St", "Hutt", "04 568", "Duvi Ltd, 1 Main St, Hutt. Ph. 04 568"},
                        Case{"Duvi Ltd", "", "", "04 568", "Duvi Ltd. Ph. 04 568"},
                        Case{"", "", "", "04 568", "04 568"},
                        Case{"Duvi Ltd", "", "Hutt", "", "Duvi Ltd, Hutt"},
                        Case{"", "", "", "", ""}}) {
    gGlobal->SetText("name", c.name);
    gGlobal->SetText("addr1", c.addr1);
    gGlobal->SetText("addr2", c.addr2);
    gGlobal->SetText("phone", c.phone);
    EXPECT_EQ(GetCompanyContactLine(", "), c.line);
  }
  // The phone is still empty from the last case, so the uncut line would be 79 + 2 × (200 + 39) =
  // 557 bytes.
  gGlobal->SetText("name", std::string(79, 'n'));
  gGlobal->SetText("addr1", std::string(39, 'a'));
  gGlobal->SetText("addr2", std::string(39, 'b'));
  EXPECT_LE(GetCompanyContactLine(std::string(200, '-')).size(), 255u);
}

TEST_F(PopupBuildersTest, StockLocationsAreTheNonEmptyItemsOfTheirList) {
  AddListItem("Stock Locations", "WH2");
  AddListItem("Stock Locations", "");
  AddListItem("Colours", "Red");
  AddListItem("Stock Locations", "SHOP;1");
  // "WH2" was added first but sorts last; the empty item and the one from "Colours" are left out.
  EXPECT_EQ(StockLocationCodes(), "SHOP;1;WH2");
  OwnedRecord lists = NewRecordOnSelection(kListsTable);
  lists->Selection()->SelectAll();
  // The general join filters and sorts nothing: the empty item shows as ";;", "Red" is there too,
  // and the order is the selection's.
  EXPECT_EQ(JoinFieldValues(*lists, ListsFields::Item), "WH2;;Red;SHOP;1");
}

TEST(RoleTicksTest, ATickReplacesTheOneBefore) {
  const std::string tick = "\u2714\uFE0E";
  EXPECT_EQ(TickedRole("Buyer", true), tick + "Buyer");
  // Ticking an entry that is already ticked must leave one tick, since SetRolesPopup feeds the
  // popup's own texts back in.
  EXPECT_EQ(TickedRole(tick + "Buyer", true), tick + "Buyer");
  EXPECT_EQ(TickedRole(tick + "Buyer", false), "Buyer");
}

}  // namespace
