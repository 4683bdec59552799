// The settings dialog of an analysis over the sample on the headless host: OK writes the
// choices back and Cancel leaves the settings as they were, the period menus never run
// backwards, a job sheet analysis asks which entries count, the dialog says which records
// the run takes, and a chart offers no list switches. Fewer Options and More Options swap
// the full and the simple dialog; the simple dialog's quick intervals; an asking search's
// value is asked first, goes into the search as a quoted text only, and its set-up reads
// and writes "field op ?".
#include "enquiry/analysiswin/analysis_setup_dialog.h"

#include <gtest/gtest.h>

#include "accounting/periods.h"
#include "books/analysis/analysis_run.h"
#include "dialogs/margins_window.h"
#include "enquiry/analysiswin/analysis_design.h"
#include "enquiry/analysiswin/analysis_setup_simple.h"
#include "enquiry/analysiswin/analysis_source_ask.h"
#include "enquiry/analysiswin/analysis_source_setup.h"
#include "foundation/dates.h"
#include "dialogs/find_advanced.h"
#include "dialogs/sample_window_test_fixture.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/pane.h"

namespace {

using D = CAnalSetup;

class AnalysisSetupDialogTest : public list_test::SampleWindowTest {
 protected:
  // The full dialog first, whatever an earlier test left in the settings store.
  void SetUp() override {
    list_test::SampleWindowTest::SetUp();
    if (!HasFatalFailure()) SetPreferSimpleAnalysisSettings(false);
  }
  void TearDown() override {
    SetPreferSimpleAnalysisSettings(false);
    list_test::SampleWindowTest::TearDown();
  }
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

// Fewer Options accepts the full dialog and opens the simple one on the same analysis;
// More Options goes back; each swap is remembered by the document's preference.
TEST_F(AnalysisSetupDialogTest, FewerAndMoreOptionsSwapTheDialogsAndTheChoiceIsKept) {
  AnalysisSettings settings = Settings(kTransactionTable);
  settings.printDate = true;
  bool fullSeen = false, simpleSeen = false;
  WhenFormOpens(kAnalysisSetupForm, 4, [&](CForm& full) {
    fullSeen = true;
    full.SetChecked(D::C_DATE, false);  // taken along by the swap
    Hit(full, D::B_LESS);
  });
  WhenFormOpens(kAnalysisSimpleSetupForm, 5, [&](CForm& simple) {
    simpleSeen = true;
    using S = CAnalSetupSimple;
    EXPECT_TRUE(simple.IsSet(S::R_SELECTION)) << "a new transaction analysis takes the records in view";
    EXPECT_TRUE(simple.GetTextString(S::R_YEAR).rfind("From Last ", 0) == 0);
    EXPECT_FALSE(Visible(simple, S::B_SEARCH)) << "no asking search";
    simple.SelectRadio(S::R_YTD);
    simple.HitDefaultButton();
  });
  ASSERT_TRUE(RunAnalysisSetupDialog(settings, "Sales"));
  EXPECT_TRUE(fullSeen && simpleSeen);
  EXPECT_FALSE(settings.printDate) << "the full dialog's choices were kept";
  EXPECT_TRUE(PreferSimpleAnalysisSettings());
  const CPeriods* periods = CPeriods::Installed();
  EXPECT_EQ(settings.fromPeriod, periods->Current() / 100 * 100 + 1);
  EXPECT_EQ(settings.toPeriod, periods->Current());
  EXPECT_EQ((settings.flags & kAnalysisQuickInterval) >> 5, 4u);
  EXPECT_FALSE(settings.flags & (kAnalysisNoInterval | kAnalysisUseDateRange));

  // The next run opens the simple dialog on the choice it kept; More Options goes back.
  bool kept = false;
  WhenFormOpens(kAnalysisSimpleSetupForm, 4, [&](CForm& simple) {
    kept = simple.IsSet(CAnalSetupSimple::R_YTD);
    Hit(simple, CAnalSetupSimple::B_MORE);
  });
  AcceptWhenFormOpens(kAnalysisSetupForm, 5);
  ASSERT_TRUE(RunAnalysisSetupDialog(settings, "Sales"));
  EXPECT_TRUE(kept);
  EXPECT_FALSE(PreferSimpleAnalysisSettings());
}

// The simple dialog on a job sheet analysis asks only which entries count and always covers
// the last ten years by date, though a new job sheet analysis takes the records in view.
TEST_F(AnalysisSetupDialogTest, TheSimpleDialogOnJobSheetsCoversTheLastTenYears) {
  SetPreferSimpleAnalysisSettings(true);
  AnalysisSettings settings = Settings(kJobSheetTable, true);
  ASSERT_TRUE(settings.flags & kAnalysisNoInterval);
  WhenFormOpens(kAnalysisSimpleSetupForm, 4, [&](CForm& simple) {
    using S = CAnalSetupSimple;
    EXPECT_TRUE(Visible(simple, S::R_PROCESSED));
    EXPECT_FALSE(Visible(simple, S::R_TODAY));
    EXPECT_FALSE(Visible(simple, S::R_SELECTION));
    simple.SelectRadio(S::R_ALL);
    simple.HitDefaultButton();
  });
  ASSERT_TRUE(RunAnalysisSetupDialog(settings, "Jobs"));
  EXPECT_FALSE(settings.flags & kAnalysisNoInterval);
  EXPECT_TRUE(settings.flags & kAnalysisUseDateRange);
  EXPECT_EQ(settings.toDate, DateToday());
  EXPECT_EQ(settings.fromDate, DateToday() - 315360000u);
  EXPECT_TRUE((settings.flags & kAnalysisIncludeUnbilled) && (settings.flags & kAnalysisIncludeProcessed));
}

TEST_F(AnalysisSetupDialogTest, TheQuickIntervalsCoverTheDaysAndPeriodsTheyName) {
  const Date1904 monday = MakeDate(6, 1, 2025), sunday = MakeDate(12, 1, 2025), wednesday = MakeDate(8, 1, 2025);
  struct Case {
    int choice;
    Date1904 today, from;
  } days[] = {{1, wednesday, wednesday}, {2, monday, monday}, {2, wednesday, monday}, {2, sunday, monday}};
  for (const Case& c : days) {
    AnalysisSettings settings = Settings(kTransactionTable);
    ApplyQuickInterval(settings, c.choice, c.today);
    EXPECT_TRUE(settings.flags & kAnalysisUseDateRange) << c.choice;
    EXPECT_EQ(settings.fromDate, c.from) << c.choice << " on " << DateDay(c.today);
    EXPECT_EQ(settings.toDate, c.today) << c.choice;
  }
  const CPeriods* periods = CPeriods::Installed();
  AnalysisSettings year = Settings(kTransactionTable);
  year.flags |= kAnalysisUseDateRange;
  ApplyQuickInterval(year, 5, wednesday);
  EXPECT_FALSE(year.flags & kAnalysisUseDateRange);
  EXPECT_EQ(year.toPeriod, periods->Current());
  EXPECT_EQ(periods->AddPeriods(year.fromPeriod, periods->PeriodsPerYear() - 1), periods->Current())
      << "the current period and the eleven before it";
}

TEST_F(AnalysisSetupDialogTest, AnAskedValueIsSearchedForAsATextOnly) {
  AnalysisSettings settings = Settings(kNameTable);
  settings.searchExpression = "Code = ?";
  struct Case {
    std::string value;
    std::int32_t found;
  } cases[] = {
      {"EDGE", 1},
      {"", 0},
      // Quotes and a backslash cannot end the text and add a condition.
      {"x\" or Code <> \"", 0},
      {"x\\\" or Code <> \"", 0},
  };
  for (const Case& c : cases) {
    settings.askedValue = c.value;
    Owned<CSelection> found(FindAnalysisSourceRecords(settings));
    ASSERT_TRUE(found) << c.value;
    EXPECT_EQ(found->Count(), c.found) << c.value;
  }
}

// An asking search has its value asked before the dialog counts what it finds; Cancel there
// runs nothing, and once asked the window does not ask again unless Search… is pressed.
TEST_F(AnalysisSetupDialogTest, AnAskingSearchAsksItsValueFirst) {
  const std::string code = "EDGE";
  AnalysisSettings settings = Settings(kNameTable);
  settings.searchExpression = "Code = ?";
  settings.promptText = "Which customer?";
  bool asked = false;

  bool settingsOpened = false;
  WhenFormOpens(kAnalysisSetupForm, 5, [&](CForm& form) {
    settingsOpened = true;
    form.HitDefaultButton();
  });
  WhenFormOpens(kAnalysisAskForm, 4, [&](CForm& ask) { ask.CancelAndClose(); });
  EXPECT_FALSE(RunAnalysisSetupDialog(settings, "Sales", &asked));
  EXPECT_FALSE(settingsOpened);
  EXPECT_FALSE(asked);
  ws.KillTimer(frame, 5);

  std::string question, prompt;
  WhenFormOpens(kAnalysisAskForm, 4, [&](CForm& ask) {
    question = ask.GetTextString(CAnalSourceAsk::T_QUESTION);
    prompt = ask.GetTextString(CAnalSourceAsk::T_PROMPT);
    ask.SetTextString(CAnalSourceAsk::E_SEARCH, code);
    ask.HitDefaultButton();
  });
  std::string message;
  WhenFormOpens(kAnalysisSetupForm, 5, [&](CForm& form) {
    message = form.GetTextString(D::T_MSG);
    EXPECT_TRUE(Visible(form, D::B_SEARCH));
    form.HitDefaultButton();
  });
  ASSERT_TRUE(RunAnalysisSetupDialog(settings, "Sales", &asked));
  EXPECT_EQ(question, "Analyse Names whose Code = ? ");
  EXPECT_EQ(prompt, "Which customer?");
  EXPECT_EQ(message, "1 records found to analyse");
  EXPECT_EQ(settings.askedValue, code);
  EXPECT_TRUE(asked);

  // Asked once: the dialog opens at once, and Search… asks again.
  WhenFormOpens(kAnalysisSetupForm, 5, [&](CForm& form) {
    WhenFormOpens(kAnalysisAskForm, 4, [&](CForm& ask) {
      ask.SetTextString(CAnalSourceAsk::E_SEARCH, "no such code");
      ask.HitDefaultButton();
    });
    Hit(form, D::B_SEARCH);
    message = form.GetTextString(D::T_MSG);
    form.HitDefaultButton();
  });
  ASSERT_TRUE(RunAnalysisSetupDialog(settings, "Sales", &asked));
  EXPECT_EQ(message, "0 records found to analyse");
  EXPECT_EQ(settings.askedValue, "no such code");
}

TEST_F(AnalysisSetupDialogTest, SetupSearchReadsAndWritesFieldOperatorAndQuestion) {
  const std::vector<std::string> fields = SearchFieldNames(kNameTable);
  const auto line = [&](const std::string& name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i] == name) return std::int16_t(i + 1);
    return std::int16_t(0);
  };
  ASSERT_GT(line("Name"), 1);
  struct Case {
    std::string search;
    std::int16_t field, relop;
    std::string written;
  } cases[] = {
      {"Name = ?", line("Name"), 1, "Name = ?"},
      {"Name ≠ ?", line("Name"), 2, "Name <> ?"},
      {"Name >= ?", line("Name"), 6, "Name >= ?"},
      {"Name ≤ ?", line("Name"), 5, "Name <= ?"},
      {"Nothing ~ ?", 1, 1, fields[0] + " = ?"},
      {"", 1, 1, fields[0] + " = ?"},
  };
  for (const Case& c : cases) {
    const AnalysisSearchChoice choice = ParseAskingSearch(c.search, fields);
    EXPECT_EQ(choice.field, c.field) << c.search;
    EXPECT_EQ(choice.relop, c.relop) << c.search;
    EXPECT_EQ(AskingSearchText(fields[std::size_t(choice.field - 1)], choice.relop), c.written) << c.search;
  }

  // The window: the prompt and the chosen field and operator written back.
  std::string prompt = "Old prompt", search = "Name ≠ ?";
  WhenFormOpens(kAnalysisSearchSetupForm, 4, [&](CForm& form) {
    EXPECT_EQ(form.GetPopupItem(CAnalSourceSetup::M_RELOP), 2);
    EXPECT_EQ(form.GetTextString(CAnalSourceSetup::E_PROMPT), "Old prompt");
    form.SetPopupItem(CAnalSourceSetup::M_RELOP, 3);
    form.SetTextString(CAnalSourceSetup::E_PROMPT, "Names before");
    form.HitDefaultButton();
  });
  ASSERT_TRUE(RunAnalysisSearchSetup(prompt, search, kNameTable));
  EXPECT_EQ(search, "Name < ?");
  EXPECT_EQ(prompt, "Names before");
}

// Margins… edits the analysis's page in its own window: the change stands even when the
// settings are then cancelled, and the caller hears of it (to keep it with the file).
TEST_F(AnalysisSetupDialogTest, MarginsFromTheSettingsChangeTheAnalysisPage) {
  AnalysisSettings settings = Settings(kNameTable);
  AnalysisPage page;
  bool changed = false;
  WhenFormOpens(kAnalysisSetupForm, 4, [&](CForm& form) {
    EXPECT_TRUE(Visible(form, D::B_MARGINS));
    WhenFormOpens(kMarginsForm, 5, [&](CForm& margins) {
      margins.SetTextString(CMarginForm::E_LEFT, "100 pts");
      margins.ValidateField(CMarginForm::E_LEFT);
      margins.HitDefaultButton();
    });
    Hit(form, D::B_MARGINS);
    form.CancelAndClose();
  });
  EXPECT_FALSE(RunAnalysisSetupDialog(settings, "Sales", nullptr, &page, &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(page.margins[0], 100);

  // Without a page the pickers are not offered.
  ASSERT_TRUE(Run(settings, [&](D& dialog) { EXPECT_FALSE(Visible(dialog, D::B_MARGINS)); }));
}

}  // namespace
