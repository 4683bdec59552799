// The built program on an X display prints a transaction's form from its own menus: Show >
// Transactions (Ctrl+T), a transaction highlighted, Command > Print Invoices... (Ctrl+[)
// opens the Print Transaction Forms window on the standard invoice form; Print shows the
// form in the preview window inside the frame. The transaction is then marked printed and
// the document checks clean. With Email as the destination, Print opens the Mail Attachment
// window on Separate Emails (the names being sent to, each at its own contact); its Send
// Batch tab brings back the recipients; Cancel there prints and marks nothing.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_expression.h"
// The display fixture last: it includes Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

using PrintInvoicesWindowOnDisplayTest = ProgramOnDisplayTest;

TEST_F(PrintInvoicesWindowOnDisplayTest, PrintsTheHighlightedTransactionFromTheMenus) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);

  const Rect desktop{20, 80, 780, 560};
  EXPECT_TRUE(ChangesAfter(frame, [] { return XdoTool({"key", "--clearmodifiers", "ctrl+t"}); }, desktop, 50000))
      << "the Transactions list did not open";
  // The Sales Invoices view, then its first invoice.
  const auto salesInvoices = [&] {
    return XdoTool({"mousemove", "--sync", "--window", std::to_string(frame), "83", "142"}) && XdoTool({"click", "1"});
  };
  EXPECT_TRUE(ChangesAfter(frame, salesInvoices, {190, 170, 780, 560}, 1000))
      << "the view did not change";
  ClickIn(frame, 242, 150);
  Keys({"ctrl+bracketleft"});
  const Window printing = WaitForWindow("Print Sales Invoices");
  if (const char* keep = std::getenv("BV_PRINTWIN_SCREENSHOT")) {
    const std::unique_ptr<ImageSurface> shot = Grab(frame);
    if (shot) std::ofstream(keep, std::ios::binary) << shot->EncodePNG();
  }
  ASSERT_NE(printing, 0u) << "the Print Transaction Forms window did not show";
  EXPECT_TRUE(ChangesAfter(frame, [] { return XdoTool({"key", "--clearmodifiers", "Return"}); }, {40, 150, 880, 600},
                           5000))
      << "the form did not show in the preview";
  EXPECT_EQ(FindByTitle(display, "Print Sales Invoices"), 0u);
  Keys({"ctrl+w"});

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CSelection> printed(NewSelection(kTransactionTable));
  RunSearchExpression("Printed > 0", printed.get(), false, true, nullptr, false);
  EXPECT_EQ(printed->Count(), 1);
}

TEST_F(PrintInvoicesWindowOnDisplayTest, EmailOpensTheMailWindowOnSeparateEmails) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  HighlightFirstSalesInvoice(frame);
  Keys({"ctrl+bracketleft"});
  const Window printing = WaitForWindow("Print Sales Invoices");
  ASSERT_NE(printing, 0u) << "the Print Transaction Forms window did not show";
  // "Output to:" popup, its last line (Email), then Print.
  ASSERT_TRUE(ClickInForm(printing, 160, 24));
  Pause(std::chrono::milliseconds(500));
  Keys({"End", "Return"});
  Pause(std::chrono::milliseconds(300));
  KeepScreenshot("BV_KEEP_SCREENSHOTS", printing, "print-email");
  Keys({"Return"});
  const Window mail = WaitForWindow("Mail Attachment");
  ASSERT_NE(mail, 0u) << "Print to Email did not open the Mail Attachment window";
  KeepScreenshot("BV_KEEP_SCREENSHOTS", mail, "mail-separate");
  // The recipients row (hidden on Separate Emails) comes back with Send Batch.
  EXPECT_TRUE(ChangesAfter(mail, [&] { return ClickInForm(mail, 60, 21); }, {100, 74, 540, 96}, 200))
      << "the Send Batch tab did not show the recipients";
  KeepScreenshot("BV_KEEP_SCREENSHOTS", mail, "mail-batch");
  ASSERT_TRUE(ClickInForm(mail, 395, 373));  // Cancel
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Mail Attachment") == 0; }));

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  Owned<CSelection> printed(NewSelection(kTransactionTable));
  RunSearchExpression("Printed > 0", printed.get(), false, true, nullptr, false);
  EXPECT_EQ(printed->Count(), 0) << "a cancelled mail prints nothing";
}

}  // namespace
