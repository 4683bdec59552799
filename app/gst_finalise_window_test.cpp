// The Finalise GST window over the sample, opened by the run of the current cycle's return:
// it opens on Don't Finalise, which answers nothing and changes nothing; Finalise with the
// journal box waits for a holding account that names one ledger, then stamps the cycle, posts
// the journal, keeps the account and moves the document to the next cycle.
#include "app/gst_finalise_window.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/gst_cycle.h"
#include "accounting/tax_table.h"
#include "documents/global.h"
#include "records/owned_record.h"
#include "records/record_test_util.h"
#include "dialogs/recwin_test_books.h"

namespace {

class GSTFinaliseWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // Runs the return of the current cycle as the Reports menu does, answering the window.
  EGSTOutcome Run(const std::function<void(CFinaliseGSTForm&)>& act) {
    SGSTRunRequest run;
    run.askFinalise = true;
    std::string text;
    run.textResult = &text;
    EGSTOutcome outcome = EGSTOutcome::kNotCompleted;
    RunAnswering<CFinaliseGSTForm>(act, VK_RETURN, [&] {
      outcome = RunGSTReport(run, nullptr, &chosen);
      return true;
    });
    return outcome;
  }
  static std::int16_t Cycle() { return gGlobal->Short(kShortGSTCycleNum); }
  // A current liability of the home currency with no system role.
  static std::string HoldingAccount() {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    account->Selection()->SelectAll();
    for (std::int32_t i = 0; i < account->Selection()->Count(); ++i) {
      if (account->LoadAt(i) && record_test::FieldText(*account, AccountFields::Type) == "CL" &&
          record_test::FieldText(*account, AccountFields::Currency).empty() &&
          record_test::FieldText(*account, AccountFields::System).find_first_not_of(' ') == std::string::npos)
        return record_test::FieldText(*account, AccountFields::Code);
    }
    return {};
  }
  SGSTFinaliseChoice chosen;
};

TEST_F(GSTFinaliseWindowTest, DontFinaliseIsWhereItOpensAndChangesNothing) {
  const std::int16_t cycle = Cycle();
  bool opened = false;
  EXPECT_EQ(Run([&](CFinaliseGSTForm& form) {
              opened = true;
              EXPECT_EQ(form.GetTextString(kGSTFinaliseOK), "Don\u2019t Finalise");
              EXPECT_TRUE(form.IsSet(kGSTDontFinaliseRadio));
              for (std::int16_t item : {kGSTJournalBox, kGSTHoldingAccount, kGSTGuideBox})
                EXPECT_FALSE(form.GetPane(item)->active) << item;
              EXPECT_FALSE(form.GetPane(kGSTSecondAccount)->shown) << "no QST or WET in this document";
            }),
            EGSTOutcome::kReported);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(chosen.finalise || chosen.makeJournal || chosen.printGuide);
  EXPECT_EQ(Cycle(), cycle);
}

TEST_F(GSTFinaliseWindowTest, FinaliseWithAJournalToAHoldingAccountClosesTheCycle) {
  const std::int16_t cycle = Cycle();
  const std::string holding = HoldingAccount();
  ASSERT_FALSE(holding.empty()) << "a liability account of the home currency";
  bool refusedUnknown = false;
  EXPECT_EQ(Run([&](CFinaliseGSTForm& form) {
              form.SetChecked(kGSTFinaliseRadio, true);
              Hit(form, kGSTFinaliseRadio);
              EXPECT_EQ(form.GetTextString(kGSTFinaliseOK), "Finalise");
              form.SetChecked(kGSTJournalBox, true);
              Hit(form, kGSTJournalBox);
              ASSERT_TRUE(form.GetPane(kGSTHoldingAccount)->active);
              Type(form, kGSTHoldingAccount, "NO-SUCH");
              form.AdjustControls();
              refusedUnknown = !form.GetPane(kGSTFinaliseOK)->active;
              Type(form, kGSTHoldingAccount, holding);
              form.AdjustControls();
              EXPECT_TRUE(form.GetPane(kGSTFinaliseOK)->active);
              EXPECT_FALSE(form.GetTextString(kGSTHoldingName).empty()) << "the account's name";
              ws.RunUntilIdle();
              ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
              ASSERT_NE(picture, nullptr);
              ExpectGolden(*picture, "finalise_gst", "app");
            }),
            EGSTOutcome::kFinalised);
  EXPECT_TRUE(refusedUnknown) << "OK waits for an account that names a ledger";
  EXPECT_TRUE(chosen.finalise && chosen.makeJournal);
  EXPECT_EQ(Cycle(), cycle + 1);
  EXPECT_EQ(TaxDocumentSettings().GstSuspenseAccount(), holding);
  ExpectHealthy();
}

}  // namespace
