// A transaction's attachment in the built program on an X display, from its own menus: the
// first sales invoice of Show > Transactions (Ctrl+T), opened with Edit > Modify Records
// (Ctrl+M), takes a PDF file that another program drops on its window through XDND (the drag
// source of platform/testing/xdnd_source.h hands over a text/uri-list), and OK stores the
// file whole in the pictures folder. Opened again, the invoice shows the attachment's icon
// in place of the empty clip; a click on the icon and its menu's Delete Image..., answered
// "Delete", and OK remove it. After File > Exit the file is gone, no transaction says it
// has an attachment, and the books check clean.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "documents/picture_test_util.h"
#include "documents/transaction_attachments.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "platform/testing/xdnd_source.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

// The attachment files stored so far (the pictures folder's "Transactions" folder).
std::vector<fs::path> StoredAttachments(const std::string& data) {
  std::vector<fs::path> found;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(data, ignored); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file() && it->path().parent_path().filename() == "Transactions") found.push_back(it->path());
  return found;
}

class TransactionAttachmentOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // The window's attachment icon (item L_PICTURE) in the window's own coordinates.
  static constexpr Rect kIcon{505, 476, 531, 502};
  static constexpr const char* kTitle = "Sales Invoice INV1001";
  // Opens the first sales invoice of the Transactions list (Ctrl+T, unless the list shows
  // already) with Edit > Modify Records (Ctrl+M); its window, 0 (a failure noted) when it
  // did not show.
  Window OpenFirstSalesInvoice(bool listShown) {
    if (listShown) ClickIn(frame, 242, 150);
    else HighlightFirstSalesInvoice(frame);
    Keys({"ctrl+m"});
    const Window window = WaitForWindow(kTitle);
    EXPECT_NE(window, 0u) << "the invoice did not open";
    return window;
  }
  // The window's picture once its icon settles otherwise than before (after 10 seconds
  // at most).
  static std::unique_ptr<ImageSurface> IconChangedFrom(Window window, ImageSurface& before) {
    std::unique_ptr<ImageSurface> shot;
    Within(std::chrono::seconds(10), [&] {
      shot = Grab(window);
      return shot && Differing(before, *shot, kIcon) > 0;
    });
    return shot;
  }
  // The window's picture once it has drawn itself.
  static std::unique_ptr<ImageSurface> Settled(Window window) {
    WaitUntilDrawn(window);
    return Grab(window);
  }
  // OK: the window saves and closes.
  void Accept(Window window) {
    ASSERT_TRUE(ClickInForm(window, 842, 591));
    EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, kTitle) == 0; }))
        << "OK did not close the window";
  }
  Point RootOf(Window window, Point at) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), at.x, at.y, &x, &y, &child);
    return {x, y};
  }
  Window frame = 0;
};

TEST_F(TransactionAttachmentOnDisplayTest, APdfDroppedOnAnInvoiceIsStoredShownAgainAndDeleted) {
  const std::string bytes = picture_test::Fixture("receipt.pdf");
  const std::string pdf = home + "/scan of invoice.pdf";
  std::ofstream(pdf, std::ios::binary) << bytes;
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);

  // Two files are refused; one PDF dropped over the lines becomes the attachment.
  Window invoice = OpenFirstSalesInvoice(false);
  ASSERT_NE(invoice, 0u);
  const std::unique_ptr<ImageSurface> empty = Settled(invoice);
  ASSERT_TRUE(empty);
  std::string uri = "file://" + pdf;
  for (std::size_t at = uri.find(' '); at != std::string::npos; at = uri.find(' ', at)) uri.replace(at, 1, "%20");
  const Point overLines = RootOf(invoice, {400, 300});
  EXPECT_EQ(XdndDrop(CTestDisplay::Name(), invoice, overLines.x, overLines.y, uri + "\r\n" + uri + "\r\n"), 0)
      << "two files were taken";
  EXPECT_EQ(XdndDrop(CTestDisplay::Name(), invoice, overLines.x, overLines.y, uri + "\r\n"), 1);
  const std::unique_ptr<ImageSurface> attached = IconChangedFrom(invoice, *empty);
  ASSERT_TRUE(attached);
  EXPECT_GT(Differing(*empty, *attached, kIcon), 20) << "the icon does not show the attachment";
  KeepScreenshot("BV_KEEP_SCREENSHOTS", invoice, "attachment-dropped");

  // OK stores the file whole under the invoice's number.
  ASSERT_NO_FATAL_FAILURE(Accept(invoice));
  std::vector<fs::path> stored;
  EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return (stored = StoredAttachments(data)).size() == 1; }));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.front().extension(), ".pdf");
  EXPECT_EQ(picture_test::FileBytes(stored.front().string()), bytes);

  // Opened again it shows the attachment's icon; the icon's menu deletes it: the menu offers
  // Display Image... and Delete Image..., and the question is answered with its default,
  // "Delete".
  invoice = OpenFirstSalesInvoice(true);
  ASSERT_NE(invoice, 0u);
  // The icon shows once the window has read the attachment: a loaded machine draws it late.
  std::unique_ptr<ImageSurface> reopened;
  Within(std::chrono::seconds(30), [&] {
    reopened = Grab(invoice);
    return reopened && Differing(*attached, *reopened, kIcon) == 0;
  });
  ASSERT_TRUE(reopened);
  EXPECT_EQ(Differing(*attached, *reopened, kIcon), 0) << "the reopened invoice does not show its attachment";
  ASSERT_TRUE(ClickInForm(invoice, (kIcon.left + kIcon.right) / 2, (kIcon.top + kIcon.bottom) / 2));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Keys({"Down", "Down", "Return"});
  ASSERT_NO_FATAL_FAILURE(AnswerAlert());
  const std::unique_ptr<ImageSurface> deleted = IconChangedFrom(invoice, *reopened);
  ASSERT_TRUE(deleted);
  EXPECT_EQ(Differing(*empty, *deleted, kIcon), 0) << "the icon does not show the attachment gone";
  ASSERT_NO_FATAL_FAILURE(Accept(invoice));

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));
  EXPECT_TRUE(StoredAttachments(data).empty());
  OwnedRecord all = NewRecordOnSelection(kTransactionTable);
  all->Selection()->SelectAll();
  int flagged = 0;
  for (std::int32_t i = 0; i < all->Selection()->Count(); ++i)
    if (all->LoadAt(i) && (RawField32(*all, TransactionFields::Flags) & kTransactionHasScan)) ++flagged;
  EXPECT_EQ(flagged, 0);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

}  // namespace
