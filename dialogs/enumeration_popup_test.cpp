// The payment-method fields as popups: entries, names and the mapping between them.
#include "dialogs/enumeration_popup.h"

#include <gtest/gtest.h>

#include "documents/global.h"
#include "foundation/failure.h"
#include "foundation/spelling.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"

namespace {

constexpr std::int16_t kTransMethod = TransactionFields::PaymentMethod;
constexpr std::int16_t kNamePayment = NameFields::PaymentMethod;
constexpr std::int16_t kNameReceipt = NameFields::ReceiptMethod;

class EnumerationPopupTest : public testing::Test {
 protected:
  void SetUp() override {
    SetFatalExitHook(ThrowFatalExit);
    gGlobal->SetText("payMeth5Name", "Voucher");
    for (int n = 6; n <= 9; ++n) gGlobal->SetText("payMeth" + std::to_string(n) + "Name", "");
  }
  void TearDown() override {
    gGlobal->SetText("payMeth5Name", "");
    CountryType = mCountry;
    SetFatalExitHook(nullptr);
  }
  decltype(CountryType) mCountry = CountryType;
};

TEST_F(EnumerationPopupTest, PopupItemsOfTheEnumeratedFieldsOnly) {
  EXPECT_EQ(EnumerationPopupItems(kTransactionTable, kTransMethod),
            "None;(-;Cash;Cheque;Electronic;Credit Card;Voucher;Method 6;Method 7;Method 8;Method 9");
  for (std::int16_t field : {kNamePayment, kNameReceipt})
    EXPECT_EQ(EnumerationPopupItems(kNameTable, field),
              "None;(-;Cash;Cheque;Electronic [Direct Debit];Credit Card;Voucher;Method 6;Method 7;Method 8;Method 9");
  EXPECT_FALSE(EnumerationPopupItems(kNameTable, kTransMethod).has_value());
  EXPECT_FALSE(EnumerationPopupItems(kAccountTable, kTransMethod).has_value());
}

TEST_F(EnumerationPopupTest, NamesFollowTheDocumentAndItsCountry) {
  gGlobal->SetText("payMeth7Name", "Barter");
  struct Case {
    std::int32_t value;
    const char* name;
  };
  for (const Case& c : {Case{0, ""}, Case{1, "Cash"}, Case{2, "Cheque"}, Case{3, "Electronic [Direct Debit]"},
                        Case{4, "Credit Card"}, Case{5, "Voucher"}, Case{6, "Method 6"}, Case{7, "Barter"},
                        Case{12, ""}, Case{-1, ""}})
    EXPECT_EQ(EnumerationName(kTransactionTable, kTransMethod, c.value), c.name) << c.value;
  EXPECT_EQ(EnumerationName(kAccountTable, kTransMethod, 1), "");
  CountryType = CountryTypeFromLetter('U');  // the United States
  EXPECT_EQ(EnumerationName(kNameTable, kNameReceipt, 2), "Check");
  EXPECT_EQ(EnumerationPopupItems(kTransactionTable, kTransMethod)->substr(0, 18), "None;(-;Cash;Check");
  gGlobal->SetText("payMeth7Name", "");
}

TEST_F(EnumerationPopupTest, EntriesAndValuesMapBothWays) {
  for (auto [value, entry] : std::vector<std::pair<int, int>>{{0, 1}, {1, 3}, {7, 9}, {9, 11}}) {
    EXPECT_EQ(EnumerationToMenuItem(kTransactionTable, kTransMethod, value), entry) << value;
    EXPECT_EQ(EnumerationToMenuItem(kNameTable, kNameReceipt, value), entry) << value;
  }
  for (auto [entry, value] : std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 1}, {9, 7}, {11, 9}})
    for (auto [table, field] : std::vector<std::pair<std::int16_t, std::int16_t>>{
             {kTransactionTable, kTransMethod}, {kNameTable, kNamePayment}, {kNameTable, kNameReceipt}})
      EXPECT_EQ(MenuItemToEnumeration(table, field, std::int16_t(entry)), value) << entry;
}

TEST_F(EnumerationPopupTest, AnotherFieldIsABrokenInvariant) {
  EXPECT_THROW(EnumerationToMenuItem(kNameTable, kNamePayment, 1), FatalExit);
  EXPECT_THROW(EnumerationToMenuItem(kAccountTable, 1, 1), FatalExit);
  EXPECT_THROW(MenuItemToEnumeration(kTransactionTable, 1, 3), FatalExit);
}

}  // namespace
