// Journeys of the Edit menu's record commands on the Names list, titled after its table:
// Duplicate Name copies the highlighted name into a new one, Modify Name... opens it, Delete
// Name deletes a name nothing uses and asks to merge one that is in use, and Set Colour
// colours the highlighted names (None takes the colour off).
//
// journey: command 3011 "&Duplicate Record..."
// journey: command 3009 "&Modify Records..."
// journey: command 3010 "Dele&te Records..."
// journey: command 6901 "None (Set Colour)"
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr char kNames[] = "Names";
constexpr char kName[] = "Name";

class RecordCommandsJourney : public CJourney {
 protected:
  std::string Found(const std::string& field, const std::string& code) {
    return Answer1("=Find(\"" + field + "\", \"Code=\\\"" + code + "\\\"\", 5, \",\")");
  }
  // Show > Names, EDGE highlighted and Edit > Duplicate Name: the copy, saved under code.
  void DuplicateEdgeAs(const std::string& code) {
    Choose({"Show", "Names"});
    ASSERT_TRUE(WaitForWindow(kNames));
    Click("EDGE", kNames);
    Choose({"Edit", "Duplicate Name"});
    ASSERT_TRUE(WaitForWindow(kName));
    // The copy keeps EDGE's details and waits for its own code.
    EXPECT_TRUE(ShowsText("Edgewater Marine", kName)) << Joined(kName);
    EXPECT_FALSE(ShowsText("EDGE", kName)) << "the copy took EDGE's code";
    ClickBeside("Code:", 40, kName);
    Type(code);
    Click("OK", kName);
    ASSERT_TRUE(WaitUntilGone(kName)) << Screen();
    ASSERT_TRUE(ShowsText(code, kNames)) << Joined(kNames);
  }
};

TEST_F(RecordCommandsJourney, ANameIsDuplicatedModifiedColouredAndDeleted) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(DuplicateEdgeAs("EDGECOPY"));

  // Modify Name... opens the highlighted copy; a new phone number is kept.
  Click("EDGECOPY", kNames);
  Choose({"Edit", "Modify Name..."});
  ASSERT_TRUE(WaitForWindow(kName));
  ASSERT_TRUE(ShowsText("EDGECOPY", kName)) << Joined(kName);
  DoubleClick("03 573 6600", kName);
  Keys("ctrl+a");
  Type("03 000 1111");
  Click("OK", kName);
  ASSERT_TRUE(WaitUntilGone(kName)) << Screen();

  // Set Colour colours the highlighted name, and None takes the colour off again.
  Click("EDGE", kNames);
  Choose({"Command", "Set Colour", "Orange"});
  Click("EDGECOPY", kNames);
  Choose({"Command", "Set Colour", "Orange"});
  Click("EDGECOPY", kNames);
  Choose({"Command", "Set Colour", "None"});

  // EDGE is in use: Delete Name offers a merge, and Stop keeps it.
  Click("EDGE", kNames);
  Choose({"Edit", "Delete Name"});
  ASSERT_TRUE(WaitForWindow("Delete & Merge"));
  EXPECT_TRUE(ShowsText("entered against it or is otherwise in use. To", "Delete & Merge")) << Screen();
  Click("Stop", "Delete & Merge");
  ASSERT_TRUE(WaitUntilGone("Delete & Merge"));
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Found("Name.Name", "EDGECOPY"), "Edgewater Marine");
  EXPECT_EQ(Found("Name.Phone", "EDGECOPY"), "03 000 1111");
  EXPECT_EQ(Found("Name.Colour", "EDGE"), "1");
  EXPECT_EQ(Found("Name.Colour", "EDGECOPY"), "0");
  EXPECT_EQ(Found("Name.Name", "EDGE"), "Edgewater Marine");
  ExpectSoundBooks();
}

// A name nothing uses goes at Delete Name, once the user agrees.
TEST_F(RecordCommandsJourney, ANameNothingUsesIsDeleted) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(DuplicateEdgeAs("EDGEGONE"));
  Click("EDGEGONE", kNames);
  Choose({"Edit", "Delete Name"});
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("Are you sure you want to delete the selected Name?", "Brantovale")) << Screen();
  Answer("Delete");
  Wait(300);
  EXPECT_FALSE(ShowsText("EDGEGONE", kNames)) << Joined(kNames);
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Found("Name.Name", "EDGEGONE"), "");
  ExpectSoundBooks();
}

}  // namespace
