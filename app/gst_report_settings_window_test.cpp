// The GST report's settings window over the sample: the output and the options reach the
// run (and "and Details" only with "Show Transactions"); Old… without finalised reports
// says so, and with them picks a cycle to print again, whose figures may go to the guide
// form; Cancel runs nothing.
#include "app/gst_report_settings_window.h"

#include <gtest/gtest.h>

#include "foundation/object.h"
#include "foundation/pstring.h"
#include "dialogs/choice_list.h"
#include "records/log_record.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/session.h"
#include "reports/gst_return_report.h"
#include "reports/report_device.h"
#include "dialogs/recwin_test_books.h"

namespace {

// Repeats the item numbers of the window, whose own enum is local to its source file; the two must
// agree.
enum : std::int16_t { M_OUTPUT = 8, C_SHOWTRANS = 12, T_PARAMS = 13, C_DETAILS = 15, C_USEREPRINT = 17 };

class GSTReportSettingsWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // Opens the window through its public entry, lets act work on it, then closes it with the key.
  // The result is false after a cancel. run and reprint are members, so a second Run in the same
  // test starts from what the first one left.
  bool Run(const std::function<void(CGSTRepSetup&)>& act, int key) {
    return RunAnswering<CGSTRepSetup>(act, key, [&] { return AskGSTReportSettings("GST Return", run, reprint); });
  }
  // Writes a log entry of the kind a finalised cycle leaves: the first text holds the cycle, the
  // second the bases and the number of months.
  static void AddFinalisation(const char* cycle, const char* bases) {
    Owned<CLog> log(new CLog);
    Str255 info1, info2;
    CToPStr(cycle, info1);
    CToPStr(bases, info2);
    ASSERT_EQ(log->AddEntry(MakeFourCharCode("gstf"), info1, info2, nullptr), noErr);
  }
  SGSTRunRequest run;
  SGSTReprintParams reprint;
};

TEST_F(GSTReportSettingsWindowTest, TheOutputAndTheOptionsReachTheRun) {
  bool detailsFollow = false;
  ASSERT_TRUE(Run(
      [&](CGSTRepSetup& form) {
        // rfind from position 0 tests for a prefix, so the period named after it may vary with the
        // sample.
        EXPECT_EQ(form.GetTextString(T_PARAMS).rfind("Prepare GST Report for ", 0), 0u) << form.GetTextString(T_PARAMS);
        EXPECT_FALSE(form.GetPane(C_DETAILS)->active);
        // Hit only reports the click; the box itself has to be set first.
        form.SetChecked(C_SHOWTRANS, true);
        Hit(form, C_SHOWTRANS);
        form.SetChecked(C_DETAILS, true);
        Hit(form, C_DETAILS);
        form.SetChecked(C_SHOWTRANS, false);
        Hit(form, C_SHOWTRANS);
        // Recorded here and checked after the window has closed.
        detailsFollow = !form.IsSet(C_DETAILS) && !form.GetPane(C_DETAILS)->active;
        form.SetChecked(C_SHOWTRANS, true);
        Hit(form, C_SHOWTRANS);
        // No Hit follows, as the box is read again when the window closes.
        form.SetChecked(C_DETAILS, true);
        // Entry 2 is the PDF file.
        form.SetPopupItem(M_OUTPUT, 2);
      },
      VK_RETURN));
  EXPECT_TRUE(detailsFollow) << "clearing Show Transactions clears and disables and Details";
  EXPECT_EQ(run.destination, kReportPDF);
  EXPECT_EQ(run.flags, kGSTShowTransactions | kGSTShowDetails);
  // No old report was picked, so the run stays on the current cycle.
  EXPECT_EQ(reprint.cycle, 0);

  EXPECT_FALSE(Run([](CGSTRepSetup&) {}, VK_ESCAPE)) << "Cancel";
}

TEST_F(GSTReportSettingsWindowTest, OldReportsPickAFinalisedCycleToPrintAgain) {
  // A document that has finalised no cycle (the sample's finalisations taken out of its log).
  ASSERT_FALSE(FinalisationLogEntries(true).empty()) << "the sample has filed its earlier cycles";
  {
    // The inner block ends the transaction before the log is searched again.
    StSessionTransaction write(kTransDeleteRecords);
    OwnedRecord log = NewRecordOnSelection(kLogTable);
    log->Selection()->Search(kSearchNew, LogFields::Description, kRelationEqual,
                             std::intptr_t(MakeFourCharCode("gstf")));
    ASSERT_EQ(log->Selection()->DeleteSelection(), noErr);
  }
  ASSERT_TRUE(FinalisationLogEntries(true).empty());
  ASSERT_TRUE(Run(
      [&](CGSTRepSetup& form) {
        // Called directly rather than through the button, so the state of the Ctrl key plays no
        // part.
        form.ChooseOldReports(false);
        EXPECT_TRUE(AlertShown("Could not find any old gst reports."));
        // Nothing was found, so the box stays hidden as it was on opening.
        EXPECT_FALSE(form.GetPane(C_USEREPRINT)->shown);
      },
      VK_RETURN));
  EXPECT_EQ(reprint.cycle, 0);

  AddFinalisation("3", "PIPI 2");
  ASSERT_TRUE(Run(
      [&](CGSTRepSetup& form) {
        // The choice list opens on top of the settings window, so one answered window runs inside
        // another. Row 0 is the entry just added, the only one in the log, and Return accepts it.
        const bool chose = RunAnswering<CEscapeList>([](CEscapeList& list) { list.HighlightRow(kChoiceList, 0); },
                                                     VK_RETURN, [&] {
                                                       form.ChooseOldReports(false);
                                                       return true;
                                                     });
        EXPECT_TRUE(chose);
        EXPECT_EQ(form.GetTextString(T_PARAMS), "Reprinting GST report for cycle 3.");
        EXPECT_TRUE(form.GetPane(C_USEREPRINT)->shown);
        form.SetChecked(C_USEREPRINT, true);
      },
      VK_RETURN));
  // All of this comes from the log entry: cycle 3 from "3", both invoice bases and the 2 months
  // from "PIPI 2".
  EXPECT_EQ(reprint.cycle, 3);
  EXPECT_TRUE(reprint.incomeInvoiceBasis);
  EXPECT_TRUE(reprint.expensesInvoiceBasis);
  EXPECT_EQ(reprint.months, 2);
  EXPECT_TRUE(reprint.useReprintFigures);
}

}  // namespace
