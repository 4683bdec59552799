// Journeys of the File menu.
//
// journey: command "Exit"
#include "journeys/journey.h"

class FileJourney : public CJourney {};

// The program starts on its sample and leaves by File > Exit; the document it leaves is sound.
TEST_F(FileJourney, ExitLeavesTheSampleSound) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  // The frame names the document; its Navigator is in front.
  EXPECT_EQ(Titles().back(), "Duvi Widgets Zint.brantovale - Brantovale Zint");
  std::fprintf(stderr, "%s\n", Screen().c_str());
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}
