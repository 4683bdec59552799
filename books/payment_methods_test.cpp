// Payment methods: their names (built-in, the document's own, unnamed), the popup items that
// stand for them, the Receipt Details window's labels and lengths, and card numbers kept masked.
#include "books/payment_methods.h"

#include <gtest/gtest.h>

#include "documents/global.h"

namespace {

TEST(PaymentMethodsTest, NamesAndPopupItems) {
  gGlobal->SetText("payMeth5Name", "Voucher");
  gGlobal->SetText("payMeth7Name", "");
  const std::vector<std::pair<int, std::string>> names = {
      {0, ""}, {1, "Cash"}, {2, "Cheque"}, {3, "Electronic [Direct Debit]"}, {4, "Credit Card"},
      {5, "Voucher"}, {7, "Method 7"}, {10, ""}, {-1, ""}};
  for (const auto& [method, name] : names) EXPECT_EQ(PaymentMethodName(method), name) << method;
  for (const auto& [item, method] : std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 1}, {6, 4}, {11, 9}}) {
    EXPECT_EQ(MenuItemToEnumeration(item), method) << item;
  }
  for (const auto& [method, item] : std::vector<std::pair<int, int>>{{0, 1}, {1, 3}, {4, 6}, {9, 11}, {32767, 1}}) {
    EXPECT_EQ(EnumerationToMenuItem(method), std::int16_t(item)) << method;
  }
}

TEST(PaymentMethodsTest, TheReceiptDetailsWindowFollowsTheMethod) {
  PaymentDetails details;
  details.kind = kPayMethCreditCard;
  CReceiptDetails card(details);
  const CReceiptDetails::Shown shown = card.Before();
  EXPECT_EQ(shown.bankLabel, "Expiry:");
  EXPECT_EQ(shown.branchLabel, "Name:");
  EXPECT_EQ(shown.accountLabel, "Card No.:");
  EXPECT_FALSE(shown.chequeShown);
  card.After("12/2027-extra", "A. Card Holder", "5500 0000 0000 0004", "ignored");
  EXPECT_EQ(details.bank, "12/2027") << "seven characters";
  EXPECT_EQ(details.accountName, "****0004");
  // Back to a cheque: the bank labels and the cheque number again; 31 characters at most.
  details.kind = kPayMethCheque;
  CReceiptDetails cheque(details);
  EXPECT_EQ(cheque.Before().bankLabel, "Bank:");
  EXPECT_TRUE(cheque.Before().chequeShown);
  cheque.After("ASB", std::string(40, 'b'), "Trust", "000123");
  EXPECT_EQ(details.branch.size(), 31u);
  EXPECT_EQ(details.chequeNumber, "000123");
  EXPECT_EQ(CutCharacters("ÅÅÅ", 2), "ÅÅ") << "characters, not bytes";
  EXPECT_EQ(DetailsSummary("ASB", "", "Trust"), "ASB, Trust");
  EXPECT_EQ(DetailsSummary("", "Karori", ""), "Karori");
}

}  // namespace
