// The output popup's entries and the destinations they stand for.
#include "dialogs/report_destinations.h"

#include <gtest/gtest.h>

#include "reports/report_device.h"

namespace {

TEST(ReportDestinations, EachEntryStandsForItsDestinationAndBack) {
  const struct {
    std::int16_t entry;
    std::int32_t destination;
  } entries[] = {{1, kReportPreview}, {2, kReportPrinter}, {8, kReportPDF}};
  for (const auto& e : entries) {
    EXPECT_EQ(ReportSettingsDestination(e.entry), e.destination) << e.entry;
    EXPECT_EQ(ReportSettingsEntry(e.destination), e.entry) << e.destination;
  }
  // The way back returns the first row with a destination, so this also proves that no two of the
  // eight entries share one.
  for (std::int16_t entry = 1; entry <= 8; ++entry)
    EXPECT_EQ(ReportSettingsEntry(ReportSettingsDestination(entry)), entry) << entry;
}

TEST(ReportDestinations, AnEntryOutsideThePopupPreviewsAndAnUnofferedDestinationShowsTheFirst) {
  // Zero and -1 fall below the first entry, 9 just past the eighth.
  for (std::int16_t entry : {0, -1, 9, 200}) EXPECT_EQ(ReportSettingsDestination(entry), kReportPreview) << entry;
  // The cast gives the braced list a single element type, which the loop needs.
  for (std::int32_t destination : {std::int32_t(kReportTextInMemory), -5, 999})
    EXPECT_EQ(ReportSettingsEntry(destination), 1) << destination;
}

}  // namespace
