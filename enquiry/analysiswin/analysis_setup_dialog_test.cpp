// The settings dialog of an analysis over the sample on the headless host: OK writes the
// choices back and Cancel leaves the settings as they were, the period menus never run
// backwards, a job sheet analysis asks which entries count, the dialog says which records
// the run takes, and a chart offers no list switches.
#include "enquiry/analysiswin/analysis_setup_dialog.h"

#include <gtest/gtest.h>

#include "accounting/periods.h"
#include "enquiry/analysis/analysis_run.h"
#include "enquiry/analysiswin/analysis_design.h"
#include "foundation/dates.h"
#include "lists/sample_window_test_fixture.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/pane.h"

namespace {

using D = CAnalSetup;

class AnalysisSetupDialogTest : public list_test::SampleWindowTest {
 protected:
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(kItemHitBit | std::uint32_t(item))); }
  static bool Active(CForm& form, std::int16_t item) { return form.GetPane(item)->active; }
  static bool Visible(CForm& form, std::int16_t item) { return form.GetPane(item)->IsVisible(); }
  bool Run(AnalysisSettings& settings, const std::function<void(D&)>& act, int key = VK_RETURN) {
    bool opened = false;
    const bool accepted = RunAnswering<D>(
        [&](D& dialog) {
          opened = true;
          act(dialog);
        },
        key, [&] { return RunAnalysisSetupDialog(settings, "Sales"); });
    EXPECT_TRUE(opened) << "the dialog opened";
    return accepted;
  }
  static AnalysisSettings Settings(std::int16_t source, bool jobSheet = false) {
    AnalysisSettings settings = NewAnalysisSettings({source, false, jobSheet});
    const CPeriods* periods = CPeriods::Installed();
    settings.fromPeriod = settings.toPeriod = periods->Current();
    return settings;
  }
};

TEST_F(AnalysisSetupDialogTest, OkWritesTheChoicesBackAndCancelLeavesThemAsTheyWere) {
  const Date1904 from = MakeDate(1, 12, 2024), to = MakeDate(31, 1, 2025);
  const auto choose = [&](D& dialog) {
    EXPECT_TRUE(Visible(dialog, D::M_FROM)) << "a range of periods to begin with";
    EXPECT_FALSE(Visible(dialog, D::E_FROM));
    dialog.SelectRadio(D::R_DATE);
    Hit(dialog, D::R_DATE);
    EXPECT_FALSE(Visible(dialog, D::M_FROM));
    EXPECT_TRUE(Visible(dialog, D::E_FROM));
    dialog.SetDate(D::E_FROM, from);
    dialog.SetDate(D::E_TO, to);
    dialog.SelectItem(D::C_SHOWTRANS);  // out of the date field, whose calendar takes Return
    dialog.SetChecked(D::C_UNPOSTED, true);
    dialog.SetChecked(D::C_SHOWTRANS, true);
    dialog.SetChecked(D::C_DATE, false);
  };
  AnalysisSettings settings = Settings(kNameTable);
  const AnalysisSettings before = settings;
  EXPECT_FALSE(Run(settings, choose, VK_ESCAPE));
  EXPECT_EQ(settings, before) << "Cancel writes nothing back";

  ASSERT_TRUE(Run(settings, choose));
  EXPECT_TRUE(settings.flags & kAnalysisUseDateRange);
  EXPECT_FALSE(settings.flags & kAnalysisNoInterval);
  EXPECT_TRUE(settings.flags & kAnalysisIncludeUnposted);
  EXPECT_TRUE(settings.showTransactions);
  EXPECT_FALSE(settings.printDate);
  EXPECT_TRUE(settings.printTitle);
  EXPECT_EQ(settings.fromDate, from);
  EXPECT_EQ(settings.toDate, to);

  // The next time the dialog shows the range of dates it was left with.
  ASSERT_TRUE(Run(settings, [&](D& dialog) {
    EXPECT_TRUE(dialog.IsSet(D::R_DATE));
    EXPECT_EQ(dialog.GetDate(D::E_FROM), from);
    dialog.SelectRadio(D::R_PERIOD);
    Hit(dialog, D::R_PERIOD);
  }));
  EXPECT_FALSE(settings.flags & kAnalysisUseDateRange);
}

TEST_F(AnalysisSetupDialogTest, TheOtherPeriodMenuFollowsSoTheIntervalNeverRunsBackwards) {
  const CPeriods* periods = CPeriods::Installed();
  const std::int16_t current = periods->Current(), earlier = periods->AddPeriods(current, -3);
  const std::int16_t currentItem = std::int16_t(periods->HistoryItemForPeriod(current, true)),
                     earlierItem = std::int16_t(periods->HistoryItemForPeriod(earlier, true));
  struct Case {
    std::int16_t moved, item;
    std::int16_t from, to;
  } cases[] = {
      {D::M_TO, earlierItem, earlier, earlier},      // To before From: From follows
      {D::M_FROM, earlierItem, earlier, current},    // a wider range stands
  };
  for (const Case& c : cases) {
    AnalysisSettings settings = Settings(kNameTable);
    ASSERT_TRUE(Run(settings, [&](D& dialog) {
      EXPECT_EQ(dialog.GetPopupItem(D::M_FROM), currentItem);
      dialog.SetPopupItem(c.moved, c.item);
      Hit(dialog, c.moved);
    }));
    EXPECT_EQ(settings.fromPeriod, c.from) << c.moved;
    EXPECT_EQ(settings.toPeriod, c.to) << c.moved;
  }
}

TEST_F(AnalysisSetupDialogTest, AJobSheetAnalysisAsksWhichEntriesCount) {
  struct Case {
    std::int16_t radio;
    bool unbilled, processed;
  } cases[] = {{D::R_UNBILLED, true, false}, {D::R_PROCESSED, false, true}, {D::R_ALL, true, true}};
  for (const Case& c : cases) {
    AnalysisSettings settings = Settings(kJobSheetTable, true);
    ASSERT_TRUE(Run(settings, [&](D& dialog) {
      EXPECT_TRUE(Visible(dialog, D::R_PROCESSED));
      EXPECT_FALSE(Visible(dialog, D::C_UNPOSTED)) << "job sheet entries are never posted";
      EXPECT_TRUE(dialog.IsSet(D::R_UNBILLED)) << "neither kind chosen yet";
      EXPECT_TRUE(dialog.IsSet(D::R_SELECTION)) << "a new job sheet analysis takes the records in view";
      dialog.SelectRadio(c.radio);
      Hit(dialog, c.radio);
    }));
    EXPECT_EQ((settings.flags & kAnalysisIncludeUnbilled) != 0, c.unbilled) << c.radio;
    EXPECT_EQ((settings.flags & kAnalysisIncludeProcessed) != 0, c.processed) << c.radio;
  }

  AnalysisSettings names = Settings(kNameTable);
  ASSERT_TRUE(Run(names, [&](D& dialog) {
    EXPECT_FALSE(Visible(dialog, D::R_PROCESSED));
    EXPECT_FALSE(Active(dialog, D::R_SELECTION)) << "only transactions and job sheets run without an interval";
  }));
}

// What the run will take: the records in view, or those the preset search finds.
TEST_F(AnalysisSetupDialogTest, TheDialogSaysWhichRecordsTheRunTakes) {
  AnalysisSettings names = Settings(kNameTable);
  ASSERT_TRUE(Run(names, [&](D& dialog) {
    EXPECT_EQ(dialog.GetTextString(D::T_MSG), "9 Names in file to analyse");
    EXPECT_EQ(dialog.GetTextString(D::T_SOURCE), "Source file is: Name");
  }));
  // The ledger basis searches for the sales and income ledgers.
  AnalysisSettings ledger = NewAnalysisSettings({kLedgerTable, true, false});
  ASSERT_FALSE(ledger.searchExpression.empty());
  Owned<CSelection> found(FindAnalysisSourceRecords(ledger));
  ASSERT_TRUE(found);
  ASSERT_GT(found->Count(), 0);
  ASSERT_LT(found->Count(), found->TableRecordCount()) << "the search leaves some ledgers out";
  ASSERT_TRUE(Run(ledger, [&](D& dialog) {
    EXPECT_EQ(dialog.GetTextString(D::T_MSG), std::to_string(found->Count()) + " records found to analyse");
  }));
}

TEST_F(AnalysisSetupDialogTest, AChartOffersNoListSwitches) {
  AnalysisSettings settings = Settings(kNameTable);
  settings.arrangement = kArrangementChart;
  settings.showTransactions = true;
  ASSERT_TRUE(Run(settings, [&](D& dialog) {
    EXPECT_FALSE(Active(dialog, D::C_SHOWTRANS));
    EXPECT_FALSE(Active(dialog, D::C_NAMES));
    EXPECT_FALSE(dialog.IsSet(D::C_SHOWTRANS));
  }));
  EXPECT_FALSE(settings.showTransactions);
}

}  // namespace
