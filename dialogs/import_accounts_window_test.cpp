// The Import Accounts window on the headless host over the sample: a file handed to it
// (dropped on the Accounts list) proposes headings; Continue... imports the chart through
// the shared import operation with the window's headings and update choices, or asks for a
// file when none was handed over; the import progress window (without Go Back) checks it, a
// bad line refused there naming its line with nothing written; the books stay sound.
#include "dialogs/import_accounts_window.h"

#include <gtest/gtest.h>

#include "dialogs/import_window_test_fixture.h"

#include "records/field_numbers.h"
#include "records/schema_tables.h"

namespace {

enum : std::int16_t { C_IGNOREFIRST = 10, C_UPDATE = 31 };
const std::string kHeadings = "Code\tDescription\tType\tGroup\tTax Code\tCategory\tP&L Account\n";

class ImportAccountsWindowTest : public import_test::ImportWindowTest {
 protected:
  // Runs the window over the source; set changes its choices before Continue...; whether it
  // proposed headings, and the window's answer.
  std::pair<bool, bool> Run(const ImportChoreSource& source, const std::function<void(CACDImportForm&)>& set) {
    bool proposed = false;
    const bool imported = RunImportWindow<CACDImportForm>(
        [&](CACDImportForm& form) {
          proposed = form.IsSet(C_IGNOREFIRST);
          set(form);
        },
        [&] { return RunImportAccountsWindow(source); });
    return {proposed, imported};
  }
  static std::string Description(const std::string& code) {
    return posting_books::FindByText(kAccountTable, AccountFields::Code, code)->GetFieldString(AccountFields::Description);
  }
};

TEST_F(ImportAccountsWindowTest, AHandedFileImportsWithTheHeadingsAndUpdateChoices) {
  const std::string chart = Write("chart.txt", kHeadings + "1310\tSpare Widgets\tCA\t\tG\t\t\n"
                                                           "1300\tWidgets in Stock\tCA\t\tG\t\t\n");
  const std::string before = Description("1300");
  const struct {
    const char* what;
    bool headings, update;
    const char* counts;
    bool renamed;
  } cases[] = {
      // The headings line read as an account has no known type: nothing is written.
      {"headings taken as an account", false, false, nullptr, false},
      {"an existing account passed over", true, false, "created: 1; updated: 0", false},
      {"both accounts, now existing, updated", true, true, "created: 0; updated: 2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TheHeadlessUIPort().Reset();
    if (c.counts) AnswerProgress({CImportProgress::B_IMPORT, CImportProgress::B_DONE});
    else AnswerProgress({CImportProgress::B_DONE});
    const auto [proposed, imported] = Run({chart, {}}, [&](CACDImportForm& form) {
      form.SetChecked(C_IGNOREFIRST, c.headings);
      form.SetChecked(C_UPDATE, c.update);
    });
    EXPECT_TRUE(proposed) << "a handed file proposes headings";
    EXPECT_EQ(imported, c.counts != nullptr);
    ASSERT_FALSE(progressSeen.empty());
    if (c.counts) {
      EXPECT_EQ(progressSeen.back(), "Done. Click Close to finish. | " + std::string(c.counts) + "\r\n");
    } else {
      EXPECT_EQ(progressSeen.back().rfind("There were errors in the data. It cannot be imported. | Line 1: ", 0), 0u)
          << progressSeen.back();
      EXPECT_EQ(posting_books::FindByText(kAccountTable, AccountFields::Code, "1310")->GetFieldString(AccountFields::Code), "");
    }
    EXPECT_EQ(Description("1300"), c.renamed ? "Widgets in Stock" : before);
  }
  EXPECT_EQ(Description("1310"), "Spare Widgets");
  ExpectSoundBooks();
}

TEST_F(ImportAccountsWindowTest, WithoutASourceContinueAsksForTheFileAndABadLineWritesNothing) {
  // Cancelling the open dialog imports nothing.
  EXPECT_FALSE(Run({}, [](CACDImportForm& form) { EXPECT_FALSE(form.IsSet(C_IGNOREFIRST)); }).second);
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());

  import_test::ChosenFile() = Write("bad chart.txt", kHeadings + "1320\tWidget Samples\tCA\t\tG\t\t\n1330\tNever\tXX\t\tG\t\t\n");
  // Go Back is never offered: the window ends only by Close.
  AnswerProgress({CImportProgress::B_BACK, CImportProgress::B_IMPORT, CImportProgress::B_DONE});
  EXPECT_FALSE(Run({}, [](CACDImportForm& form) { form.SetChecked(C_IGNOREFIRST, true); }).second);
  ASSERT_EQ(progressSeen.size(), 3u);
  EXPECT_EQ(progressSeen.back().rfind("There were errors in the data. It cannot be imported. | "
                                      "Line 2: Invalid account type code.", 0),
            0u)
      << progressSeen.back();
  EXPECT_EQ(posting_books::FindByText(kAccountTable, AccountFields::Code, "1320")->GetFieldString(AccountFields::Code), "");

  import_test::ChosenFile() = Write("good chart.txt", "1320\tWidget Samples\tCA\t\tG\t\t\n");
  AnswerProgress({CImportProgress::B_IMPORT, CImportProgress::B_DONE});
  EXPECT_TRUE(Run({}, [](CACDImportForm&) {}).second);
  EXPECT_EQ(Description("1320"), "Widget Samples");
  ExpectSoundBooks();
}

TEST_F(ImportAccountsWindowTest, AFileDroppedOnTheAccountsListOpensTheWindow) {
  const std::string chart = Write("dropped chart.txt", kHeadings + "1310\tSpare Widgets\tCA\t\tG\t\t\n");
  bool proposed = false;
  AnswerProgress({CImportProgress::B_IMPORT, CImportProgress::B_DONE});
  RunImportWindow<CACDImportForm>([&](CACDImportForm& form) { proposed = form.IsSet(C_IGNOREFIRST); },
                                  [&] {
                                    CImportChore chore(kAccountTable, {chart, {}}, false);
                                    chore.Perform();
                                    return true;
                                  });
  EXPECT_TRUE(proposed);
  EXPECT_EQ(Description("1310"), "Spare Widgets");
}

}  // namespace
