// The tables of transaction types: type codes of Type texts, process modes of the order
// popups, journal kinds of the journal tabs, type indexes, looks, labels and shown items.
#include "trnentry/transaction_kinds.h"

#include <gtest/gtest.h>

#include "trnentry/entry_tables.h"

namespace {

TEST(TransactionKinds, TypeTextsGiveTheirTwoLetterCode) {
  EXPECT_EQ(TypeCodeOfText("DII"), kTransDI);
  EXPECT_EQ(TypeCodeOfText("CPC"), 0x4350);
  EXPECT_EQ(TypeCodeOfText("J"), std::uint16_t(('J' << 8) | ' '));
  EXPECT_EQ(TypeCodeOfText(""), 0);
  EXPECT_TRUE(IsCompleteType("SOC"));
  EXPECT_FALSE(IsCompleteType("SOI"));
  EXPECT_FALSE(IsCompleteType("QU"));
  EXPECT_TRUE(IsOrderType(kTransQU));
  EXPECT_FALSE(IsOrderType(kTransDI));
}

TEST(TransactionKinds, ProcessModesByPopupItem) {
  struct Case {
    std::uint16_t type;
    std::int16_t item, mode;
  };
  const Case cases[] = {{kTransPO, 1, 0}, {kTransPO, 3, 4}, {kTransPO, 4, 3}, {kTransPO, 6, 1}, {kTransPO, 7, 6},
                        {kTransPO, 8, 7}, {kTransPO, 10, 5}, {kTransPO, 2, 0}, {kTransSO, 3, 4}, {kTransSO, 4, 0},
                        {kTransSO, 5, 1}, {kTransQU, 3, 8}, {kTransDI, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(OrderProcessMode(c.type, c.item), c.mode) << c.type << " item " << c.item;
}

TEST(TransactionKinds, JournalTabsAndKindsMapBothWays) {
  const std::int16_t kinds[] = {0, 1, 2, 4, 5, 7, 6};
  for (std::int16_t tab = 1; tab <= 7; ++tab) {
    EXPECT_EQ(JournalKindOfTab(tab), kinds[tab - 1]);
    EXPECT_EQ(TabOfJournalKind(kinds[tab - 1]), tab);
  }
  // Seven titles; the seventh is Transfer although Transfer is kind 6.
  EXPECT_EQ(std::count(kJournalKindTitles.begin(), kJournalKindTitles.end(), ';'), 6);
  EXPECT_EQ(kJournalKindTitles.substr(kJournalKindTitles.rfind(';') + 1), "Transfer");
  EXPECT_EQ(JournalKindOfFlags(0x0500), 5);
}

TEST(TransactionKinds, TablesKnowEveryTypeAndOnlyThose) {
  const std::uint16_t types[] = {kTransCP, kTransCR, kTransCI, kTransDI, kTransJN, kTransSO, kTransPO, kTransQU};
  for (std::int16_t i = 0; i < 8; ++i) {
    EXPECT_EQ(TypeIndex(types[i]), i);
    ASSERT_TRUE(LookOfType(types[i]).has_value());
  }
  EXPECT_EQ(LookOfType(kTransDI)->icon, 10105);
  EXPECT_EQ(LookOfType(kTransSO)->green, 207);
  EXPECT_FALSE(LookOfType(TypeCodeOfText("XX")));
  EXPECT_EQ(TypeIndex(TypeCodeOfText("XX")), -1);
  EXPECT_FALSE(LabelsOfType(kTransJN));
  EXPECT_EQ(LabelsOfType(kTransSO)->gross, "Order Total:");
  EXPECT_EQ(LabelsOfType(kTransCR)->ref, "Receipt #:");
  EXPECT_EQ(LabelsOfType(kTransQU)->ref, "");  // the FORM's
}

TEST(TransactionKinds, ShownItemsFollowTheTypeNewnessAndOpenness) {
  // T_NAME (66) of receipts and payments is hidden; their bank popup (11) shown.
  EXPECT_EQ(ItemShownForType(66, kTransCR, false, true), 0);
  EXPECT_EQ(ItemShownForType(11, kTransCP, false, true), 1);
  EXPECT_EQ(ItemShownForType(11, kTransDI, false, true), 0);
  // B_PIN (104) of a payment: shown when new, else left.
  EXPECT_EQ(ItemShownForType(104, kTransCP, true, true), 1);
  EXPECT_EQ(ItemShownForType(104, kTransCP, false, true), -1);
  // R_QUOTE (96): an open quote shows it, a complete one hides it.
  EXPECT_EQ(ItemShownForType(96, kTransQU, false, true), 1);
  EXPECT_EQ(ItemShownForType(96, kTransQU, false, false), 0);
  // An item the table does not name, and journals, are left alone.
  EXPECT_EQ(ItemShownForType(29, kTransDI, false, true), -1);
  EXPECT_EQ(ItemShownForType(7, kTransJN, false, true), -1);
}

TEST(EntryTables, TheShownListIsKnownByIdentity) {
  const std::string* shown = &kAccountItemTitles;
  EXPECT_TRUE(TitlesAre(shown, kAccountItemTitles));
  const std::string equal = "By Account;By Item";
  EXPECT_FALSE(TitlesAre(&equal, kAccountItemTitles));
  EXPECT_FALSE(TitlesAre(shown, kPaymentTitles));
}

}  // namespace
