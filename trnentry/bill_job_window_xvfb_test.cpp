// The Bill Job window of the built program on an X display, opened from its Command menu as a
// user would: the empty window looks as the headless twin draws it. Then the job EDGEDOCK,
// whose two pending items were imported before the program started, is typed with the
// income account; Return makes the invoice, whose transaction window Return accepts. The
// document the program leaves checks sound, and both items are processed on one unposted
// sales invoice to EDGE of 575.00.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "accounting/allocation_records.h"
#include "app/command_dispatch.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "trnentry/bill_job_window.h"

// Xlib's macros (Status) would hide these names below.
namespace {
constexpr std::int16_t kItemStatus = JobSheetFields::Status;
}  // namespace

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

// The two pending items of EDGEDOCK, imported into the sample in home before the program runs.
void ImportItems(const std::string& home) {
  const std::string file = home + "/edgedock.txt";
  std::ofstream(file) << "Job\tQty\tResource\tUnits\tDate\tCentre\tCost\tSell\tAnalysis\tAccount\tMemo\n"
                         "EDGEDOCK\t3\tFITTING\thr\t2025-01-20\t\t120\t300\t\t\tRacking installed\n"
                         "EDGEDOCK\t2\tFITTING\thr\t2025-01-21\t\t80\t200\t\t\tSite visit\n";
  const std::string out = RunOracle({"env", "HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share",
                                     "XDG_CONFIG_HOME=" + home + "/.config", ProgramPath(), "-W", "-q", "-e",
                                     "import file=\"" + file + "\" filename=\"JobSheet\""})
                              .value_or("(the program failed)");
  ASSERT_NE(out.find("created: 2"), std::string::npos) << out;
}

bool Type(const std::string& text) { return XdoTool({"type", "--delay", "40", text}); }

// BV_KEEP_SCREENSHOTS=<folder> keeps the frame's picture there as billjob-<name>.png.
void Keep(Window frame, const std::string& name) {
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"))
    if (std::unique_ptr<ImageSurface> shot = Grab(frame))
      std::ofstream(std::string(keep) + "/billjob-" + name + ".png", std::ios::binary) << shot->EncodePNG();
}

}  // namespace

TEST(BillJobOnDisplayTest, BillJobFromTheCommandMenuLooksAsOnTheHeadlessHostAndInvoicesTheJob) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both, ImportItems));

  ASSERT_TRUE(DispatchAppCommand(2031).ran);
  CBillJobForm* twinWindow = BillJobWindow();
  ASSERT_NE(twinWindow, nullptr);
  Rect client;
  std::unique_ptr<ImageSurface> twin = SettledTwinPicture(both, twinWindow->window->hwnd, client);
  ASSERT_TRUE(twin);
  twinWindow->CancelAndClose();

  // Command > Bill Job... (the item above the menu's last).
  ASSERT_TRUE(ParkPointer(both));
  for (const char* key : {"alt+c", "Up", "Up", "Return"}) ASSERT_TRUE(XdoTool({"key", key}));
  const int differing = SettlesTo(both.frame, *twin, client);
  EXPECT_EQ(differing, 0) << "the window differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"))
    std::ofstream(std::string(keep) + "/billjob-twin.png", std::ios::binary) << twin->EncodePNG();
  Keep(both.frame, "display");

  // The job, the amount left as it follows the items, the income account; Make Invoice…
  ASSERT_TRUE(Type("EDGEDOCK"));
  for (const char* key : {"Tab", "Tab"}) ASSERT_TRUE(XdoTool({"key", key}));
  ASSERT_TRUE(Type("4300"));
  ASSERT_TRUE(XdoTool({"key", "Tab"}));
  Pause(std::chrono::milliseconds(500));
  Keep(both.frame, "typed");
  const int makeX = client.left + 564, makeY = client.top + 497;  // Make Invoice…
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(both.frame), std::to_string(makeX),
                       std::to_string(makeY), "click", "1"}));
  // The invoice in the transaction window, accepted.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  Keep(both.frame, "invoice");
  // The sales invoice's own window (its title names the invoice's number): OK accepts it.
  const std::string found =
      RunOracle({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Sales Invoice"}).value_or("");
  const Window invoice = Window(std::strtoul(found.c_str(), nullptr, 10));
  ASSERT_NE(invoice, 0u) << "the invoice's window did not show";
  Keep(invoice, "invoice-window");
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(invoice), "842", std::to_string(591),
                       "click", "1"}));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  Keep(both.frame, "after");

  ExitSampleAndTwin(both);
  ASSERT_NO_FATAL_FAILURE(ExpectSoundSampleAndOpenIt(both));
  OwnedRecord item = NewRecordOnSelection(kJobSheetTable);
  Str255 key = {0};
  CToPStr("EDGEDOCK", key);
  CSelection& items = *item->Selection();
  items.Search(kSearchNew, JobSheetFields::Job, kRelationEqual, std::intptr_t(key));
  ASSERT_EQ(items.Count(), 2);
  for (std::int32_t i = 0; i < items.Count(); ++i) {
    ASSERT_TRUE(item->LoadAt(i));
    EXPECT_EQ(RawField16(*item, kItemStatus), TwoCharCode('P', 'R'));
    OwnedRecord invoice = FindBySequence(kTransactionTable, std::int32_t(RawField32(*item, JobSheetFields::DestTransSeq)));
    ASSERT_TRUE(invoice) << "the item names no invoice";
    EXPECT_EQ(invoice->GetFieldString(TransactionFields::NameCode), "EDGE");
    EXPECT_EQ(invoice->GetFieldString(TransactionFields::Type), "DII");
    EXPECT_NEAR(invoice->GetNumber(TransactionFields::Gross), 575, 0.005);
  }
}
