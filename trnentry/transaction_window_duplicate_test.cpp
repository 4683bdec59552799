// A duplicated transaction in the transaction window: with the document's R_DUPASK on the
// user is asked whether the copy keeps the original's reference (the answer kept as
// R_DUPSAME, Cancel not opening the copy), else R_DUPSAME decides; the copy saved keeps the
// original's number or takes the type's next one. The question names the kind of the copy.
// A copy of a transaction in a closed or locked period goes to today's period with a tip.
#include <gtest/gtest.h>

#include <string>

#include "accounting/periods.h"
#include "documents/global.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "ui/framework/item_help.h"

namespace {

using Item = CTrnForm::Item;

constexpr int kDuplicateCheckDI = 56;  // the duplicate reference check of sales invoices
constexpr int kFollowTypedDI = 55;     // the invoice sequence continues from a number typed

class DuplicateTest : public TransactionWindowTest {
 protected:
  // The window on a copy of the transaction ref, as Edit > Duplicate opens it; null when it
  // did not open.
  CTrnForm* Duplicate(const std::string& ref) {
    auto* window = new CTrnForm;
    RecordWindowRequest request;
    // The first of that number: the original, before any copy that kept it.
    request.selection = ByText(kTransactionTable, TransactionFields::OurRef, ref);
    while (request.selection->Count() > 1) {
      request.selection->GoToLast();
      request.selection->RemoveCurrentRecordFromSelection();
    }
    request.selection->GoToFirst();
    request.duplicate = true;
    const bool opened = window->InitForm(kTransactionForm, &request, nullptr);
    if (request.selection) request.selection->Dispose();
    if (!opened) return nullptr;
    ws.RunUntilIdle();
    return window;
  }
  static std::string RefOfDescription(const std::string& description) {
    return TextOf(kTransactionTable, TransactionFields::Description, description, TransactionFields::OurRef);
  }
  static std::string Question(const char* noun) {
    return std::string("Do you want the duplicate ") + noun +
           " to have the same reference number as the original, or do you want it to have a new reference number?";
  }
};

TEST_F(DuplicateTest, TheReferenceQuestionOrTheSettingDecidesWhetherTheCopyKeepsTheNumber) {
  gGlobal->SetBoolean(kDuplicateCheckDI, false);
  // A kept number must not move the sequence back to follow the original's.
  gGlobal->SetBoolean(kFollowTypedDI, true);
  const struct {
    bool ask, keepSame;
    int answer;  // queued for the question; 0 none (a headless run's default)
    bool opens, keeps, keepSameAfter;
  } cases[] = {
      {false, false, 0, true, false, false},
      {false, true, 0, true, true, true},
      {true, true, 1, true, false, false},   // "New reference number"
      {true, false, 2, true, true, true},    // "Same reference number"
      {true, false, 3, false, false, false}, // "Cancel"
      {true, true, 0, true, false, false},   // the default button: a new number
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string description = "Copy " + std::to_string(++n);
    SCOPED_TRACE(description);
    TheHeadlessUIPort().Reset();
    gGlobal->SetBoolean(kBooleanDuplicateAsk, c.ask);
    gGlobal->SetBoolean(kBooleanDuplicateKeepSame, c.keepSame);
    if (c.answer) TheHeadlessUIPort().QueueAnswer(c.answer);
    CTrnForm* w = Duplicate("INV1002");
    EXPECT_EQ(AlertShown(Question("transaction")), c.ask) << testing::PrintToString(AlertTexts());
    EXPECT_EQ(gGlobal->Boolean(kBooleanDuplicateKeepSame), c.keepSameAfter);
    ASSERT_EQ(w != nullptr, c.opens);
    if (!w) continue;
    EXPECT_EQ(w->keepReference, c.keeps);
    EXPECT_EQ(w->GetTextString(Item::kUserRef), c.keeps ? "INV1002" : "");
    Type(*w, Item::kDesc, description);
    Hit(*w, Item::kOK);
    ws.RunUntilIdle();
    const std::string saved = RefOfDescription(description);
    if (c.keeps) {
      EXPECT_EQ(saved, "INV1002");
    } else {
      EXPECT_NE(saved, "INV1002");
      EXPECT_NE(saved, "<none>");
      EXPECT_FALSE(saved.empty());
    }
  }
  // Each new number is one no other transaction has.
  for (const char* copy : {"Copy 1", "Copy 3", "Copy 6"}) {
    const std::string ref = RefOfDescription(copy);
    Owned<CRecord> holders = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, ref);
    EXPECT_EQ(holders->Selection()->Count(), 1) << copy << " " << ref;
  }
  ExpectHealthy();
}

TEST_F(DuplicateTest, TheQuestionNamesTheKindOfTheCopy) {
  gGlobal->SetBoolean(kBooleanDuplicateAsk, true);
  const struct {
    std::uint16_t type;
    const char* noun;
  } cases[] = {{kTransQU, "quote"}, {kTransSO, "order"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noun);
    // An original of the type, saved from its own window.
    const std::string description = std::string("Original ") + c.noun;
    CTrnForm* original = NewOrder(c.type, "ALPINE", description, {{"W100", "2"}});
    ASSERT_NE(original, nullptr);
    Hit(*original, Item::kOK);
    ws.RunUntilIdle();
    const std::string ref = RefOfDescription(description);
    ASSERT_NE(ref, "<none>");
    TheHeadlessUIPort().Reset();
    TheHeadlessUIPort().QueueAnswer(2);
    CTrnForm* w = Duplicate(ref);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(AlertShown(Question(c.noun))) << testing::PrintToString(AlertTexts());
    EXPECT_EQ(w->GetTextString(Item::kUserRef), ref);
    EXPECT_EQ(w->grid->rowCount, 1);
    Discard(*w);
  }
}

TEST_F(DuplicateTest, ACopyOfATransactionInAClosedOrLockedPeriodGoesToTodaysPeriod) {
  CPeriods& periods = *CPeriods::Installed();
  const auto original = std::int16_t(
      RawField16(*posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "INV1002"),
                 TransactionFields::Period));
  const std::int16_t today = periods.DateToPeriod(DateToday(), true);
  ASSERT_NE(original, today) << "the sample's invoice lies in an earlier period";
  const std::uint8_t open = periods.Block().OpenCount;
  const struct {
    const char* situation;
    std::uint8_t openCount, lockedCount;
    const char* tip;  // "" none
  } cases[] = {
      {"open", open, 0, ""},
      {"locked", open, std::uint8_t(periods.PeriodsBetween(periods.FirstOpenPeriod(), original) + 1),
       "The period of the original transaction is locked, so the period has been changed."},
      {"closed", std::uint8_t(periods.PeriodsBetween(original, periods.Current())), 0,
       "The period of the original transaction is closed, so the period has been changed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.situation);
    periods.Block().OpenCount = c.openCount;
    periods.Block().LockedCount = c.lockedCount;
    gTipBuffer.clear();
    CTrnForm* w = Duplicate("INV1002");
    ASSERT_NE(w, nullptr);
    gApplication->RunChores();
    const auto period = std::int16_t(RawField16(w->Transaction(), TransactionFields::Period));
    EXPECT_EQ(period, *c.tip ? today : original);
    if (*c.tip) EXPECT_NE(gTipBuffer.find(c.tip), std::string::npos) << gTipBuffer;
    else EXPECT_EQ(gTipBuffer.find("so the period has been changed"), std::string::npos) << gTipBuffer;
    DisposeCoachTip();
    Discard(*w);
  }
  periods.Block().OpenCount = open;
  periods.Block().LockedCount = 0;
}

}  // namespace
