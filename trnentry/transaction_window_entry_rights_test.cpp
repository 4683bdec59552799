// Who may start a transaction of a type, on the sample with privileges in force: each type
// needs its privilege; a user who may pay or receipt invoices but not enter payments or
// receipts is told where to go; a journal needs stock journals or journal adjustments, and
// stock journals alone start a Make journal; a new journal otherwise starts as the kind last
// saved, as far as the user may enter it. A refused window does not open.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "documents/global.h"
#include "documents/privileges.h"
#include "trnentry/transaction_window_test_fixture.h"

namespace {

class EntryRightsTest : public TransactionWindowTest {
 protected:
  void TearDown() override {
    DropPrivileges();
    TransactionWindowTest::TearDown();
  }
  static void HoldAllBut(const std::set<std::int16_t>& missing) {
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
    std::string held;
    for (std::int16_t privilege = 32; privilege <= 146; ++privilege)
      if (!missing.count(privilege)) held += char(privilege);
    SetCurrentPrivileges(PrivilegeTextFromCharacters(held));
  }
  // Each alert as "message | detail".
  static std::vector<std::string> Alerts() {
    std::vector<std::string> shown;
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts())
      shown.push_back(alert.message + " | " + alert.detail);
    return shown;
  }
};

TEST_F(EntryRightsTest, EachTypeNeedsItsPrivilegeAndCashEntryPointsToTheBatchWindows) {
  const std::string kViolation = "Privilege violation | You do not have privileges to enter this transaction type";
  const std::string kStandard = "Privileged operation | You do not have privileges for";
  struct Case {
    const char* what;
    std::uint16_t type;
    std::set<std::int16_t> missing;
    bool opens;
    std::vector<std::string> alerts;  // the start of each alert, in order
    std::int16_t journalKind = 0;
    std::uint8_t lastJournalKind = 0;  // the kind of the journal last saved
  };
  const Case cases[] = {
      {"every privilege", kTransDI, {}, true, {}},
      {"sales invoices", kTransDI, {60}, false, {kStandard, kViolation}},
      {"purchase orders", kTransPO, {50}, false, {kStandard, kViolation}},
      {"quotes as sales orders", kTransQU, {57}, false, {kStandard, kViolation}},
      {"payments, paying invoices allowed",
       kTransCP,
       {65},
       false,
       {"Privileged operation | You do not have privileges for entering purchases. To make payments to creditors, use "
        "Batch Creditor Payments",
        kViolation}},
      {"payments and paying invoices", kTransCP, {65, 54}, false, {kStandard, kViolation}},
      {"receipts, receipting invoices allowed",
       kTransCR,
       {66},
       false,
       {"Privileged operation | You do not have privileges for entering cash sales. To enter debtor receipts, use "
        "Batch "
        "Debtor Receipts",
        kViolation}},
      {"stock journals only: a Make journal", kTransJN, {79}, true, {}, 1},
      {"journal adjustments only", kTransJN, {96}, true, {}, 0},
      {"both journal privileges", kTransJN, {79, 96}, false, {kViolation}},
      {"a new journal starts as the kind last saved", kTransJN, {}, true, {}, 4, 4},
      {"stock journals only: the kind last saved", kTransJN, {79}, true, {}, 5, 5},
      {"journal adjustments only: general, whatever was last saved", kTransJN, {96}, true, {}, 0, 7},
      {"a kind that is not used counts as general", kTransJN, {}, true, {}, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HoldAllBut(c.missing);
    gGlobal->SetChar(kCharLastJournalKind, c.lastJournalKind);
    TheHeadlessUIPort().Reset();
    CTrnForm* w = OpenNewTransactionWindow(c.type);
    ws.RunUntilIdle();
    EXPECT_EQ(w != nullptr, c.opens);
    const std::vector<std::string> shown = Alerts();
    ASSERT_EQ(shown.size(), c.alerts.size()) << testing::PrintToString(shown);
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].rfind(c.alerts[i], 0), 0u) << shown[i];
    if (w) {
      EXPECT_EQ(w->journalKind, c.journalKind);
      Discard(*w);
    }
    DropPrivileges();
  }
  gGlobal->SetChar(kCharLastJournalKind, 0);
}

}  // namespace
