// Journeys of the Debtor Receipts window: its payment summary, Print… printing the batch as
// it stands, each receipt with the invoices it pays and what it leaves unallocated, and the
// total (where no print server runs the printer is the program's own PDF printer, whose
// pages go where the save dialog says); and its footer totals, which answer a click and
// show the lookup button at their left.
//
// journey: button "Debtor Receipts" "Print"
#include <memory>
#include <string>
#include <vector>

#include "journeys/journey.h"
#include "dialogs/header_edit_list.h"
#include "platform/drawing/graphics.h"
#include "platform/testing/run_tool.h"
#include "platform/window/headless_host.h"
#include "platform/window/resources.h"

namespace {

constexpr char kWindow[] = "Debtor Receipts";

// The places in area of the screen where the picture shows whole (its transparent pixels
// aside): the top-left corners.
std::vector<Point> PlacesOf(ImageSurface& picture, ImageSurface& screen, const Rect& area) {
  std::vector<Point> found;
  for (int y = area.top; y + picture.Height() <= area.bottom; ++y)
    for (int x = area.left; x + picture.Width() <= area.right; ++x) {
      bool whole = true;
      for (int py = 0; whole && py < picture.Height(); ++py)
        for (int px = 0; whole && px < picture.Width(); ++px) {
          const std::uint32_t want = picture.Pixel(px, py);
          if ((want >> 24) == 0xFF) whole = (screen.Pixel(x + px, y + py) | 0xFF000000u) == want;
        }
      if (whole) found.push_back({x, y});
    }
  return found;
}

}  // namespace

class ReceiptsSummaryJourney : public CJourney {
 protected:
  // The window opened on a receipt of 100.00 from Alpine, distributed over its invoices.
  void AlpinePaysAHundred() {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    Choose({"Command", "Batch Debtor Receipts..."});
    ASSERT_TRUE(WaitForWindow(kWindow)) << Screen();
    Type("ALPINE");
    Keys("Tab");
    Type("100");
    Keys("Tab");
    Click("Distribute", kWindow);
  }
};

// Alpine's 100.00 spread over its oldest invoice, and Edge's 50.00 left unallocated on its
// account: the summary shows both receipts, the invoice paid, the unallocated 50.00 and the
// batch's 150.00; the batch discarded afterwards leaves the books as they were.
TEST_F(ReceiptsSummaryJourney, ThePaymentSummaryShowsTheBatch) {
  ASSERT_NO_FATAL_FAILURE(AlpinePaysAHundred());
  Click("Enter", kWindow);
  ASSERT_TRUE(ShowsText("ALPINE", kWindow)) << Joined(kWindow);
  ClickBeside("Debtor:", 40, kWindow);
  Type("EDGE");
  Keys("Tab");
  Type("50");
  Keys("Tab");
  Click("Enter", kWindow);
  ASSERT_TRUE(ShowsText("Credit customer's account with unallocated amount?")) << Screen();
  Answer("Credit Account");
  ASSERT_TRUE(ShowsText("150.00", kWindow)) << Joined(kWindow);
  const std::string pdf = Home() + "/Summary.pdf";
  Click("Print…", kWindow);
  ASSERT_TRUE(WaitForWindow("Please name the PDF file")) << Screen();
  AnswerFileDialog("Please name the PDF file", pdf);
  ASSERT_TRUE(ShowsText("The PDF has been saved.")) << Screen();
  Answer("OK");
  Click("Cancel", kWindow);
  Answer("Discard");
  ASSERT_TRUE(WaitUntilGone(kWindow)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  const std::string printed = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  for (const char* shown : {"Duvi Widgets Ltd", "Allocation", "ALPINE", "INV1031", "100.00", "EDGE", "Unallocated", "50.00",
                            "150.00"})
    EXPECT_NE(printed.find(shown), std::string::npos) << shown << " in\n" << printed;
  ExpectSoundBooks();
}

// Alpine's 100.00 spread over its oldest invoice, then the amount retyped as 250.00: a click
// on the Pay total under the grid makes the amount 100.00 again; the window cancelled leaves
// the books as they were.
TEST_F(ReceiptsSummaryJourney, AClickOnThePayTotalMakesItTheAmount) {
  ASSERT_NO_FATAL_FAILURE(AlpinePaysAHundred());
  ASSERT_TRUE(ShowsText("100.00", kWindow)) << Joined(kWindow);
  // The Gross, Outstanding and Pay totals show the lookup button, each on the totals' line.
  {
    const std::unique_ptr<ImageSurface> marker = LoadIconImage(kFooterMarkerIcon);
    ASSERT_NE(marker, nullptr);
    const std::unique_ptr<ImageSurface> screen = Host().Screenshot();
    const std::vector<Point> places = PlacesOf(*marker, *screen, WindowRect(kWindow));
    ASSERT_EQ(places.size(), 3u) << "one lookup button by each total that answers a click";
    bool payTotalBeside = false;
    for (const Point& at : places) {
      EXPECT_EQ(at.y, places.front().y) << "all on the totals' line";
      for (const DrawnText& drawn : DrawnTexts(kWindow))
        payTotalBeside = payTotalBeside || (drawn.text == "100.00" && drawn.rect.left >= at.x + marker->Width() &&
                                            drawn.rect.top <= at.y + marker->Height() && drawn.rect.bottom >= at.y);
    }
    EXPECT_TRUE(payTotalBeside) << "the Pay total after its button, not under it";
  }
  Click("100.00", kWindow);  // the amount, above the grid
  Keys("ctrl+a");
  Type("250");
  Keys("Tab");
  ASSERT_TRUE(ShowsText("250.00", kWindow)) << Joined(kWindow);
  Click("100.00", kWindow, 1);  // the Pay total, under the grid's Pay column
  EXPECT_FALSE(ShowsText("250.00", kWindow)) << Joined(kWindow);
  Click("Cancel", kWindow);  // nothing entered in the batch: nothing to discard
  ASSERT_TRUE(WaitUntilGone(kWindow)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}
